// The emulated VGA monitor: an indexed screen with the default 256-colour
// palette, shown in a window at the 4:3 shape of a VGA monitor, with the
// vertical retrace of the emulated refresh and the keyboard of the window.
//
// The display scans out, for every retrace that a program sees begin, the
// image described by set_scanout: `height` rows of `width` bytes, the first
// at `base`, each `stride` bytes after the one before. Mode 13h points it at
// its 320x200 framebuffer; the Mode X kit points it at the visible window of
// its page. The picture is taken as the program leaves the retrace, so that
// the window shows what the program drew in it (platform/video/retrace.h says when).
//
// It ties together the retrace (platform/video/retrace.h, the timing), the window
// (platform/video/window.h, everything of SDL), the end requests of
// SIGINT and SIGTERM (platform/system/signals.h), the capture (platform/video/png.h) and the recording
// (platform/video/gif_recorder.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/video/display_clock.h"
#include "platform/video/retrace.h"
#include "platform/video/screen_options.h"

namespace platform {

class GifRecorder;
class Window;

class Display {
public:
    explicit Display(ScreenOptions options);
    ~Display();  // closes the window if still open
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Checks that a window can be opened (always true when headless); the
    // message says how to run headless otherwise. With a recording asked
    // for, also creates its working file, or says why it cannot.
    bool open(std::string& error);

    // The mode switch into graphics: refresh rate of the emulated display and
    // the image size that the window shows at 4:3. Loads the default palette.
    // The window opens here, not before; false with the reason when it
    // cannot, and the display stays in text mode.
    bool set_graphics_mode(int width, int height, double refresh_hz, std::string& error);
    void set_scanout(const uint8_t* base, int stride);

    // The mode switch back to the text screen: writes the capture of the
    // image as it stood, if asked for, completes the recording and closes
    // the window. Safe to call more than once. Returns false, with a line on
    // standard error, when the capture or the recording could not be written.
    bool set_text_mode();

    // The retrace bit as the Input Status register shows it at this moment
    // (the timing is platform/video/retrace.h's). A poll loop costs no CPU.
    // Headless, the display's clock moves only while it sleeps, so a poll
    // loop takes no time, and a program's frames meet the retraces as on an
    // infinitely fast machine. Each retrace that a program sees begin scans
    // the image out.
    bool in_retrace();
    // Returns once the display is in vertical retrace; at once if it already
    // is. Sleeps rather than spins while waiting.
    void wait_retrace();
    // Waits out a retrace in progress, then returns when the next one begins.
    void wait_next_retrace();

    // The keystroke test: true when a keystroke is waiting; removes nothing.
    // Modifier keys alone are no keystroke; closing the window is one, and so
    // is an interrupt (Ctrl-C) of the process. Alt+Enter toggles full screen.
    // The test also ends the program's frame (see platform/video/retrace.h). The
    // image as it stands is the frame that a recording takes, on the screen
    // from the retrace in progress until the next frame's.
    bool key_waiting();

    const ScreenOptions& options() const { return options_; }
    // The retraces at which the image was scanned out (seen by the program).
    long frames_shown() const { return retrace_.frames_shown(); }

private:
    // Does what the retrace asks for a read or a wait; returns the bit read.
    bool carry_out(Retrace::Step step);
    // The clock that the retrace is paced by: the machine's (platform/
    // display_clock.h), or headless one that only sleeping moves.
    display_clock::Time clock_now() const;
    void sleep_until(display_clock::Time deadline);
    // The image as it stands becomes the window's picture.
    void take_picture();
    void close_window();
    static void restore_hook();
    bool start_recording(std::string& error);
    void record_frame();

    ScreenOptions options_;
    Retrace retrace_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GifRecorder> recorder_;
    int width_ = 0, height_ = 0, stride_ = 0;
    const uint8_t* base_ = nullptr;
    int64_t key_tests_ = 0;
    display_clock::Time headless_now_{};
    long long last_frame_retrace_ = -1, frame_retraces_ = 1;  // where the last recorded frame began, and its length
    bool graphics_ = false;
    bool opened_ = false;
};

}  // namespace platform
