// One frame's work: erase, step, projection and draw, at the retrace of a
// headless display (which returns at once).
#include <benchmark/benchmark.h>

#include "cube13h/geometry.h"
#include "cube13h/raster.h"

namespace {

void BM_Frame(benchmark::State& state) {
    platform::ScreenOptions options;
    options.headless = true;
    platform::Display display(options);
    std::string error;
    if (!display.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::Mode13h vga(display);
    if (!vga.set_mode_13h(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    cube13h::Geometry g;
    cube13h::BUILD_MATRIX(g);
    g.RADIUS = static_cast<double>(state.range(0));
    cube13h::BUILD_CUBE(g);
    // One step runs before the timing, so that the first iteration's erase already has projected
    // points to redraw.
    cube13h::TURN_CUBE(g);
    cube13h::PROJECT_CUBE(g);
    for (auto _ : state) {
        // This must come before PROJECT_CUBE replaces the points, because erasing redraws the same
        // lines in the erase colour.
        cube13h::DRAW_CUBE(vga, g, cube13h::ERASE_COLOUR);
        cube13h::TURN_CUBE(g);
        cube13h::PROJECT_CUBE(g);
        cube13h::DRAW_CUBE(vga, g, cube13h::CUBE_COLOUR);
        benchmark::DoNotOptimize(vga.framebuffer()[0]);
    }
}
// Size 50 stays well inside the screen, 89 still fits it, and 1000 makes the drawing deal with
// ends far off it.
BENCHMARK(BM_Frame)->Arg(50)->Arg(89)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
