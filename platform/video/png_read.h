// Reading back an indexed PNG, for tests that check a capture pixel by pixel.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;                  // palette indices, row after row
    std::vector<std::array<uint8_t, 3>> palette;  // 8-bit red, green, blue

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads an 8-bit palette PNG; false with a message for anything else.
bool read_indexed_png(const std::string& path, IndexedImage& image, std::string& error);

}  // namespace platform
