#include "platform/video/modex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system/cp437.h"

namespace platform {

ModeX::ModeX(Display& display) : display_(display), memory_(kVideoBytes, 0) {}

ModeX::~ModeX() {
    // The display reads the window out of our memory: it must stop before
    // the memory goes.
    if (in_mode_x_) display_.set_text_mode();
}

int16_t ModeX::SET_VGA_MODEX(int16_t mode, int16_t width, int16_t height, int16_t pages) {
    if (mode != kMode320x240) return 0;
    if (pages < 1 || pages > 3) return 0;
    if (width < kScreenWidth || width > 1088) return 0;
    if (height < kScreenHeight || height > 818) return 0;
    // Four pixels side by side share an address, one in each plane, and the
    // start of a row must fall on a whole address pair.
    const int page_width = width & ~7;
    const long plane_bytes = static_cast<long>(page_width / 4) * height * pages;
    if (plane_bytes > kPlaneBytes) return 0;

    display_failure_.clear();
    if (!display_.set_graphics_mode(kScreenWidth, kScreenHeight, kRefreshHz, display_failure_)) return 0;

    width_ = page_width;
    height_ = height;
    pages_ = pages;
    std::fill(memory_.begin(), memory_.end(), uint8_t{0});
    active_page_ = 0;
    display_page_ = 0;
    window_x_ = 0;
    window_y_ = 0;
    in_mode_x_ = true;
    show();
    return 1;
}

void ModeX::SET_ACTIVE_PAGE(int16_t page) {
    if (!in_mode_x_ || page < 0 || page >= pages_) return;
    active_page_ = page;
}

void ModeX::SET_DISPLAY_PAGE(int16_t page) {
    if (!in_mode_x_ || page < 0 || page >= pages_) return;
    display_page_ = page;
    show();
    display_.wait_next_retrace();
}

void ModeX::SET_WINDOW(int16_t page, int16_t x, int16_t y) {
    if (!in_mode_x_ || page < 0 || page >= pages_) return;
    if (x < 0 || x > width_ - kScreenWidth || y < 0 || y > height_ - kScreenHeight) return;
    display_page_ = page;
    window_x_ = x;
    window_y_ = y;
    show();
    display_.wait_next_retrace();
}

void ModeX::DRAW_LINE(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    if (!in_mode_x_) return;
    uint8_t* page = memory_.data() + page_offset(active_page_);
    const uint8_t value = static_cast<uint8_t>(colour & 0xFF);
    // Bresenham over the whole line, so that the pixels that land on the page
    // are those of the line as drawn without bounds; the others are dropped.
    // Coordinates are 16-bit, so no step or error term leaves an int.
    int x = x1, y = y1;
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) page[static_cast<size_t>(y) * width_ + x] = value;
        if (x == x2 && y == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void ModeX::SYNC_DISPLAY() { display_.wait_next_retrace(); }

bool ModeX::ERROR_OUT(std::string_view message) {
    const bool captured = display_.set_text_mode();
    in_mode_x_ = false;
    const std::string text = cp437_to_utf8(message) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return captured;
}

uint8_t ModeX::pixel(int page, int x, int y) const {
    return memory_[page_offset(page) + static_cast<size_t>(y) * width_ + x];
}

void ModeX::show() {
    const size_t start = page_offset(display_page_) + static_cast<size_t>(window_y_) * width_ + window_x_;
    display_.set_scanout(memory_.data() + start, width_);
}

}  // namespace platform
