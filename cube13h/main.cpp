// cube13h: a tumbling wireframe cube in VGA mode 13h until a key is pressed.
#include <string>
#include <vector>

#include "cube13h/animation.h"
#include "cube13h/arguments.h"
#include "cube13h/geometry.h"
#include "platform/video/display.h"
#include "platform/video/mode13h.h"
#include "platform/video/screen_program.h"

namespace {

// The default size of 50 named here is also written in main and in Geometry's RADIUS; the three
// have to change together.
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

}  // namespace

int main(int argc, char** argv) {
    return platform::run_screen_program(
        argc, argv, {"cube13h", kUsage}, platform::HelpHint::kSameLine,
        [](platform::Display& display, const std::vector<std::string>& args, std::string& error) {
            platform::Mode13h vga(display);
            // Words are counted, not arguments: a single quoted "50 x" gives two and so picks the
            // second matrix, while an empty argument gives none and leaves the default size.
            const std::vector<std::string> words = cube13h::command_tail_words(args);
            cube13h::Geometry g;

            // Only the number of words matters: "50" gives true, "50 x" and "5E1 b c" give false.
            // It is set before BUILD_MATRIX, which receives nothing but g to tell it the form.
            g.FORM_A = words.size() < 2;
            cube13h::BUILD_MATRIX(g);
            // The default is for a missing word only; one that is no number, such as "abc", gives
            // 0. The size must be in place before run_animation, which starts by building the cube
            // from g.
            g.RADIUS = words.empty() ? 50.0 : cube13h::read_radius(words[0]);
            return cube13h::run_animation(g, vga, error);
        });
}
