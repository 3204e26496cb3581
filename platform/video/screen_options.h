// The command line of a graphics program: the options of ours that every
// one takes before its own arguments, and its --help and --version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ScreenOptions {
    bool headless = false;  // no window and no pacing: retrace waits return at once
    int64_t frames = -1;    // with N >= 1, the keystroke test reports a key from its N-th call on:
                            // a loop that tests after each frame runs N frames
    std::string capture;    // PNG written when the program leaves graphics mode
    std::string record;     // animated GIF of every frame, complete when the program leaves graphics mode
    int scale = 3;          // window size in multiples of the 320-pixel width
};

// What --help and --version show.
struct ProgramText {
    const char* name;   // "NAME VERSION" is the answer to --version
    const char* usage;  // the answer to --help
};

// What the command line asks for.
enum class CommandLine {
    kRun,       // run with the options read and the program's own arguments left
    kAnswered,  // --help or --version was answered on standard output: end with status 0
    kRefused,   // a malformed or unknown option of ours: the message says which
};

// Takes --headless, --frames N, --capture FILE, --record FILE and --scale K
// (also in the --name=value form) out of args (the arguments after the
// program's name), leaving the program's own arguments in order. An option
// that takes a value takes the next argument, whatever it is; an option
// given twice is refused. A lone "--" ends our options and is taken out too. --help and --version, wherever they
// stand before "--", are answered before anything else is looked at; the
// first of them counts.
CommandLine take_screen_options(std::vector<std::string>& args, ScreenOptions& options,
                                const ProgramText& program, std::string& error);

}  // namespace platform
