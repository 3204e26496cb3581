/*
 * Checks how the screen options are split from a program's own arguments, and which video drivers
 * let a display open. The parsing tests go through take(), which edits the argument list in place,
 * fills a ScreenOptions and returns run, refused or answered; the reason lands in error, an answer
 * on stdout. Every case starts from its own copy of the arguments, default options and an empty
 * error, so no case sees what another left. The last test works through the process environment
 * instead, so its cases depend on variables being set before the display is opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/video/display.h"
#include "platform/video/screen_options.h"

namespace platform {
namespace {

using Args = std::vector<std::string>;

// The version answer begins with this name, and --help prints this usage text unchanged.
const ProgramText kProgram{"cube", "Usage: cube [OPTIONS]\n"};

// args is input and output: after kRun it holds only the words left for the program.
CommandLine take(Args& args, ScreenOptions& options, std::string& error) {
    return take_screen_options(args, options, kProgram, error);
}

TEST(DisplayOptions, OursAreTakenOutAndTheProgramsKeptInOrder) {
    struct Case {
        Args args;
        Args rest;
        bool headless;
        // -1 when the option is absent. The case of 1000000000000 needs a long of 64 bits.
        long frames;
        std::string capture;
        int scale;
    };
    // The first row pins the defaults. A single-dash word such as -50 is the program's, not an
    // unknown option. An option that needs a value takes the next word whatever it looks like, so
    // "--capture --help" names a file called --help. The first "--" is dropped and everything
    // after it stays, even words spelled like our options.
    const Case cases[] = {
        {{}, {}, false, -1, "", 3},
        {{"70", "x"}, {"70", "x"}, false, -1, "", 3},
        {{"--headless", "70", "--frames", "5", "x"}, {"70", "x"}, true, 5, "", 3},
        {{"--frames=1", "--capture=a.png", "--scale=1"}, {}, false, 1, "a.png", 1},
        {{"--frames", "1000000000000", "--", "--frames", "2"}, {"--frames", "2"}, false, 1000000000000, "", 3},
        {{"--capture", "b.png", "-50", "--scale", "16"}, {"-50"}, false, -1, "b.png", 16},
        {{"--capture", "--help", "--record", "--version"}, {}, false, -1, "--help", 3},
        {{"--", "--headless", "--frames"}, {"--headless", "--frames"}, false, -1, "", 3},
    };
    for (const Case& c : cases) {
        Args args = c.args;
        ScreenOptions options;
        std::string error;
        // A failed ASSERT leaves the whole test, since the checks below mean little unless parsing
        // succeeded.
        ASSERT_EQ(take(args, options, error), CommandLine::kRun) << error;
        EXPECT_EQ(args, c.rest);
        EXPECT_EQ(options.headless, c.headless);
        EXPECT_EQ(options.frames, c.frames);
        EXPECT_EQ(options.capture, c.capture);
        EXPECT_EQ(options.scale, c.scale);
    }
}

TEST(DisplayOptions, RecordTakesAFileInEitherForm) {
    // The option stands once before and once after the program's 70, so its position must not
    // matter either.
    for (Args args : {Args{"--record", "c.gif", "70"}, Args{"70", "--record=c.gif"}}) {
        ScreenOptions options;
        std::string error;
        ASSERT_EQ(take(args, options, error), CommandLine::kRun) << error;
        EXPECT_EQ(options.record, "c.gif");
        EXPECT_EQ(options.capture, "");
        EXPECT_EQ(args, Args{"70"});
    }
}

TEST(DisplayOptions, MalformedValuesAreRefusedWithTheOptionNamed) {
    // Together with the accepted values above, these fix the ranges from both sides: frames 1 to
    // 1000000000000, scale 1 to 16. The twenty-digit number does not even fit 64 bits. An empty
    // value after "=" is refused like a missing one, and a flag such as --headless takes no value
    // at all.
    const Args cases[] = {
        {"--frames"}, {"--frames", "x"}, {"--frames", "-1"}, {"--frames=2.5"}, {"--frames", "99999999999999999999"},
        {"--frames", "0"}, {"--frames=1000000000001"},
        {"--scale", "0"}, {"--scale=17"}, {"--capture"}, {"--capture="}, {"--record"}, {"--record="},
        {"--headles"}, {"--headless=1"},
    };
    for (const Args& c : cases) {
        Args args = c;
        ScreenOptions options;
        std::string error;
        EXPECT_EQ(take(args, options, error), CommandLine::kRefused) << c[0];
        // Cuts the word at "=", so --frames=2.5 is looked for as --frames. Without "=" find gives
        // npos and substr keeps the whole word.
        EXPECT_NE(error.find(c[0].substr(0, c[0].find('='))), std::string::npos) << error;
    }
}

// An option given twice would leave only the later (--frames 3 --frames
// 4294967297 runs for hours): refused, in either form, whatever the values.
TEST(DisplayOptions, AnOptionGivenTwiceIsRefused) {
    const Args cases[] = {
        {"--frames", "3", "--frames", "4294967297"}, {"--frames=3", "70", "--frames", "3"},
        {"--headless", "--headless"}, {"--scale", "2", "--scale=2"},
        {"--capture", "a.png", "--capture", "b.png"}, {"--record=a.gif", "--record=a.gif"},
    };
    for (const Args& c : cases) {
        Args args = c;
        ScreenOptions options;
        std::string error;
        EXPECT_EQ(take(args, options, error), CommandLine::kRefused) << c[0];
        // The expected name comes from c[0], so each case has to begin with the option that is
        // repeated.
        EXPECT_EQ(error, "option " + c[0].substr(0, c[0].find('=')) + " given twice");
    }
}

// Two outputs in one file would leave only the later; a device takes both.
TEST(DisplayOptions, TheSameFileCannotBeBothOutputs) {
    // mkdtemp writes the final name over the X's, so this must be a writable array, copied into
    // dir only after the call.
    char pattern[] = "/tmp/display-options-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::ofstream(dir + "/there.img") << "old";
    // The target is relative and resolves from the link's own directory, so link.img leads to
    // there.img beside it.
    ASSERT_EQ(symlink("there.img", (dir + "/link.img").c_str()), 0);
    // same.img does not exist, so the second case needs paths compared without a file to look up;
    // the third has two different names that only the link joins.
    const struct {
        std::string capture, record;
        CommandLine outcome;
    } cases[] = {
        {dir + "/same.img", dir + "/same.img", CommandLine::kRefused},
        {dir + "/same.img", dir + "/./same.img", CommandLine::kRefused},
        {dir + "/there.img", dir + "/link.img", CommandLine::kRefused},
        {dir + "/a.png", dir + "/a.gif", CommandLine::kRun},
        {"/dev/null", "/dev/null", CommandLine::kRun},
    };
    for (const auto& c : cases) {
        Args args = {"--capture", c.capture, "--record", c.record};
        ScreenOptions options;
        std::string error;
        EXPECT_EQ(take(args, options, error), c.outcome) << c.capture << " " << c.record;
        if (c.outcome == CommandLine::kRefused) {
            EXPECT_NE(error.find("the same file"), std::string::npos) << error;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(DisplayOptions, HelpAndVersionAreAnsweredBeforeAnythingElse) {
    struct Case {
        Args args;
        std::string answer;
    };
    // The first request wins, and a bad value or unknown option before it does not prevent the
    // answer. In the last row --version is consumed as the value of --record, so --help is the
    // first real request.
    const Case cases[] = {
        {{"--help"}, "Usage: cube [OPTIONS]\n"},
        {{"--version"}, "cube " PROGRAM_VERSION "\n"},
        {{"70", "--version", "--help"}, "cube " PROGRAM_VERSION "\n"},
        {{"--frames", "x", "--bogus", "--help"}, "Usage: cube [OPTIONS]\n"},
        {{"--record", "--version", "--help"}, "Usage: cube [OPTIONS]\n"},
    };
    for (const Case& c : cases) {
        Args args = c.args;
        ScreenOptions options;
        std::string error;
        // Capturing starts before the call and GetCapturedStdout ends it; googletest allows only
        // one stdout capture at a time, so each start needs its matching end.
        testing::internal::CaptureStdout();
        EXPECT_EQ(take(args, options, error), CommandLine::kAnswered) << c.args[0];
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.answer);
    }
    // After the end of ours, --help is the program's own argument.
    Args args{"--", "--help"};
    ScreenOptions options;
    std::string error;
    testing::internal::CaptureStdout();
    EXPECT_EQ(take(args, options, error), CommandLine::kRun);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(args, Args{"--help"});
}

// A display that cannot be reached, or none at all, leaves only the
// off-screen drivers; they show nothing, so they are no display unless the
// user asked for one, and then they need no DISPLAY.
TEST(DisplayOpen, OffScreenDriversAreNoDisplayUnlessChosen) {
    struct Case {
        const char* driver;   // SDL_VIDEODRIVER, or null
        const char* display;  // DISPLAY, or null
        const char* error;    // the start of the message; null: it opens
    };
    const char* const unreachable = "no display to open a window on (DISPLAY :9871 cannot be opened";
    const char* const unset = "no display to open a window on (DISPLAY is not set)";
    const Case cases[] = {
        {nullptr, ":9871", unreachable},  // no server there
        {"offscreen", ":9871", nullptr},
        {"dummy", ":9871", nullptr},
        {nullptr, nullptr, unset},
        {"offscreen", nullptr, nullptr},
        {"dummy", nullptr, nullptr},
        {"x11", nullptr, unset},
    };
    // Later setenv and unsetenv calls may invalidate the text behind this pointer, so the value is
    // copied now and the pointer is only tested for null at the end.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    ::unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver ? c.driver : "no driver chosen") + (c.display ? ", a display" : ", no DISPLAY"));
        if (c.driver) {
            ::setenv("SDL_VIDEODRIVER", c.driver, 1);
        } else {
            ::unsetenv("SDL_VIDEODRIVER");
        }
        if (c.display) {
            ::setenv("DISPLAY", c.display, 1);
        } else {
            ::unsetenv("DISPLAY");
        }
        // Declared inside the loop so that it is destroyed before the next case changes the
        // environment. It hides the outer display, which holds the old DISPLAY.
        Display display(ScreenOptions{});
        std::string error;
        EXPECT_EQ(display.open(error), c.error == nullptr) << error;
        if (c.error != nullptr) {
            // rfind from position 0 can match only at the start, so the message may go on after
            // the expected text, as it must for the unreachable server.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
    ::unsetenv("SDL_VIDEODRIVER");
    if (display) {
        ::setenv("DISPLAY", saved.c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
}

}  // namespace
}  // namespace platform
