// cubex run as a user runs it, headless, with its capture read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/video/png_read.h"
#include "platform/video/tests/image_box.h"
#include "platform/video/tests/record_check.h"
#include "test_support/run_program.h"

namespace cubex {
namespace {

using test_support::ProgramRun;

ProgramRun run(const std::string& arguments) {
    return test_support::run_program(std::string(CUBEX_PROGRAM) + " " + arguments + " 2>/dev/null");
}

std::string capture_path(const std::string& name) {
    // The process in the name: another run of these tests (another checkout)
    // may use the same temporary directory at the same time.
    return (std::filesystem::path(::testing::TempDir()) / ("cubex_" + name + "_" + std::to_string(::getpid()) + ".png"))
        .string();
}

// Runs cubex headless for `frames` frames and reads the capture.
platform::IndexedImage capture(const std::string& name, long frames, const std::string& radius) {
    const std::string path = capture_path(name);
    std::filesystem::remove(path);
    const ProgramRun r = run("--headless --frames " + std::to_string(frames) + " --capture " + path + " " + radius);
    EXPECT_EQ(r.status, 0) << radius;
    platform::IndexedImage image;
    std::string error;
    EXPECT_TRUE(platform::read_indexed_png(path, image, error)) << error;
    std::filesystem::remove(path);
    return image;
}

using platform::Box;
using platform::box_of;

long count_of(const platform::IndexedImage& image, uint8_t colour) {
    return std::count(image.pixels.begin(), image.pixels.end(), colour);
}

// Page pixel (x, y) in the capture of the window shown from page pixel (40, 40).
uint8_t page_pixel(const platform::IndexedImage& image, int x, int y) { return image.at(x - 40, y - 40); }

TEST(Program, OneFrameShowsTheListedCornersOnTheField) {
    const platform::IndexedImage image = capture("one", 1, "");
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    EXPECT_EQ(count_of(image, 0) + count_of(image, 7) + count_of(image, 29), 320L * 240);

    // The corners after the first frame, in page pixels; every line lies in
    // the box of its ends and includes them, so the wireframe's box is theirs.
    const int corners[8][2] = {{296, 186}, {265, 200}, {206, 193}, {241, 181},
                               {295, 120}, {262, 125}, {202, 126}, {238, 122}};
    Box expected;
    for (const auto& c : corners) {
        EXPECT_EQ(page_pixel(image, c[0], c[1]), 29) << c[0] << "," << c[1];
        expected.add(c[0] - 40, c[1] - 40);
    }
    EXPECT_EQ(box_of(image, 29), expected);
    // The start-up projection, never shown in colour 29, was drawn over in
    // black in the same frame.
    EXPECT_NE(page_pixel(image, 298, 189), 7);
    EXPECT_GT(count_of(image, 0), 0);
    Box not_field = box_of(image, 0);
    not_field.add(expected.x0, expected.y0);
    not_field.add(expected.x1, expected.y1);
    EXPECT_LE(not_field.x1 - not_field.x0, expected.x1 - expected.x0 + 8);
    EXPECT_LE(not_field.y1 - not_field.y0, expected.y1 - expected.y0 + 8);

    // Default palette: 7 is the text screen's light grey, 29 a light grey of the ramp.
    ASSERT_GE(image.palette.size(), 30u);
    for (int index : {7, 29}) {
        EXPECT_EQ(image.palette[index][0], image.palette[index][1]);
        EXPECT_EQ(image.palette[index][1], image.palette[index][2]);
    }
    EXPECT_GT(image.palette[29][0], image.palette[7][0]);
}

TEST(Program, BlackTracesPileUpAndOnlyTheLastWireframeIsColoured) {
    const platform::IndexedImage one = capture("traces_1", 1, "");
    const platform::IndexedImage many = capture("traces_40", 40, "");
    EXPECT_GT(count_of(many, 0), 4 * count_of(one, 0));
    EXPECT_EQ(count_of(many, 0) + count_of(many, 7) + count_of(many, 29), 320L * 240);
    // One wireframe of twelve edges of 67 units, nearer the eye by at most
    // 130: no edge reaches 100 pixels, and of three edges at right angles
    // one always shows at least 55 units (two of its pixels per 1.5 units).
    EXPECT_GT(count_of(many, 29), 4 * 55 / 2);
    EXPECT_LE(count_of(many, 29), 12 * 100);
    EXPECT_TRUE(box_of(many, 0).contains(box_of(one, 0)));
}

TEST(Program, UnreadableRadiusCollapsesTheCubeToTheCentre) {
    for (const char* radius : {"abc", "12x"}) {
        const platform::IndexedImage image = capture(std::string("zero_") + radius, 6, radius);
        ASSERT_EQ(image.width, 320);
        EXPECT_EQ(image.at(160, 120), 29) << radius;
        EXPECT_EQ(count_of(image, 7), 320L * 240 - 1) << radius;
    }
}

TEST(Program, HugeRadiiDrawOnlyWhatFallsOnThePage) {
    // Past about 178 corners cross the eye plane; far past it they leave the
    // 16-bit range. The sanitizers watch the run; the picture stays sane.
    for (const char* radius : {"300", "-5000", "1e6", "1e999"}) {
        const platform::IndexedImage image = capture(std::string("huge_") + (radius[0] == '-' ? "neg" : radius), 61, radius);
        ASSERT_EQ(image.width, 320) << radius;
        EXPECT_EQ(count_of(image, 0) + count_of(image, 7) + count_of(image, 29), 320L * 240) << radius;
    }
}

TEST(Program, ClosingMessageThenTwentyFiveBlankLines) {
    const ProgramRun r = run("--headless --frames 1");
    EXPECT_EQ(r.status, 0);
    std::string expected = "c`est fini!\n";
    for (int i = 0; i < 25; ++i) expected += std::string(80, ' ') + "\n";
    EXPECT_EQ(r.output, expected);
}

TEST(Program, OptionsOfOurs) {
    struct Case {
        const char* arguments;
        int status;
        const char* output_starts;
    };
    const Case cases[] = {
        {"--help", 0, "Usage: cubex"},
        {"--version", 0, "cubex " PROGRAM_VERSION "\n"},
        {"--headless --frames", 2, ""},
        {"--headless --frames x", 2, ""},
        {"--headless --scale 0", 2, ""},
        {"--headless --bogus", 2, ""},
        {"--headless --capture", 2, ""},
        {"--headless --frames 1 --capture /nonexistent/dir/x.png", 1, "c`est fini!\n"},
        {"--headless --frames 1 -- --help", 0, "c`est fini!\n"},  // a radius, after the end of ours
        {"--headless --bogus --help", 0, "Usage: cubex"},       // help before anything else
        {"--headless --record", 2, ""},
        {"--headless --frames 1 --record /nonexistent/dir/x.gif", 1, ""},  // refused before the mode switch
        {"--headless --frames 1 --record /dev/null/x.gif", 1, ""},
        {"--headless --frames 0", 2, ""},
        {"--headless --frames 3 --frames 4294967297", 2, ""},
        {"--headless --headless --frames 1", 2, ""},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_TRUE(r.output.starts_with(c.output_starts)) << c.arguments << ": " << r.output;
    }
}

TEST(Program, ArgumentsInMessagesShowTheirControlCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"--headless --frames '\x1b[2J'", "cubex: --frames needs a whole number of frames from 1 to 1000000000000, not '\\x1b[2J'\n"},
        {"'--\x1b]0;PWNED\x07'", "cubex: unknown option --\\x1b]0;PWNED\\x07\n"},
    };
    for (const auto& [arguments, message] : cases) {
        const ProgramRun r = test_support::run_program(std::string(CUBEX_PROGRAM) + " " + arguments + " 2>&1 >/dev/null");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.output, std::string(message) + "Try 'cubex --help'.\n");
    }
}

TEST(Program, WithoutDisplayNorHeadlessSaysSoAndFails) {
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + CUBEX_PROGRAM +
                                " --frames 1 2>&1";
    const ProgramRun r = test_support::run_program(command);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("headless"), std::string::npos) << r.output;
    // A driver without a window that the user chose needs no display.
    const ProgramRun chosen = test_support::run_program(
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ") + CUBEX_PROGRAM + " --frames 1 2>&1");
    EXPECT_EQ(chosen.status, 0) << chosen.output;
    EXPECT_TRUE(chosen.output.starts_with("c`est fini!\n")) << chosen.output;
}

TEST(Program, AnOptionsValueIsTheNextArgumentWhateverItIs) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("cubex_value_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const ProgramRun r = test_support::run_program("cd '" + dir.string() + "' && " + CUBEX_PROGRAM +
                                                   " --headless --frames 1 --capture --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.output.starts_with("c`est fini!\n")) << r.output;
    platform::IndexedImage image;
    std::string error;
    EXPECT_TRUE(platform::read_indexed_png((dir / "--help").string(), image, error)) << error;
    std::filesystem::remove_all(dir);
}

TEST(Program, RecordingHoldsEveryFrameAtTwoRetracesOf60Hz) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("cubex_record_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    platform::expect_recording_of_every_frame(CUBEX_PROGRAM, "", 25, 2, 25, 9, 60.0, dir);
    platform::expect_recording_of_every_frame(CUBEX_PROGRAM, "100", 4, 2, 4, 3, 60.0, dir);
    std::filesystem::remove_all(dir);
}

// Standard output on a full disk or closed: the run fails with one line on
// standard error.
TEST(Program, StandardOutputThatCannotBeWrittenFailsTheRun) {
    for (const char* arguments : {"--help", "--version", "--headless --frames 1"}) {
        for (const char* redirect : {">/dev/full", ">&-"}) {
            const ProgramRun r = test_support::run_program(std::string(CUBEX_PROGRAM) + " " + arguments + " 2>&1 " + redirect);
            EXPECT_EQ(r.status, 1) << arguments << redirect;
            EXPECT_TRUE(r.output.starts_with("cubex: cannot write standard output")) << arguments << redirect << r.output;
            EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        }
    }
}

}  // namespace
}  // namespace cubex
