/*
 * Runs a screen program from its command line to its exit status, stopping early when the options
 * are answered or refused or the display does not open.
 */
#include "platform/video/screen_program.h"

#include <cstdio>

#include "platform/files/standard_streams.h"

namespace platform {

int run_screen_program(int argc, char** argv, const ProgramText& text, HelpHint hint, const ScreenProgram& program) {
    open_standard_streams(text.name);
    // Needs argc to be at least 1, as the range starts after the program's name.
    std::vector<std::string> args(argv + 1, argv + argc);
    ScreenOptions options;
    std::string error;
    switch (take_screen_options(args, options, text, error)) {
        case CommandLine::kRun:
            break;
        case CommandLine::kAnswered:
            return 0;
        case CommandLine::kRefused:
            if (hint == HelpHint::kNextLine)
                std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", text.name, error.c_str(), text.name);
            else
                std::fprintf(stderr, "%s: %s (see %s --help)\n", text.name, error.c_str(), text.name);
            return 2;
    }
    Display display(options);
    if (!display.open(error)) {
        std::fprintf(stderr, "%s: %s\n", text.name, error.c_str());
        return 1;
    }
    const int status = program(display, args, error);
    // The message does not alter the status: a program that sets `error` and returns 0 still ends
    // with 0.
    if (!error.empty()) std::fprintf(stderr, "%s: %s\n", text.name, error.c_str());
    return status;
}

}  // namespace platform
