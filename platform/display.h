// The emulated VGA monitor: an indexed screen with the default 256-colour
// palette, shown in a window at the 4:3 shape of a VGA monitor, with the
// vertical retrace of the emulated refresh and the keyboard of the window.
//
// The display scans out, at the start of every retrace that a program waits
// for, the image described by set_scanout: `height` rows of `width` bytes,
// the first at `base`, each `stride` bytes after the one before. Mode 13h
// points it at its 320x200 framebuffer; the Mode X kit points it at the
// visible window of its page.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Options of ours that every graphics program takes, before its own arguments.
struct ScreenOptions {
    bool headless = false;  // no window and no pacing: retrace waits return at once
    long frames = -1;       // with N >= 0, the keystroke test reports a key from its N-th call on
                            // (the first when N is 0): a loop that tests after each frame runs N frames
    std::string capture;    // PNG written when the program leaves graphics mode
    std::string record;     // animated GIF of every frame, complete when the program leaves graphics mode
    int scale = 3;          // window size in multiples of the 320-pixel width
};

// Takes --headless, --frames N, --capture FILE, --record FILE and --scale K
// (also in the --name=value form) out of args (the arguments after the program's name),
// leaving the program's own arguments in order. A lone "--" ends our options
// and is taken out too; --help and --version stay for the program to answer.
// Returns false with a message for a malformed option of ours or an unknown one.
bool take_screen_options(std::vector<std::string>& args, ScreenOptions& options, std::string& error);

// One palette entry in the VGA's 6-bit DAC levels (0 to 63).
struct Rgb6 {
    uint8_t r, g, b;
};
using Palette = std::array<Rgb6, 256>;

// The palette that the BIOS loads with mode 13h: the 16 text colours, the
// grey ramp at 16 to 31, the hue ramps at 32 to 247, black at 248 to 255.
const Palette& default_palette();

// Writes an 8-bit indexed PNG with the palette (6-bit levels widened to 8).
bool write_indexed_png(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                       const Palette& palette, std::string& error);

class GifRecorder;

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
    // The window opens here, not before.
    void set_graphics_mode(int width, int height, double refresh_hz);
    void set_scanout(const uint8_t* base, int stride);

    // The mode switch back to the text screen: writes the capture of the
    // image as it stood, if asked for, completes the recording and closes
    // the window. Safe to call more than once. Returns false, with a line on
    // standard error, when the capture or the recording could not be written.
    bool set_text_mode();

    // The retrace bit as the Input Status register shows it at this moment.
    // A poll loop costs no CPU: a second read during the same stretch of
    // picture sleeps until the next retrace begins and reads 1; repeated
    // reads inside one retrace nap for a slice of it. Headless, the bit
    // alternates from read to read, so every poll loop ends at once.
    // Each retrace that a program sees begin scans the image out.
    bool in_retrace();
    // Returns once the display is in vertical retrace; at once if it already
    // is. Sleeps rather than spins while waiting.
    void wait_retrace();
    // Waits out a retrace in progress, then returns when the next one begins.
    void wait_next_retrace();

    // The keystroke test: true when a keystroke is waiting; removes nothing.
    // Modifier keys alone are no keystroke; closing the window is one, and so
    // is an interrupt (Ctrl-C) of the process. Alt+Enter toggles full screen.
    // The test also ends the program's frame: the retrace in progress reads
    // as over from then on, so that a loop testing the keyboard once per
    // frame draws one frame per retrace however fast the machine is. The
    // image as it stands is the frame that a recording takes.
    bool key_waiting();

    const ScreenOptions& options() const { return options_; }
    // The retraces at which the image was scanned out (seen by the program).
    long frames_shown() const { return frames_shown_; }

private:
    struct Window;
    // Where the emulated beam is: the retrace that began last and whether it
    // is still in progress.
    struct Beam {
        long index;
        bool in_retrace;
    };
    Beam beam_at(std::chrono::steady_clock::time_point now) const;
    std::chrono::steady_clock::time_point retrace_start(long index) const;
    void begin_retrace(long index);
    void sleep_until_retrace(long index);
    void present();
    void pump_events();
    void close_window();
    static void restore_hook();
    bool start_recording(std::string& error);
    void record_frame();

    ScreenOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GifRecorder> recorder_;
    int width_ = 0, height_ = 0, stride_ = 0;
    double refresh_hz_ = 70.0;
    const uint8_t* base_ = nullptr;
    long key_tests_ = 0;
    long frames_shown_ = 0;
    bool graphics_ = false;
    bool opened_ = false;

    // The emulated retrace clock: retrace k begins at clock_start_ + k periods
    // and lasts the blanking time. A wait that slept through the start of a
    // retrace and woke late still sees it, for one blanking time from waking.
    std::chrono::steady_clock::time_point clock_start_;
    std::chrono::nanoseconds period_{0}, blanking_{0};
    long scanned_index_ = -1;    // the retrace at which the image was last scanned out
    long held_index_ = -1;
    long closed_index_ = -1;     // the retrace that a keystroke test ended early
    std::chrono::steady_clock::time_point held_until_;
    bool last_bit_ = false;      // the retrace bit as last read
    long last_bit_index_ = -1;   // the retrace index when it was last read
};

}  // namespace platform
