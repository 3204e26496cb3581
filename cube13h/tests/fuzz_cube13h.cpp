// Any size text and any line ends: nothing is written off the screen and
// nothing undefined happens (the fuzzer runs under the sanitizers).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "cube13h/arguments.h"
#include "cube13h/geometry.h"
#include "cube13h/raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Three screens of 64000 bytes: the middle one is drawn on, the outer two are guards. Being
    // static, the buffer keeps its contents from one input to the next.
    static std::vector<uint8_t> memory(3 * 64000, 0);
    uint8_t* framebuffer = memory.data() + 64000;
    // Four 16-bit ends need 8 bytes; memcpy reads them whatever the alignment of data.
    if (size >= 8) {
        int16_t ends[4];
        std::memcpy(ends, data, sizeof ends);
        cube13h::PLOT_LINE(framebuffer, ends[0], ends[1], ends[2], ends[3], 29);
    }
    cube13h::Geometry g;
    g.FORM_A = size % 2 == 0;
    cube13h::BUILD_MATRIX(g);
    // The whole input is the size text too, including the bytes already used as line ends.
    g.RADIUS = cube13h::read_radius(std::string_view(reinterpret_cast<const char*>(data), size));
    cube13h::BUILD_CUBE(g);
    for (int step = 0; step < 4; ++step) {
        cube13h::TURN_CUBE(g);
        cube13h::PROJECT_CUBE(g);
        for (const auto& edge : cube13h::EDGES) {
            const cube13h::I2D& a = g.SCREEN_POINTS[edge[0] - 1];
            const cube13h::I2D& b = g.SCREEN_POINTS[edge[1] - 1];
            cube13h::PLOT_LINE(framebuffer, a.X, a.Y, b.X, b.Y, 29);
        }
    }
    // Index i covers the guard before the framebuffer, 128000 + i the one after it.
    for (size_t i = 0; i < 64000; ++i) {
        if (memory[i] != 0 || memory[2 * 64000 + i] != 0) std::abort();
    }
    return 0;
}
