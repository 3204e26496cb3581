// cube13h: a tumbling wireframe cube in VGA mode 13h until a key is pressed.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cube13h/arguments.h"
#include "cube13h/geometry.h"
#include "cube13h/raster.h"
#include "platform/display.h"
#include "platform/mode13h.h"

namespace {

constexpr const char* kUsage =
    "Usage: cube13h [OPTIONS] [SIZE [B]]\n"
    "Shows a tumbling wireframe cube in VGA mode 13h (320x200, 256 colours) until a key is pressed.\n"
    "\n"
    "  SIZE            the cube's size, a decimal number such as 50, -70, 0.5 or 5E1 (default 50);\n"
    "                  anything else gives size 0 and a black screen; beyond 89 the cube is clipped\n"
    "  B               any second word turns the cube the other way round (the second step matrix)\n"
    "\n"
    "Options:\n"
    "  --headless      no window and no pacing (for tests); use with --frames\n"
    "  --frames N      end after N frames, as if a key were pressed\n"
    "  --capture FILE  write the screen as it stood at the end as an indexed PNG\n"
    "  --record FILE   write every frame as a looping animated GIF, complete at the end\n"
    "  --scale K       window width K times 320 pixels (1 to 16, default 3)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "In the window: any key (not Shift, Ctrl or Alt alone) or closing the window ends the program;\n"
    "Alt+Enter toggles full screen.\n";

bool NO_KEY_WAITING(platform::Mode13h& vga) { return !vga.key_waiting(); }

bool has_option(const std::vector<std::string>& args, std::string_view option) {
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == option) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (has_option(args, "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (has_option(args, "--version")) {
        std::printf("cube13h %s\n", PROGRAM_VERSION);
        return 0;
    }
    platform::ScreenOptions options;
    std::string error;
    if (!platform::take_screen_options(args, options, error)) {
        std::fprintf(stderr, "cube13h: %s (see cube13h --help)\n", error.c_str());
        return 2;
    }
    platform::Display display(options);
    if (!display.open(error)) {
        std::fprintf(stderr, "cube13h: %s\n", error.c_str());
        return 1;
    }
    platform::Mode13h vga(display);
    const std::vector<std::string> words = cube13h::command_tail_words(args);
    cube13h::Geometry g;

    g.FORM_A = words.size() < 2;
    cube13h::BUILD_MATRIX(g);
    g.RADIUS = words.empty() ? 50.0 : cube13h::read_radius(words[0]);
    vga.set_mode_13h();
    cube13h::BUILD_CUBE(g);
    cube13h::TURN_CUBE(g);
    cube13h::PROJECT_CUBE(g);
    do {
        cube13h::DRAW_CUBE(vga, g, cube13h::ERASE_COLOUR);
        cube13h::TURN_CUBE(g);
        cube13h::PROJECT_CUBE(g);
        cube13h::DRAW_CUBE(vga, g, cube13h::CUBE_COLOUR);
    } while (NO_KEY_WAITING(vga));
    // A capture that could not be written is the one failure worth a status.
    return vga.set_text_mode() ? 0 : 1;
}
