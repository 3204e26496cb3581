#include "platform/video/modex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

ScreenOptions headless() {
    ScreenOptions options;
    options.headless = true;
    return options;
}

// The kit on a display without a window: only video memory counts here.
struct Kit : ::testing::Test {
    Display display{headless()};
    ModeX kit{display};

    long pixels_set() const {
        const auto& m = kit.video_memory();
        return static_cast<long>(m.size()) - std::count(m.begin(), m.end(), uint8_t{0});
    }
};

TEST_F(Kit, RefusedRequestsReturnZeroAndChangeNothing) {
    struct Request {
        int16_t mode, width, height, pages;
    };
    const Request refused[] = {
        {3, 320, 240, 1},  {0, 320, 240, 1},   {4, 320, 240, 0},  {4, 320, 240, 4},   {4, 319, 240, 1},
        {4, 1089, 240, 1}, {4, -380, 580, 1},  {4, 320, 239, 1},  {4, 320, 819, 1},   {4, 320, 240, -1},
        {4, 1088, 818, 1},  // 272 x 818 bytes a plane
        {4, 320, 280, 3},   // 80 x 280 x 3
        {4, 384, 683, 1},   // 96 x 683 = 65568
    };
    ASSERT_NE(kit.SET_VGA_MODEX(4, 380, 580, 1), 0);
    kit.DRAW_LINE(100, 100, 100, 100, 29);
    kit.SET_WINDOW(0, 40, 40);
    for (const Request& r : refused) {
        EXPECT_EQ(kit.SET_VGA_MODEX(r.mode, r.width, r.height, r.pages), 0)
            << r.mode << " " << r.width << "x" << r.height << " " << r.pages;
    }
    EXPECT_EQ(kit.page_width(), 376);
    EXPECT_EQ(kit.page_height(), 580);
    EXPECT_EQ(kit.pages(), 1);
    EXPECT_EQ(kit.window_x(), 40);
    EXPECT_EQ(kit.pixel(0, 100, 100), 29);

    // Before any mode was set, a refusal leaves the kit out of Mode X.
    Display other{headless()};
    ModeX fresh{other};
    EXPECT_EQ(fresh.SET_VGA_MODEX(4, 2000, 240, 1), 0);
    EXPECT_FALSE(fresh.in_mode_x());
}

TEST_F(Kit, AcceptedRequestsLowerTheWidthAndClearMemory) {
    struct Request {
        int16_t width, height, pages;
        int page_width;
    };
    const Request accepted[] = {
        {380, 580, 1, 376}, {327, 240, 1, 320},  {320, 240, 3, 320},
        {1088, 240, 1, 1088}, {320, 818, 1, 320}, {384, 682, 1, 384},
    };
    for (const Request& r : accepted) {
        kit.DRAW_LINE(0, 0, 319, 239, 5);
        ASSERT_NE(kit.SET_VGA_MODEX(4, r.width, r.height, r.pages), 0) << r.width << "x" << r.height;
        EXPECT_EQ(kit.page_width(), r.page_width);
        EXPECT_EQ(kit.page_height(), r.height);
        EXPECT_EQ(kit.pages(), r.pages);
        EXPECT_EQ(pixels_set(), 0);
        EXPECT_EQ(kit.active_page(), 0);
        EXPECT_EQ(kit.display_page(), 0);
        EXPECT_EQ(kit.window_x(), 0);
        EXPECT_EQ(kit.window_y(), 0);
    }
}

TEST_F(Kit, WindowAndPagesMustLieOnVideoMemory) {
    ASSERT_NE(kit.SET_VGA_MODEX(4, 380, 580, 1), 0);
    kit.SET_WINDOW(0, 56, 340);  // 376 - 320, 580 - 240
    EXPECT_EQ(kit.window_x(), 56);
    EXPECT_EQ(kit.window_y(), 340);
    for (auto [page, x, y] : {std::array<int16_t, 3>{0, 57, 0}, {0, 0, 341}, {0, -1, 0}, {1, 0, 0}}) {
        kit.SET_WINDOW(page, x, y);
        EXPECT_EQ(kit.window_x(), 56);
        EXPECT_EQ(kit.window_y(), 340);
    }
    kit.SET_ACTIVE_PAGE(1);
    EXPECT_EQ(kit.active_page(), 0);

    ASSERT_NE(kit.SET_VGA_MODEX(4, 320, 240, 3), 0);
    kit.SET_ACTIVE_PAGE(2);
    kit.DRAW_LINE(0, 0, 0, 0, 9);
    EXPECT_EQ(kit.pixel(2, 0, 0), 9);
    EXPECT_EQ(kit.pixel(0, 0, 0), 0);
    EXPECT_EQ(pixels_set(), 1);
}

TEST_F(Kit, LinesIncludeBothEndsAndEveryStep) {
    struct Line {
        int16_t x1, y1, x2, y2;
    };
    const Line lines[] = {
        {40, 40, 360, 40},  {360, 41, 40, 41},  {10, 10, 10, 50}, {10, 50, 10, 10}, {0, 0, 100, 100},
        {100, 0, 0, 100},   {5, 7, 200, 30},    {200, 30, 5, 7},  {3, 200, 9, 1},   {77, 77, 77, 77},
    };
    for (const Line& l : lines) {
        ASSERT_NE(kit.SET_VGA_MODEX(4, 380, 580, 1), 0);
        kit.DRAW_LINE(l.x1, l.y1, l.x2, l.y2, 0x100 + 29);  // only the low byte is the colour
        const int dx = std::abs(l.x2 - l.x1), dy = std::abs(l.y2 - l.y1);
        EXPECT_EQ(kit.pixel(0, l.x1, l.y1), 29);
        EXPECT_EQ(kit.pixel(0, l.x2, l.y2), 29);
        // One pixel per step along the longer axis, and one in every row and
        // column that the line spans: no gaps, no doubles.
        EXPECT_EQ(pixels_set(), std::max(dx, dy) + 1) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
        for (int x = std::min(l.x1, l.x2); x <= std::max(l.x1, l.x2); ++x) {
            int in_column = 0;
            for (int y = std::min(l.y1, l.y2); y <= std::max(l.y1, l.y2); ++y) in_column += kit.pixel(0, x, y) == 29;
            EXPECT_GE(in_column, 1) << "column " << x;
        }
    }
}

TEST_F(Kit, LinesNeverWriteOutsideTheirPage) {
    const int16_t lo = INT16_MIN, hi = INT16_MAX;
    struct Line {
        int16_t x1, y1, x2, y2;
        long on_page;
    };
    const Line lines[] = {
        {lo, 10, hi, 10, 320},        // the whole of row 10
        {5, hi, 5, lo, 240},          // the whole of column 5
        {-100, -100, 100, 100, 101},  // enters at the top-left corner
        {lo, lo, hi, hi, 240},        // the diagonal through that corner
        {hi, lo, lo, hi, 0},          // the other diagonal misses the page
        {-5, -5, -1, 300, 0},         // left of the page all along
        {320, 0, 400, 239, 0},        // right of it
        {7, 200, 7, 300, 40},         // leaves through the bottom
        {300, 3, 400, 3, 20},         // leaves through the right
    };
    for (const Line& l : lines) {
        // The middle of three pages, so that a stray write to either side shows.
        ASSERT_NE(kit.SET_VGA_MODEX(4, 320, 240, 3), 0);
        kit.SET_ACTIVE_PAGE(1);
        kit.DRAW_LINE(l.x1, l.y1, l.x2, l.y2, 29);
        long on_page = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) on_page += kit.pixel(1, x, y) == 29;
        EXPECT_EQ(on_page, l.on_page) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
        EXPECT_EQ(pixels_set(), on_page) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
    }
}

TEST_F(Kit, ErrorOutLeavesModeX) {
    ASSERT_NE(kit.SET_VGA_MODEX(4, 380, 580, 1), 0);
    ::testing::internal::CaptureStdout();
    kit.ERROR_OUT("c`est fini!");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "c`est fini!\n");
    EXPECT_FALSE(kit.in_mode_x());
}

}  // namespace
}  // namespace platform
