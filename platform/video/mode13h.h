// What a mode 13h program sees of the VGA card and the BIOS: the mode switch,
// the 320x200 framebuffer of one byte per pixel, the retrace bit and the
// keystroke test. The emulated monitor (platform::Display) scans it out.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/video/display.h"

namespace platform {

class Mode13h {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;
    static constexpr double kRefreshHz = 70.0;

    explicit Mode13h(Display& display) : display_(display) {}

    // Video mode 13h: the framebuffer cleared to 0, the default palette loaded.
    // False with the reason when the display cannot switch (no window).
    bool set_mode_13h(std::string& error);
    // Video mode 3: the capture of the screen, if asked for, then the window
    // closes. False when the capture could not be written.
    bool set_text_mode();

    // Pixel (x, y) is the byte at offset 320 * y + x.
    uint8_t* framebuffer() { return memory_.data(); }
    const uint8_t* framebuffer() const { return memory_.data(); }

    // Bit 3 of the Input Status 1 register.
    bool in_retrace() { return display_.in_retrace(); }
    // Interrupt 16h function 01h: a keystroke is waiting; nothing is removed.
    bool key_waiting() { return display_.key_waiting(); }

    Display& display() { return display_; }

private:
    Display& display_;
    std::array<uint8_t, kWidth * kHeight> memory_{};
};

}  // namespace platform
