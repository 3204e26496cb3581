// The program as a user runs it: headless with a capture, and its errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "cube13h/geometry.h"
#include "cube13h/raster.h"
#include "platform/png_read.h"
#include "platform/tests/record_check.h"

namespace cube13h {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string output;
};

RunResult run(const std::string& arguments, const std::string& environment = "") {
    std::string command = environment + " '" CUBE13H_PROGRAM "' " + arguments + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The screen after the given number of frames, drawn with the units: the
// first frame shows the cube after two steps.
std::vector<uint8_t> expected_screen(double radius, bool form_a, int frames) {
    std::vector<uint8_t> screen(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    Geometry g;
    g.FORM_A = form_a;
    BUILD_MATRIX(g);
    g.RADIUS = radius;
    BUILD_CUBE(g);
    TURN_CUBE(g);
    for (int frame = 0; frame < frames; ++frame) TURN_CUBE(g);
    PROJECT_CUBE(g);
    for (const auto& edge : EDGES) {
        const I2D& a = g.SCREEN_POINTS[edge[0] - 1];
        const I2D& b = g.SCREEN_POINTS[edge[1] - 1];
        PLOT_LINE(screen.data(), a.X, a.Y, b.X, b.Y, CUBE_COLOUR);
    }
    return screen;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("cube13h_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    platform::IndexedImage capture(const std::string& arguments, int& status) {
        std::string path = (dir_ / "out.png").string();
        fs::remove(path);
        RunResult result = run("--headless --capture '" + path + "' " + arguments);
        status = result.status;
        platform::IndexedImage image;
        std::string error;
        EXPECT_TRUE(read_indexed_png(path, image, error)) << error << "\n" << result.output;
        EXPECT_EQ(result.output, "");
        return image;
    }
    fs::path dir_;
};

TEST_F(Program, CaptureIsExactlyTheWireframeInColour29OnColour0) {
    struct Case {
        std::string arguments;
        double radius;
        bool form_a;
        int frames;
    };
    const Case cases[] = {
        {"--frames 1", 50, true, 1},
        {"--frames 1 70", 70, true, 1},
        {"--frames 1 70 x", 70, false, 1},
        {"70 --frames=3 anything more", 70, false, 3},
        {"--frames 5 -- -40", -40, true, 5},
        {"--frames 2 5E1 b", 50, false, 2},
        {"--frames 1 abc", 0, true, 1},
        {"--frames 1 150", 150, true, 1},    // clipped at the screen's edges
        {"--frames 7 1000 x", 1000, false, 7},
        {"--frames 0", 50, true, 1},         // the loop always completes its first frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        int status = -1;
        platform::IndexedImage image = capture(c.arguments, status);
        EXPECT_EQ(status, 0);
        ASSERT_EQ(image.width, SCREEN_WIDTH);
        ASSERT_EQ(image.height, SCREEN_HEIGHT);
        EXPECT_TRUE(image.pixels == expected_screen(c.radius, c.form_a, c.frames));
        ASSERT_EQ(image.palette.size(), 256u);
        EXPECT_EQ(image.palette[29], (std::array<uint8_t, 3>{203, 203, 203}));
        EXPECT_EQ(image.palette[0], (std::array<uint8_t, 3>{0, 0, 0}));
    }
}

TEST_F(Program, FirstFrameJoinsTheListedPointsOfTwoSteps) {
    int status = -1;
    platform::IndexedImage image = capture("--frames 1", status);
    ASSERT_EQ(image.pixels.size(), 64000u);
    const int points[8][2] = {{211, 121}, {174, 139}, {117, 135}, {159, 120},
                              {203, 65},  {161, 69},  {105, 77},  {151, 73}};
    for (const auto& p : points) EXPECT_EQ(image.at(p[0], p[1]), 29) << p[0] << "," << p[1];
    std::set<uint8_t> colours(image.pixels.begin(), image.pixels.end());
    EXPECT_EQ(colours, (std::set<uint8_t>{0, 29}));
}

TEST_F(Program, BlackScreenForSizesThatAreNoNumberAndNothingOddForHugeOnes) {
    for (const char* size : {"abc", "50x", ".5", "5."}) {
        int status = -1;
        platform::IndexedImage image = capture(std::string("--frames 2 ") + size, status);
        EXPECT_EQ(status, 0) << size;
        EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t p) { return p == 0; })) << size;
    }
    for (const char* size : {"1e999", "-1e999", "200", "1e300 x", "32767"}) {
        int status = -1;
        platform::IndexedImage image = capture(std::string("--frames 20 ") + size, status);
        EXPECT_EQ(status, 0) << size;
        EXPECT_EQ(image.pixels.size(), 64000u) << size;
        for (uint8_t p : image.pixels) ASSERT_TRUE(p == 0 || p == 29) << size;
    }
}

TEST_F(Program, OptionsAndFailuresAreReportedWithAStatus) {
    RunResult help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage: cube13h"), std::string::npos);
    RunResult version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("cube13h ") + PROGRAM_VERSION + "\n");

    struct Case {
        std::string arguments, environment, message;
        int status;
    };
    const Case cases[] = {
        {"--frames x", "", "--frames", 2},
        {"--scale 0", "", "--scale", 2},
        {"--frobnicate", "", "unknown option --frobnicate", 2},
        {"70", "env -u DISPLAY -u WAYLAND_DISPLAY", "--headless", 1},
        {"--headless --frames 1 --capture '" + (dir_ / "no" / "dir.png").string() + "'", "", "dir.png", 1},
        {"--headless --frames 1 --record '" + (dir_ / "no" / "dir.gif").string() + "'", "", "dir.gif", 1},
        {"--headless --record", "", "--record", 2},
    };
    for (const Case& c : cases) {
        RunResult result = run(c.arguments, c.environment);
        EXPECT_EQ(result.status, c.status) << c.arguments << ": " << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << ": " << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
}

TEST_F(Program, RecordingHoldsEveryFrameAtTwoRetracesOf70Hz) {
    platform::expect_recording_of_every_frame(CUBE13H_PROGRAM, "", 40, 40, 17, 70.0, dir_);
    platform::expect_recording_of_every_frame(CUBE13H_PROGRAM, "70 x", 9, 9, 1, 70.0, dir_);
    // A black screen throughout is one frame standing for the whole run.
    platform::expect_recording_of_every_frame(CUBE13H_PROGRAM, "abc", 30, 1, 1, 70.0, dir_);
}

TEST_F(Program, RecordingThatCannotBeWrittenKeepsTheOlderClip) {
    // The file system takes only 4 KiB of the clip: the write fails half way.
    const fs::path clip = dir_ / "clip.gif";
    std::ofstream(clip) << "older clip";
    RunResult result = run("--headless --frames 2000 --record '" + clip.string() + "'",
                           "trap '' XFSZ; ulimit -f 4;");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("cannot write " + clip.string()), std::string::npos) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    std::ifstream in(clip);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "older clip");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The clip of a run in a window (left by the cube13h_window_record test):
// every frame of the run, at two retraces a frame, ending on a wireframe.
TEST(WindowClip, HoldsEveryFrameOfTheRun) {
    const char* path = std::getenv("CUBE13H_WINDOW_CLIP");
    if (path == nullptr) GTEST_SKIP() << "run by the cube13h_window_record test";
    platform::GifClip clip;
    std::string error;
    ASSERT_TRUE(platform::read_gif(path, clip, error)) << error;
    EXPECT_TRUE(clip.loops);
    EXPECT_EQ(clip.palette, platform::widened_default_palette());
    EXPECT_EQ(clip.width, SCREEN_WIDTH);
    EXPECT_EQ(clip.height, SCREEN_HEIGHT);
    ASSERT_GE(clip.frames.size(), 10u);  // a second or more in the window
    long delays = 0;
    for (const auto& frame : clip.frames) {
        EXPECT_GE(frame.delay, 2);
        EXPECT_LE(frame.delay, 3);  // the cube turns every frame: nothing is merged
        delays += frame.delay;
    }
    EXPECT_LE(std::abs(delays - clip.frames.size() * 200.0 / 70.0), 1.0);
    std::set<uint8_t> colours(clip.frames.back().picture.begin(), clip.frames.back().picture.end());
    EXPECT_EQ(colours, (std::set<uint8_t>{0, 29}));
}

}  // namespace
}  // namespace cube13h
