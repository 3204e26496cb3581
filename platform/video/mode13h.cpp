/*
 * Switches the display's mode and zeroes the framebuffer that it scans out.
 */
#include "platform/video/mode13h.h"

namespace platform {

bool Mode13h::set_mode_13h(std::string& error) {
    if (!display_.set_graphics_mode(kWidth, kHeight, kRefreshHz, error)) return false;
    memory_.fill(0);
    display_.set_scanout(memory_.data(), kWidth);
    return true;
}

bool Mode13h::set_text_mode() {
    // The capture must precede the fill, which wipes the picture.
    bool captured = display_.set_text_mode();
    memory_.fill(0);
    return captured;
}

}  // namespace platform
