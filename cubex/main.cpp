// cubex: a wireframe cube that wanders and turns on a grey field in the
// 320x240 Mode X screen until a key is pressed.
#include <cstdio>
#include <string>
#include <vector>

#include "cubex/animation.h"
#include "cubex/geometry.h"
#include "cubex/radius.h"
#include "platform/display.h"
#include "platform/modex.h"
#include "platform/text_out.h"

namespace {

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

int usage_error(const std::string& message) {
    std::fprintf(stderr, "cubex: %s\nTry 'cubex --help'.\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Our options come before a lone "--"; after it, even "--help" is a radius.
    for (size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("cubex %s\n", PROGRAM_VERSION);
            return 0;
        }
        if (!arg.starts_with("--")) continue;
        const std::string name = arg.substr(0, arg.find('='));
        const bool takes_value = name == "--frames" || name == "--capture" || name == "--record" || name == "--scale";
        if (name == arg && takes_value) ++i;  // its value follows
    }

    platform::ScreenOptions options;
    std::string error;
    if (!platform::take_screen_options(args, options, error)) return usage_error(error);

    platform::Display display(options);
    if (!display.open(error)) {
        std::fprintf(stderr, "cubex: %s\n", error.c_str());
        return 1;
    }

    cubex::Geometry geometry;
    geometry.RAYON = cubex::radius_from_arguments(args);
    platform::ModeX kit(display);
    platform::TextOut out(stdout);
    return cubex::run_animation(geometry, kit, display, out);
}
