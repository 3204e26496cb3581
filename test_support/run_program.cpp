/*
 * Drains a shell command's output through a pipe, then reaps the shell for its exit status.
 */
#include "test_support/run_program.h"

#include <sys/wait.h>

#include <cstdio>

namespace test_support {

ProgramRun run_program(const std::string& command) {
    ProgramRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    // Closing before end of file could end a still-writing command with SIGPIPE and change its
    // status.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace test_support
