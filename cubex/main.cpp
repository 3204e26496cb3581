// cubex: a wireframe cube that wanders and turns on a grey field in the
// 320x240 Mode X screen until a key is pressed.
#include <cstdio>
#include <string>
#include <vector>

#include "cubex/animation.h"
#include "cubex/geometry.h"
#include "cubex/radius.h"
#include "platform/video/display.h"
#include "platform/video/modex.h"
#include "platform/video/screen_program.h"
#include "platform/terminal/text_out.h"

namespace {

// The 58 in the RADIUS entry is typed by hand and has to follow DEFAULT_RAYON in radius.h.
constexpr const char* USAGE =
    "Usage: cubex [OPTIONS] [RADIUS]\n"
    "\n"
    "Shows a wireframe cube that wanders and turns on a grey field until a key\n"
    "is pressed, then says goodbye on the text screen.\n"
    "\n"
    "  RADIUS          radius of the sphere through the cube's corners, a decimal\n"
    "                  number such as 58, -40 or 1.2E2 (default 58; a text that\n"
    "                  is not a number gives 0, a single dot in the middle)\n"
    "  --headless      draw in memory without a window and without waiting for\n"
    "                  the display\n"
    "  --frames N      end after N frames, as if a key were pressed\n"
    "  --capture FILE  write the visible screen to FILE (PNG) when the program\n"
    "                  leaves graphics mode\n"
    "  --record FILE   write every frame to FILE as a looping animated GIF,\n"
    "                  complete when the program leaves graphics mode\n"
    "  --scale K       window size: K times 320 pixels wide (default 3)\n"
    "  --              end of the options: what follows is the radius\n"
    "  --help          show this help\n"
    "  --version       show the version\n";

}  // namespace

int main(int argc, char** argv) {
    // The options are dealt with before the lambda runs, so `args` holds what is left for the
    // program: with "--frames 1 -- --help" it receives "--help" as a radius, which reads as 0.
    return platform::run_screen_program(
        argc, argv, {"cubex", USAGE}, platform::HelpHint::kNextLine,
        [](platform::Display& display, const std::vector<std::string>& args, std::string& error) {
            cubex::Geometry geometry;
            // Has to be set before run_animation, whose single DOC_LOC call derives the cube's
            // lengths from RAYON ahead of the first frame.
            geometry.RAYON = cubex::radius_from_arguments(args);
            // The kit draws on the same display that run_animation also takes directly, because
            // its frame loop asks the display itself for a waiting key.
            platform::ModeX kit(display);
            platform::TextOut out(stdout);
            // A status of 1 with `error` still empty means the capture could not be written.
            return cubex::run_animation(geometry, kit, display, out, error);
        });
}
