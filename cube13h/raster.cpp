#include "cube13h/raster.h"

#include <algorithm>
#include <cstdlib>

namespace cube13h {

void PUT_PIXEL(uint8_t* framebuffer, uint16_t x, uint16_t y, uint16_t colour) {
    framebuffer[SCREEN_WIDTH * y + x] = static_cast<uint8_t>(colour);
}

namespace {

// The steps of the major axis whose pixels lie on the screen: the major
// coordinate after step i is start + i * step, for i from 0 to count - 1.
// Returns [first, last), empty when the line never crosses the screen's span.
struct StepRange {
    int32_t first, last;
};

StepRange on_screen_steps(int32_t start, int32_t step, int32_t count, int32_t size) {
    int32_t first, last;
    if (step > 0) {
        first = std::max<int32_t>(0, -start);
        last = std::min<int32_t>(count, size - start);
    } else {
        first = std::max<int32_t>(0, start - (size - 1));
        last = std::min<int32_t>(count, start + 1);
    }
    if (last < first) last = first;
    return {first, last};
}

bool on_screen(int32_t x, int32_t y) { return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT; }

}  // namespace

void PLOT_LINE(uint8_t* framebuffer, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    // Differences of 16-bit ends need 17 bits: the state is kept in 32.
    const int32_t dx = int32_t{x2} - x1, dy = int32_t{y2} - y1;
    const int32_t adx = std::abs(dx), ady = std::abs(dy);
    const int32_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    // A line partly off the screen starts at its first step on it: the error
    // term there is the one the steps before would have left, so the pixels
    // are those of the whole line. Wholly on the screen, first is 0.
    if (adx > ady) {
        const StepRange steps = on_screen_steps(x1, sx, adx, SCREEN_WIDTH);
        const int64_t minor_steps = (2 * int64_t{ady} * steps.first + adx) / (2 * int64_t{adx});
        int32_t err = static_cast<int32_t>(2 * int64_t{ady} * (steps.first + 1) - adx - 2 * int64_t{adx} * minor_steps);
        int32_t x = x1 + sx * steps.first;
        int32_t y = static_cast<int32_t>(y1 + sy * minor_steps);
        for (int32_t i = steps.first; i < steps.last; ++i) {
            if (on_screen(x, y)) PUT_PIXEL(framebuffer, static_cast<uint16_t>(x), static_cast<uint16_t>(y), colour);
            x = x + sx;
            if (err < 0) {
                err = err + 2 * ady;
            } else {
                y = y + sy;
                err = err + 2 * ady - 2 * adx;
            }
        }
    } else {
        const StepRange steps = on_screen_steps(y1, sy, ady, SCREEN_HEIGHT);
        const int64_t minor_steps = ady == 0 ? 0 : (2 * int64_t{adx} * steps.first + ady) / (2 * int64_t{ady});
        int32_t err = static_cast<int32_t>(2 * int64_t{adx} * (steps.first + 1) - ady - 2 * int64_t{ady} * minor_steps);
        int32_t x = static_cast<int32_t>(x1 + sx * minor_steps);
        int32_t y = y1 + sy * steps.first;
        for (int32_t i = steps.first; i < steps.last; ++i) {
            if (on_screen(x, y)) PUT_PIXEL(framebuffer, static_cast<uint16_t>(x), static_cast<uint16_t>(y), colour);
            y = y + sy;
            if (err < 0) {
                err = err + 2 * adx;
            } else {
                x = x + sx;
                err = err + 2 * adx - 2 * ady;
            }
        }
    }
}

void WAIT_RETRACE(platform::Mode13h& vga) {
    while (!vga.in_retrace()) {
    }
}

void DRAW_CUBE(platform::Mode13h& vga, const Geometry& g, int16_t colour) {
    WAIT_RETRACE(vga);
    for (const auto& edge : EDGES) {
        const I2D& from = g.SCREEN_POINTS[edge[0] - 1];
        const I2D& to = g.SCREEN_POINTS[edge[1] - 1];
        PLOT_LINE(vga.framebuffer(), from.X, from.Y, to.X, to.Y, colour);
    }
}

}  // namespace cube13h
