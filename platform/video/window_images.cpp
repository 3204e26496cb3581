// The window's images, kept alike on the desktop and on a page: the image
// the last retrace scanned out and the one the window shows.
#include <cstring>

#include "platform/video/window.h"

namespace platform {

void Window::size_images(int width, int height) {
    width_ = width;
    height_ = height;
    scanned_.assign(static_cast<size_t>(width) * height, 0);
    shown_.assign(static_cast<size_t>(width) * height, 0);
    redraw_all_ = true;
    waiting_present_ = true;
}

void Window::scan_out(const uint8_t* base, int stride) {
    // A program that never waits gets its frames shown here, one behind.
    if (waiting_present_) present();
    if (base == nullptr) return;
    for (int row = 0; row < height_; ++row) {
        std::memcpy(scanned_.data() + static_cast<size_t>(row) * width_,
                    base + static_cast<std::ptrdiff_t>(row) * stride, static_cast<size_t>(width_));
    }
    waiting_present_ = true;
}

}  // namespace platform
