#include "cube13h/animation.h"

#include "cube13h/raster.h"

namespace cube13h {

bool NO_KEY_WAITING(platform::Mode13h& vga) { return !vga.key_waiting(); }

int run_animation(Geometry& g, platform::Mode13h& vga, std::string& error) {
    if (!vga.set_mode_13h(error)) return 1;
    BUILD_CUBE(g);
    TURN_CUBE(g);
    PROJECT_CUBE(g);
    // The key is tested after the frame, so one frame is always drawn.
    do {
        DRAW_CUBE(vga, g, ERASE_COLOUR);
        TURN_CUBE(g);
        PROJECT_CUBE(g);
        DRAW_CUBE(vga, g, CUBE_COLOUR);
    } while (NO_KEY_WAITING(vga));
    // A capture that could not be written is the one failure worth a status.
    return vga.set_text_mode() ? 0 : 1;
}

}  // namespace cube13h
