// For the tests that run a built program as a user does: a shell command
// line, its standard output and its exit status.
#pragma once

#include <string>

namespace test_support {

struct ProgramRun {
    int status = -1;     // the exit status; -1 when the program did not exit by itself
    std::string output;  // what it wrote on standard output
};

// Runs `command` with the shell (redirections and environment settings
// included) and waits for it to end.
ProgramRun run_program(const std::string& command);

}  // namespace test_support
