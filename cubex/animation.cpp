#include "cubex/animation.h"

#include <new>
#include <string>

#include "platform/system/runtime.h"

namespace cubex {
namespace {

template <typename T>
T* allocate(const char* where) {
    T* p = new (std::nothrow) T;
    if (p == nullptr) platform::runtime_error(platform::error::kOutOfMemory, where);
    return p;
}

}  // namespace

void AFFICHE(Geometry& g, platform::ModeX& kit, int16_t colour) {
    kit.SYNC_DISPLAY();
    const CUBE2D& c = *g.C2;
    for (const auto& [a, b] : EDGES) kit.DRAW_LINE(c[a].X, c[a].Y, c[b].X, c[b].Y, colour);
}

int run_animation(Geometry& g, platform::ModeX& kit, platform::Display& display, platform::TextOut& out,
                  std::string& error) {
    if (kit.SET_VGA_MODEX(platform::ModeX::kMode320x240, 380, 580, 1) == 0) {
        error = kit.display_failure();
        return error.empty() ? 0 : 1;
    }
    kit.SET_ACTIVE_PAGE(0);
    kit.SET_DISPLAY_PAGE(0);
    kit.SET_WINDOW(0, 40, 40);

    // The field covers the window and one column and one row beyond it.
    for (int16_t y = 40; y <= 280; ++y) kit.DRAW_LINE(40, y, 360, y, FIELD_COLOUR);

    g.C = allocate<CUBE>("NEW(C)");
    g.C1 = allocate<CUBE>("NEW(C1)");
    g.C2 = allocate<CUBE2D>("NEW(C2)");

    DOC_LOC(g);
    DOC_SINCOS(g);
    DOC_CUBE(g, g.C);
    ROTATION(g, g.C1);
    TRANS_2D(g.C2, *g.C1);

    // The key is tested after the frame, so one frame is always drawn, and it
    // is never taken: it is still waiting when the program ends.
    do {
        AFFICHE(g, kit, ERASE_COLOUR);
        DOC_CUBE(g, g.C);
        DOC_SINCOS(g);
        ROTATION(g, g.C1);
        TRANS_2D(g.C2, *g.C1);
        AFFICHE(g, kit, CUBE_COLOUR);
    } while (!display.key_waiting());

    delete g.C2;
    g.C2 = nullptr;
    delete g.C1;
    g.C1 = nullptr;
    delete g.C;
    g.C = nullptr;

    // A capture that could not be written fails the run, once the text
    // screen is as it should be.
    const bool captured = kit.ERROR_OUT("c`est fini!");

    out.set_attribute(0x70);
    const std::string blank(80, ' ');
    for (int i = 0; i < 25; ++i) out.write_line(blank);
    out.reset_colours();
    return captured ? 0 : 1;
}

}  // namespace cubex
