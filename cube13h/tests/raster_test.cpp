/*
 * Compares the pixels that line drawing leaves in memory with listed sets and with a plain second
 * way of drawing, which walks the whole line and drops what is off the screen. The first two tests
 * draw into a buffer of their own; the last goes through a headless display and draws whole cubes
 * frame by frame. There the points last drawn must stay in the Geometry until they have been
 * erased, and only then may they be projected anew.
 */
#include "cube13h/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace cube13h {
namespace {

using Pixel = std::pair<int, int>;
using Pixels = std::set<Pixel>;

// The framebuffer with guard bytes on both sides, to catch a write off it.
struct Screen {
    // 4096 bytes are 12 rows of 320 and 256 bytes more, so a line that runs a few rows past either
    // end is noticed.
    static constexpr int kGuard = 4096;
    std::vector<uint8_t> memory = std::vector<uint8_t>(kGuard + SCREEN_WIDTH * SCREEN_HEIGHT + kGuard, 0);
    uint8_t* framebuffer() { return memory.data() + kGuard; }

    Pixels set_pixels(uint8_t colour) {
        Pixels result;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (framebuffer()[y * SCREEN_WIDTH + x] == colour) result.insert({x, y});
        return result;
    }
    bool guards_untouched() const {
        auto clean = [](auto first, auto last) { return std::all_of(first, last, [](uint8_t b) { return b == 0; }); };
        return clean(memory.begin(), memory.begin() + kGuard) && clean(memory.end() - kGuard, memory.end());
    }
};

TEST(Raster, PlotLineSetsTheListedPixels) {
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    };
    // The second end is left out, so (10, 5) to (14, 5) sets four pixels and a line of no length
    // sets none. Direction therefore matters: (0, 0) to (4, 1) and its reverse each lack the pixel
    // they end on.
    const Case cases[] = {
        {10, 5, 14, 5, {{10, 5}, {11, 5}, {12, 5}, {13, 5}}},
        {5, 5, 1, 5, {{5, 5}, {4, 5}, {3, 5}, {2, 5}}},
        {3, 0, 3, 4, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {0, 0, 1, 2, {{0, 0}, {1, 1}}},
        {2, 2, 2, 2, {}},
    };
    for (const Case& c : cases) {
        Screen screen;
        PLOT_LINE(screen.framebuffer(), c.x1, c.y1, c.x2, c.y2, 29);
        EXPECT_EQ(screen.set_pixels(29), c.expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        EXPECT_EQ(screen.set_pixels(0).size(), SCREEN_WIDTH * SCREEN_HEIGHT - c.expected.size());
    }
}

// The line of the description, step by step over every pixel, unclipped, in
// wide integers; only the pixels that fall on the screen are kept.
Pixels reference_line(long x1, long y1, long x2, long y2) {
    Pixels result;
    long dx = x2 - x1, dy = y2 - y1, adx = std::labs(dx), ady = std::labs(dy);
    // A zero difference gives step -1, but that step is not taken: with adx 0 the error starts at
    // -ady and stays negative.
    long sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    long x = x1, y = y1;
    auto put = [&] {
        if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) result.insert({static_cast<int>(x), static_cast<int>(y)});
    };
    if (adx > ady) {
        // For (0, 0) to (4, 1) the error at the four pixels is -2, 0, -6, -4: only after the
        // second, where it is not negative, does y move too.
        long err = 2 * ady - adx;
        for (long i = 0; i < adx; ++i) {
            put();
            x += sx;
            if (err < 0) err += 2 * ady;
            else y += sy, err += 2 * ady - 2 * adx;
        }
    } else {
        // Equal differences come here: for (0, 0) to (3, 3) the error stays 3 and each step moves
        // both x and y.
        long err = 2 * adx - ady;
        for (long i = 0; i < ady; ++i) {
            put();
            y += sy;
            if (err < 0) err += 2 * adx;
            else x += sx, err += 2 * adx - 2 * ady;
        }
    }
    return result;
}

TEST(Raster, LinesOffTheScreenKeepTheirOnScreenPixelsAndWriteNothingElse) {
    // Among these, (319, 199) to (320, 200) keeps one pixel, while the line at x = 320 keeps none
    // and must not spill into the next row.
    const int cases[][4] = {
        {-100, 50, 400, 120},        {400, 120, -100, 50},          {160, 100, 32767, -32768},
        {-32768, -32768, 32767, 32767}, {32767, 32767, -32768, -32768}, {-32768, 199, 32767, 0},
        {319, 199, 320, 200},        {320, 0, 320, 199},            {-1, -5, -1, 300},
        {500, 500, 600, 600},        {-300, -7, 900, -1},           {170, -30000, 150, 30000},
        {0, 0, 32767, 1},            {32767, 1, 0, 0},              {-32768, -32768, -32768, -32768},
    };
    for (const auto& c : cases) {
        Screen screen;
        PLOT_LINE(screen.framebuffer(), static_cast<int16_t>(c[0]), static_cast<int16_t>(c[1]),
                  static_cast<int16_t>(c[2]), static_cast<int16_t>(c[3]), 29);
        EXPECT_EQ(screen.set_pixels(29), reference_line(c[0], c[1], c[2], c[3]))
            << c[0] << "," << c[1] << " to " << c[2] << "," << c[3];
        EXPECT_TRUE(screen.guards_untouched());
    }
}

TEST(Raster, EraseByRedrawingRemovesExactlyThePreviousFrame) {
    platform::ScreenOptions options;
    options.headless = true;
    platform::Display display(options);
    std::string error;
    ASSERT_TRUE(display.open(error));
    platform::Mode13h vga(display);
    ASSERT_TRUE(vga.set_mode_13h(error)) << error;
    for (double radius : {50.0, 150.0}) {
        Geometry g;
        BUILD_MATRIX(g);
        g.RADIUS = radius;
        BUILD_CUBE(g);
        TURN_CUBE(g);
        PROJECT_CUBE(g);
        for (int frame = 0; frame < 40; ++frame) {
            // On the first frame the screen is already black, so erasing changes nothing; later it
            // removes the lines drawn at the end of the pass before.
            DRAW_CUBE(vga, g, ERASE_COLOUR);
            TURN_CUBE(g);
            PROJECT_CUBE(g);
            DRAW_CUBE(vga, g, CUBE_COLOUR);
            // What stands on the screen is this frame's wireframe alone.
            Pixels expected;
            for (const auto& edge : EDGES) {
                const I2D& a = g.SCREEN_POINTS[edge[0] - 1];
                const I2D& b = g.SCREEN_POINTS[edge[1] - 1];
                Pixels line = reference_line(a.X, a.Y, b.X, b.Y);
                expected.insert(line.begin(), line.end());
            }
            Pixels drawn;
            const uint8_t* fb = vga.framebuffer();
            for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) {
                ASSERT_TRUE(fb[i] == 0 || fb[i] == CUBE_COLOUR);
                if (fb[i] == CUBE_COLOUR) drawn.insert({i % SCREEN_WIDTH, i / SCREEN_WIDTH});
            }
            ASSERT_EQ(drawn, expected) << "radius " << radius << " frame " << frame;
            // Every vertex is the first end of some edge, so its pixel is drawn.
            if (radius == 50.0) {
                // Checked at size 50 alone, whose points stay on the screen; at 150 some may lie
                // off it.
                for (const I2D& p : g.SCREEN_POINTS) ASSERT_TRUE(drawn.count({p.X, p.Y}));
            }
        }
        // Removes the last frame, so that the next size starts on a black screen.
        DRAW_CUBE(vga, g, ERASE_COLOUR);
        EXPECT_TRUE(std::all_of(vga.framebuffer(), vga.framebuffer() + 64000, [](uint8_t b) { return b == 0; }));
    }
}

}  // namespace
}  // namespace cube13h
