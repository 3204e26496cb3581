// The start and the end that every program on the emulated VGA screen
// shares: the standard streams, our screen options, the display, and the
// messages and exit statuses around them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/video/display.h"
#include "platform/video/screen_options.h"

namespace platform {

// What the program does once its display is open: with its own arguments
// (the screen options taken out), an exit status, and in error what went
// wrong, if anything.
using ScreenProgram = std::function<int(Display& display, const std::vector<std::string>& args, std::string& error)>;

// How a program points to its --help after refusing an option: cubex on a
// second line, "Try 'cubex --help'.", cube13h on the same one,
// "(see cube13h --help)".
enum class HelpHint : bool { kNextLine, kSameLine };

// Opens the standard streams, takes the screen options out of argv (--help
// and --version answered with status 0; an option refused with "NAME:
// message" and the hint on standard error, status 2), opens the display
// (status 1, "NAME: message", when it does not open) and runs the program;
// an error it reports goes to standard error as "NAME: message". The
// program's status.
int run_screen_program(int argc, char** argv, const ProgramText& text, HelpHint hint, const ScreenProgram& program);

}  // namespace platform
