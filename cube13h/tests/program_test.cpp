// The program as a user runs it: headless with a capture, and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "cube13h/geometry.h"
#include "cube13h/raster.h"
#include "platform/video/display.h"
#include "platform/video/mode13h.h"
#include "platform/video/png_read.h"
#include "platform/video/tests/image_box.h"
#include "platform/video/tests/record_check.h"
#include "test_support/run_program.h"

namespace cube13h {
namespace {

namespace fs = std::filesystem;

using test_support::ProgramRun;

ProgramRun run(const std::string& arguments, const std::string& environment = "") {
    return test_support::run_program(environment + " '" CUBE13H_PROGRAM "' " + arguments + " 2>&1");
}

using platform::Box;
using platform::box_of;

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
        ProgramRun result = run("--headless --capture '" + path + "' " + arguments);
        status = result.status;
        platform::IndexedImage image;
        std::string error;
        EXPECT_TRUE(read_indexed_png(path, image, error)) << error << "\n" << result.output;
        EXPECT_EQ(result.output, "");
        return image;
    }
    fs::path dir_;
};

// The first frame shows the cube after two steps; the points are those of
// a cube of size 50. Every vertex is the first end of an edge, and a line
// lies in the box of its ends, so the wireframe's box is the points' box.
TEST_F(Program, FirstFrameJoinsTheListedPointsOfTwoSteps) {
    struct Case {
        const char* arguments;
        int points[8][2];
    };
    const Case cases[] = {
        {"--frames 1", {{211, 121}, {174, 139}, {117, 135}, {159, 120}, {203, 65}, {161, 69}, {105, 77}, {151, 73}}},
        {"--frames 1 50 x", {{203, 135}, {161, 131}, {105, 123}, {151, 127}, {211, 79}, {174, 61}, {117, 65}, {159, 80}}},
        // The loop always completes its first frame; any second word is form B.
        {"--frames=1 5E1 b c", {{203, 135}, {161, 131}, {105, 123}, {151, 127}, {211, 79}, {174, 61}, {117, 65}, {159, 80}}},
        {"--frames 1 -- 50", {{211, 121}, {174, 139}, {117, 135}, {159, 120}, {203, 65}, {161, 69}, {105, 77}, {151, 73}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        int status = -1;
        platform::IndexedImage image = capture(c.arguments, status);
        EXPECT_EQ(status, 0);
        ASSERT_EQ(image.pixels.size(), 64000u);
        Box expected;
        for (const auto& p : c.points) {
            EXPECT_EQ(image.at(p[0], p[1]), 29) << p[0] << "," << p[1];
            expected.add(p[0], p[1]);
        }
        EXPECT_EQ(box_of(image, 29), expected);
        std::set<uint8_t> colours(image.pixels.begin(), image.pixels.end());
        EXPECT_EQ(colours, (std::set<uint8_t>{0, 29}));
        ASSERT_EQ(image.palette.size(), 256u);
        EXPECT_EQ(image.palette[29], (std::array<uint8_t, 3>{203, 203, 203}));
        EXPECT_EQ(image.palette[0], (std::array<uint8_t, 3>{0, 0, 0}));
    }
}

// Later frames stay in the box that size 50 keeps in every
// orientation (also for smaller sizes and either sign); a bigger cube in the
// same orientation lies around a smaller one; the order of the arguments
// does not matter.
TEST_F(Program, LaterFramesStayInsideTheirBoundingBoxes) {
    const Box size_50_bound{98, 48, 222, 152};
    for (int frames : {2, 7, 40}) {
        SCOPED_TRACE(frames);
        int status = -1;
        const std::string count = "--frames " + std::to_string(frames) + " ";
        const platform::IndexedImage small = capture(count + "50", status);
        const Box small_box = box_of(small, 29);
        EXPECT_TRUE(size_50_bound.contains(small_box));
        for (const char* arguments : {"-40", "40 x", "0.5"}) {
            const platform::IndexedImage image = capture(count + arguments, status);
            EXPECT_TRUE(size_50_bound.contains(box_of(image, 29))) << arguments;
        }
        const platform::IndexedImage large = capture(count + "70", status);
        EXPECT_TRUE(box_of(large, 29).contains(small_box));
        EXPECT_FALSE(box_of(large, 29) == small_box);
        const platform::IndexedImage again = capture("70 --frames=" + std::to_string(frames), status);
        EXPECT_TRUE(again.pixels == large.pixels);
        for (const platform::IndexedImage* image : {&small, &large}) {
            const std::set<uint8_t> colours(image->pixels.begin(), image->pixels.end());
            EXPECT_EQ(colours, (std::set<uint8_t>{0, 29}));
        }
    }
}

// Drawing over the same points in colour 0 sets exactly the pixels that
// drawing them in colour 29 set: the erase pass leaves a black screen, for
// clipped cubes too.
TEST(ErasePass, LeavesABlackScreenInEveryOrientation) {
    platform::ScreenOptions options;
    options.headless = true;
    platform::Display display(options);
    std::string error;
    ASSERT_TRUE(display.open(error)) << error;
    platform::Mode13h vga(display);
    ASSERT_TRUE(vga.set_mode_13h(error)) << error;
    const uint8_t* screen = vga.framebuffer();
    for (double radius : {50.0, -70.0, 150.0, 1000.0}) {
        for (bool form_a : {true, false}) {
            Geometry g;
            g.FORM_A = form_a;
            BUILD_MATRIX(g);
            g.RADIUS = radius;
            BUILD_CUBE(g);
            for (int step = 0; step < 300; ++step) {
                TURN_CUBE(g);
                PROJECT_CUBE(g);
                DRAW_CUBE(vga, g, CUBE_COLOUR);
                ASSERT_TRUE(std::any_of(screen, screen + 64000, [](uint8_t p) { return p == 29; }));
                DRAW_CUBE(vga, g, ERASE_COLOUR);
                ASSERT_TRUE(std::all_of(screen, screen + 64000, [](uint8_t p) { return p == 0; }))
                    << radius << " " << form_a << " " << step;
            }
        }
    }
    vga.set_text_mode();
}

TEST_F(Program, BlackScreenForSizesThatAreNoNumberAndNothingOddForHugeOnes) {
    for (const char* size : {"abc", "50x", ".5", "5.", "-- --help"}) {  // after "--", even --help is a size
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
    ProgramRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage: cube13h"), std::string::npos);
    EXPECT_EQ(run("--frobnicate --help").output, help.output);  // answered before anything else
    ProgramRun version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("cube13h ") + PROGRAM_VERSION + "\n");

    struct Case {
        std::string arguments, environment, message;
        int status;
    };
    const Case cases[] = {
        // Arguments in messages show their control characters.
        {"--scale '\x1b[2J'", "", "not '\\x1b[2J' (see", 2},
        {"'--\x1b]0;PWNED\x07'", "", "unknown option --\\x1b]0;PWNED\\x07 (see", 2},
        {"--frames x", "", "--frames", 2},
        {"--scale 0", "", "--scale", 2},
        {"--frobnicate", "", "unknown option --frobnicate", 2},
        {"70", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--headless", 1},
        {"--frames 0", "", "--frames needs a whole number of frames from 1 to 1000000000000, not '0'", 2},
        {"--headless --frames 3 --frames 4294967297", "", "option --frames given twice", 2},
        {"--headless --frames 1 --capture=a.png --capture b.png", "", "option --capture given twice", 2},
        {"--headless --frames 1 --capture '" + (dir_ / "no" / "dir.png").string() + "'", "", "dir.png", 1},
        {"--headless --frames 1 --record '" + (dir_ / "no" / "dir.gif").string() + "'", "", "dir.gif", 1},
        {"--headless --record", "", "--record", 2},
        {"--headless --frames 5 --record '" + (dir_ / "same.img").string() + "' --capture '" +
             (dir_ / "same.img").string() + "'",
         "", "the same file", 2},
    };
    for (const Case& c : cases) {
        ProgramRun result = run(c.arguments, c.environment);
        EXPECT_EQ(result.status, c.status) << c.arguments << ": " << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << ": " << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
    EXPECT_FALSE(fs::exists(dir_ / "same.img")) << "nothing is written before the refusal";

    // A driver without a window that the user chose needs no display.
    const ProgramRun chosen = run("--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(chosen.status, 0) << chosen.output;
    EXPECT_EQ(chosen.output, "");
}

TEST_F(Program, AnOptionsValueIsTheNextArgumentWhateverItIs) {
    ProgramRun result = run("--headless --frames 1 --capture --help", "cd '" + dir_.string() + "' &&");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    platform::IndexedImage image;
    std::string error;
    EXPECT_TRUE(read_indexed_png((dir_ / "--help").string(), image, error)) << error;
    EXPECT_EQ(image.width, SCREEN_WIDTH);
}

// Headless as in a window, the cube turns every retrace, 70 frames a second;
// the clip keeps the frames that can stand 2 hundredths or more.
TEST_F(Program, RecordingHoldsTheFramesAtOneRetraceOf70HzEach) {
    platform::expect_recording_of_every_frame(CUBE13H_PROGRAM, "", 40, 1, 22, 18, 70.0, dir_);
    platform::expect_recording_of_every_frame(CUBE13H_PROGRAM, "70 x", 9, 1, 5, 4, 70.0, dir_);
    // A black screen throughout is one frame standing for the whole run.
    platform::expect_recording_of_every_frame(CUBE13H_PROGRAM, "abc", 30, 1, 1, 1, 70.0, dir_);
}

TEST_F(Program, RecordingThatCannotBeWrittenKeepsTheOlderClip) {
    // The file system takes only 4 KiB of the clip: the write fails half way.
    const fs::path clip = dir_ / "clip.gif";
    std::ofstream(clip) << "older clip";
    ProgramRun result = run("--headless --frames 2000 --record '" + clip.string() + "'",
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

// In a directory anyone may write that is not sticky, another user puts a
// file of his own under the clip's working name while it records: the run
// ends with status 1 and says so, the clip is not made of his file, and his
// file is not removed.
TEST_F(Program, RecordingWhoseWorkingFileAnotherReplacedIsRefused) {
    fs::permissions(dir_, fs::perms::all);
    const std::string as_other =
        ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups" : "";
    const std::string script =
        "cd '" + dir_.string() + "' && { '" CUBE13H_PROGRAM "' --headless --frames 1000000000 --record r.gif & } && "
        "for i in $(seq 200); do w=$(ls -A | grep '^\\.r\\.gif\\.record-'); [ -n \"$w\" ] && break; sleep 0.05; done && " +
        as_other + " sh -c 'rm \"$1\" && echo \"#declare EVIL = 666;\" > \"$1\"' swap \"$w\"; "
        "kill -TERM $!; wait $!";
    const ProgramRun result = test_support::run_program("{ " + script + "; } 2>&1");
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_EQ(result.output,
              "cube13h: cannot write r.gif: le fichier de travail a été remplacé ou retiré par un autre programme\n");
    EXPECT_FALSE(fs::exists(dir_ / "r.gif"));
    int planted = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        std::ifstream in(entry.path());
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "#declare EVIL = 666;") << entry.path();
        ++planted;
    }
    EXPECT_EQ(planted, 1);
}

// A capture over a file its owner may write but not read, which has an
// extended attribute of the user: the attribute cannot be read, so the file
// is not replaced, and the message says why.
TEST_F(Program, CaptureOverAnUnreadableFileWithAttributesSaysWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set the file up for another user (nobody)";
    fs::permissions(dir_, fs::perms::all);
    const std::string file = (dir_ / "c.png").string();
    const std::string setup = "echo old > '" + file + "' && chown nobody '" + file + "' && chmod 0220 '" + file +
                              "' && setfattr -n user.z -v kept '" + file + "'";
    if (test_support::run_program(setup + " 2>&1").status != 0) GTEST_SKIP() << "no user. attribute can be set here";
    const ProgramRun result =
        run("--headless --frames 1 --capture '" + file + "'", "setpriv --reuid=nobody --regid=nogroup --clear-groups");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "cube13h: cannot write " + file +
                                 ": attributs étendus illisibles sans permission de lecture : ils seraient perdus\n");
    EXPECT_EQ(test_support::run_program("cat '" + file + "'; getfattr --only-values -n user.z '" + file + "'").output,
              "old\nkept");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The clip of a run in a window (left by the cube13h_window_record test):
// the frames of the run, each lasting the retraces it was on the screen, so
// that the clip lasts as long as the run (a second and a half or more:
// window_test.sh waits that long before its key), ending on a wireframe.
TEST(WindowClip, LastsAsLongAsTheRun) {
    const char* path = std::getenv("CUBE13H_WINDOW_CLIP");
    if (path == nullptr) GTEST_SKIP() << "run by the cube13h_window_record test";
    platform::GifClip clip;
    std::string error;
    ASSERT_TRUE(platform::read_gif(path, clip, error)) << error;
    EXPECT_TRUE(clip.loops);
    EXPECT_EQ(clip.palette, platform::widened_default_palette());
    EXPECT_EQ(clip.width, SCREEN_WIDTH);
    EXPECT_EQ(clip.height, SCREEN_HEIGHT);
    ASSERT_GE(clip.frames.size(), 10u);
    long delays = 0;
    for (const auto& frame : clip.frames) {
        EXPECT_GE(frame.delay, 2);
        delays += frame.delay;
    }
    EXPECT_GE(delays, 140);
    std::set<uint8_t> colours(clip.frames.back().picture.begin(), clip.frames.back().picture.end());
    EXPECT_EQ(colours, (std::set<uint8_t>{0, 29}));
}

// Standard output on a full disk or closed: the run fails with one line on
// standard error.
TEST_F(Program, StandardOutputThatCannotBeWrittenFailsTheRun) {
    for (const char* arguments : {"--help", "--version"}) {
        for (const char* redirect : {">/dev/full", ">&-"}) {
            const ProgramRun r = test_support::run_program("'" CUBE13H_PROGRAM "' " + std::string(arguments) + " 2>&1 " + redirect);
            EXPECT_EQ(r.status, 1) << arguments << redirect;
            EXPECT_TRUE(r.output.starts_with("cube13h: cannot write standard output: ")) << arguments << redirect << r.output;
            EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        }
    }
}

}  // namespace
}  // namespace cube13h
