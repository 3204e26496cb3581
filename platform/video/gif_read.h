// Reading a recording back, for tests that check a clip frame by frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct GifClip {
    int width = 0, height = 0;
    std::vector<std::array<uint8_t, 3>> palette;  // the global colour table, 8-bit red, green, blue
    bool loops = false;                           // a repeat count of 0 (for ever) is given
    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;  // the rectangle the frame stores
        int delay = 0;                                 // centiseconds
        std::vector<uint8_t> picture;                  // the whole screen after this frame, as a viewer shows it
    };
    std::vector<Frame> frames;
};

// Decodes a GIF whose frames all keep what they cover (no disposal, no
// transparency); false with a message for anything else.
bool read_gif(const std::string& path, GifClip& clip, std::string& error);

}  // namespace platform
