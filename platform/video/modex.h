// The Mode X graphics kit MODE_X01: the 320x240 256-colour unchained mode
// with pages larger than the screen, a window of the page on the display,
// line drawing and retrace waits. Video memory is ours; the emulated monitor
// (platform::Display) scans out the window and keeps the retrace timing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video/display.h"

namespace platform {

class ModeX {
public:
    // The video memory of the card: four planes of 64 KiB.
    static constexpr int kPlaneBytes = 65536;
    static constexpr int kVideoBytes = 4 * kPlaneBytes;
    // Mode 4 is the 320x240 mode and the only one this kit offers.
    static constexpr int kMode320x240 = 4;
    static constexpr int kScreenWidth = 320;
    static constexpr int kScreenHeight = 240;
    static constexpr double kRefreshHz = 60.0;

    explicit ModeX(Display& display);
    ~ModeX();  // back to text mode if still in Mode X
    ModeX(const ModeX&) = delete;
    ModeX& operator=(const ModeX&) = delete;

    // Switches to the mode with `pages` pages of width x height pixels, the
    // width lowered to a multiple of 8. Clears video memory to 0, loads the
    // default palette and puts drawing page, shown page and window at 0.
    // Returns 0 and changes nothing when the request is refused: another
    // mode, 1 to 3 pages, widths 320 to 1088, heights 240 to 818 and at most
    // 64 KiB per plane (width / 4 x height x pages) are accepted. Returns 0
    // too when the display cannot switch (no window): display_failure() then
    // says why.
    int16_t SET_VGA_MODEX(int16_t mode, int16_t width, int16_t height, int16_t pages);
    // Later drawing goes to this page (ignored for a page that does not exist,
    // as are the other calls for such a page or before the mode is set).
    void SET_ACTIVE_PAGE(int16_t page);
    // Shows this page from the current window position; returns once the
    // next retrace has begun.
    void SET_DISPLAY_PAGE(int16_t page);
    // Shows the 320x240 window of the page from pixel (x, y); returns once
    // the new start is in effect, at the beginning of a retrace. A window
    // that would leave the page is refused and changes nothing.
    void SET_WINDOW(int16_t page, int16_t x, int16_t y);
    // Sets the pixels of the line from (x1, y1) to (x2, y2), both ends
    // included, on the drawing page to the low 8 bits of colour. Pixels off
    // the page are left out; those on it are the pixels of the whole line.
    void DRAW_LINE(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
    // Waits out a retrace in progress, then returns when the next begins.
    void SYNC_DISPLAY();
    // Back to the text screen, then the message and a line end on standard
    // output (code page 437 text, shown as UTF-8). False when the display
    // could not write the capture asked for (it has said why).
    bool ERROR_OUT(std::string_view message);
    const std::string& display_failure() const { return display_failure_; }

    // What the kit holds, for the display and for tests.
    bool in_mode_x() const { return in_mode_x_; }
    int page_width() const { return width_; }
    int page_height() const { return height_; }
    int pages() const { return pages_; }
    int active_page() const { return active_page_; }
    int display_page() const { return display_page_; }
    int window_x() const { return window_x_; }
    int window_y() const { return window_y_; }
    // Pixel (x, y) of a page; the page must exist and the pixel be on it.
    uint8_t pixel(int page, int x, int y) const;
    const std::vector<uint8_t>& video_memory() const { return memory_; }

private:
    void show();
    size_t page_offset(int page) const { return static_cast<size_t>(page) * width_ * height_; }

    Display& display_;
    std::vector<uint8_t> memory_;
    bool in_mode_x_ = false;
    int width_ = 0, height_ = 0, pages_ = 0;
    int active_page_ = 0, display_page_ = 0;
    int window_x_ = 0, window_y_ = 0;
    std::string display_failure_;
};

}  // namespace platform
