// Starting another program: the one place where a program of ours runs one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a started program ended.
struct ProgramExit {
    bool started = false;  // false: it could not be started, error says why
    bool exited = false;   // false after started: a signal ended it
    int status = 0;        // its exit status when exited; the signal otherwise
    int error = 0;         // errno of the failed start
};

// Starts args[0], looked up on PATH, with args as its arguments; writes input
// to its standard input, closes it and waits for the program to end. Its
// standard output goes to output_fd, its standard error is ours. A program
// that stops reading early only cuts the input short.
ProgramExit run_with_input(const std::vector<std::string>& args, std::string_view input, int output_fd = 1);

// Starts args[0], looked up on PATH, with args as its arguments, and waits
// for it to end. The descriptors in inherited become its descriptors 3, 4,
// ... in that order (so that it can open them as /dev/fd/3 ...); its
// standard output goes to output_fd, its standard input and error are ours.
ProgramExit run_with_files(const std::vector<std::string>& args, const std::vector<int>& inherited, int output_fd = 1);

}  // namespace platform
