/*
 * Exercises Display through its public calls: the keystroke test, the retrace polls and waits, the
 * refusal to open a window, and the capture. The capture tests make a round trip: they draw
 * through Mode13h, switch to text mode, which writes the PNG, and read the file back with
 * read_indexed_png. Apart from the refusal test, they run headless and need no screen.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/video/display.h"
#include "platform/video/mode13h.h"
#include "platform/video/png_read.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

ScreenOptions headless(long frames = -1, std::string capture = "") {
    ScreenOptions options;
    options.headless = true;
    options.frames = frames;
    options.capture = std::move(capture);
    return options;
}

// With 3 frames, calls 1 and 2 see no key and call 3 does. With 0 the loop body never runs, so the
// first call must already report one, just as with 1. Without the option, a hundred calls see
// none.
TEST(DisplayHeadless, FramesOptionReportsAKeyFromTheNthCall) {
    for (long frames : {0L, 1L, 3L}) {
        Display display(headless(frames));
        std::string error;
        ASSERT_TRUE(display.open(error));
        for (long call = 1; call < frames; ++call) EXPECT_FALSE(display.key_waiting()) << frames;
        // The key stays waiting: the test removes nothing.
        EXPECT_TRUE(display.key_waiting()) << frames;
        EXPECT_TRUE(display.key_waiting()) << frames;
    }
    Display endless(headless());
    std::string error;
    ASSERT_TRUE(endless.open(error));
    for (int call = 0; call < 100; ++call) ASSERT_FALSE(endless.key_waiting());
}

// Headless, the display's clock moves only while it sleeps: a poll loop
// ends after a few reads, however long the retrace it waits out.
TEST(DisplayHeadless, RetracePollsEndAfterAFewReads) {
    Display display(headless());
    std::string error;
    ASSERT_TRUE(display.open(error));
    ASSERT_TRUE(display.set_graphics_mode(320, 200, 70.0, error)) << error;
    for (int frame = 0; frame < 3; ++frame) {
        int polls = 0;
        while (!display.in_retrace()) ASSERT_LT(++polls, 3);
        // A repeated read inside a retrace naps for an eighth of the blanking, so the retrace runs
        // out after about nine reads, well below the limit.
        polls = 0;
        while (display.in_retrace()) ASSERT_LT(++polls, 20);
        display.wait_retrace();
        display.wait_retrace();  // already in retrace: returns at once
        display.wait_next_retrace();
    }
    // Each round begins at least two new retraces, one in the first wait_retrace and one in
    // wait_next_retrace, which gives 6 over three rounds.
    EXPECT_GE(display.frames_shown(), 6);
}

TEST(DisplayHeadless, InterruptCountsAsAKeystroke) {
    Display display(headless());
    std::string error;
    ASSERT_TRUE(display.open(error));
    EXPECT_FALSE(display.key_waiting());
    // The default action of SIGINT would end the test process, so the display has to be open
    // before the signal is raised.
    std::raise(SIGINT);
    EXPECT_TRUE(display.key_waiting());
    EXPECT_TRUE(display.key_waiting());
}

TEST(DisplayHeadless, WindowWithoutDisplayIsRefusedPointingToHeadless) {
    // The values are copied into strings because unsetenv may invalidate what getenv returned. The
    // checks below are EXPECT, not ASSERT, so that a failure still reaches the lines that restore
    // the environment.
    std::string saved_x11 = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string saved_wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Display display{ScreenOptions{}};
    std::string error;
    EXPECT_FALSE(display.open(error));
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    if (!saved_x11.empty()) setenv("DISPLAY", saved_x11.c_str(), 1);
    if (!saved_wayland.empty()) setenv("WAYLAND_DISPLAY", saved_wayland.c_str(), 1);
}

class DisplayCapture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("display_capture_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Marks the first pixel, the last (offset 63999) and the middle one (32160), then compares the
// whole image, so a shifted row or a stray pixel fails as well.
TEST_F(DisplayCapture, TextModeWritesTheScreenAsItStood) {
    std::string path = (dir_ / "screen.png").string();
    Display display(headless(-1, path));
    std::string error;
    ASSERT_TRUE(display.open(error));
    Mode13h vga(display);
    ASSERT_TRUE(vga.set_mode_13h(error)) << error;
    vga.framebuffer()[0] = 29;
    vga.framebuffer()[320 * 199 + 319] = 15;
    vga.framebuffer()[320 * 100 + 160] = 4;
    ASSERT_TRUE(vga.set_text_mode());
    EXPECT_EQ(vga.framebuffer()[0], 0);  // the mode switch clears the screen

    IndexedImage image;
    ASSERT_TRUE(read_indexed_png(path, image, error)) << error;
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    std::vector<uint8_t> expected(320 * 200, 0);
    expected[0] = 29;
    expected[320 * 199 + 319] = 15;
    expected[320 * 100 + 160] = 4;
    EXPECT_EQ(image.pixels, expected);

    // Leaving text mode again writes nothing more.
    fs::remove(path);
    // The file was removed first, so a second write would show up as a new file.
    EXPECT_TRUE(display.set_text_mode());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(DisplayCapture, ModeSwitchClearsWhatWasThereBefore) {
    std::string path = (dir_ / "again.png").string();
    Display display(headless(-1, path));
    std::string error;
    ASSERT_TRUE(display.open(error));
    Mode13h vga(display);
    ASSERT_TRUE(vga.set_mode_13h(error)) << error;
    vga.framebuffer()[5] = 9;
    // Offset 5 is x 5, y 0. Setting the same mode again must clear the 9 drawn there, so the
    // capture holds 0.
    ASSERT_TRUE(vga.set_mode_13h(error)) << error;
    ASSERT_TRUE(vga.set_text_mode());
    IndexedImage image;
    ASSERT_TRUE(read_indexed_png(path, image, error)) << error;
    EXPECT_EQ(image.at(5, 0), 0);
}

// The missing directories come to light only on leaving graphics mode, so opening and setting the
// mode still succeed. set_text_mode returns just false, and the reason goes to standard error, so
// capturing has to start before that call.
TEST_F(DisplayCapture, UnwritableCaptureIsReportedAsAFailure) {
    Display display(headless(-1, (dir_ / "no" / "such" / "dir.png").string()));
    std::string error;
    ASSERT_TRUE(display.open(error));
    Mode13h vga(display);
    ASSERT_TRUE(vga.set_mode_13h(error)) << error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(vga.set_text_mode());
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("dir.png"), std::string::npos) << message;
}

}  // namespace
}  // namespace platform
