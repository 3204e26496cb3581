/*
 * Runs real programs through run_with_input and checks how they ended and what they wrote. It
 * needs sh, cat, head and true on PATH. The cases cover early end of reading, death by a signal, a
 * failed start and the SIGPIPE action left as it was.
 */
#include "platform/system/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace platform {
namespace {

// What a program wrote to its standard output, through a temporary file.
struct Captured {
    ProgramExit exit;
    std::string output;
};

Captured run_captured(const std::vector<std::string>& args, const std::string& input) {
    std::FILE* out = std::tmpfile();
    Captured c{run_with_input(args, input, fileno(out)), ""};
    // The child wrote through a duplicate of this descriptor and so moved the shared offset;
    // without the rewind, reading would start at the end of its output.
    std::rewind(out);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) c.output.append(buffer, n);
    std::fclose(out);
    return c;
}

TEST(Process, RunsAProgramOnItsInput) {
    // 1 MiB is more than a pipe holds by default on Linux, so the writer is still feeding when the
    // program goes away.
    const std::string big(1 << 20, 'x');
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        bool exited;
        int status;
        std::string output;
    };
    // In the second case the sh after the script becomes $0, so "$@" is the last three arguments.
    // printf repeats its format for each, and the empty one still adds a bar: a b|$x||.
    const Case cases[] = {
        {"input reaches the program", {"cat"}, "a\nb", true, 0, "a\nb"},
        {"arguments are passed as they are", {"sh", "-c", "printf '%s|' \"$@\"", "sh", "a b", "$x", ""}, "", true, 0,
         "a b|$x||"},
        {"exit status", {"sh", "-c", "exit 3"}, "", true, 3, ""},
        {"a program that reads nothing takes no input", {"true"}, big, true, 0, ""},
        {"a program that stops reading early", {"head", "-c", "3"}, big, true, 0, "xxx"},
        {"a signal ends it", {"sh", "-c", "kill -TERM $$"}, "", false, SIGTERM, ""},
    };
    for (const Case& c : cases) {
        const Captured r = run_captured(c.args, c.input);
        EXPECT_TRUE(r.exit.started) << c.name;
        EXPECT_EQ(r.exit.exited, c.exited) << c.name;
        EXPECT_EQ(r.exit.status, c.status) << c.name;
        EXPECT_EQ(r.output, c.output) << c.name;
    }
}

TEST(Process, AProgramThatIsNotThereIsAnError) {
    const ProgramExit missing = run_with_input({"no-such-program-vesko-test"}, "input");
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_FALSE(run_with_input({}, "").started);
}

TEST(Process, OurBrokenPipeActionIsKept) {
    // After feeding a program that stopped reading, a broken pipe still ends us
    // as it did before.
    struct sigaction now {};
    run_with_input({"true"}, std::string(1 << 20, 'x'));
    // With no new action given, sigaction only reads the present one.
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace platform
