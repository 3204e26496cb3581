// The emulated VGA monitor in a window, or headless for tests and CI.
#include "platform/video/display.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/video/display_clock.h"
#include "platform/video/gif_recorder.h"
#include "platform/system/signals.h"
#include "platform/video/palette.h"
#include "platform/video/png.h"
#include "platform/system/runtime.h"
#include "platform/video/window.h"

namespace platform {

namespace {

// The display whose window the restore hook closes.
Display* active_display = nullptr;

// Falls back to a fixed word when glibc's name is null or empty, so the window title and the error
// lines always have one.
std::string program_name() {
    const char* name = program_invocation_short_name;
    return name && *name ? name : "program";
}

}  // namespace

Display::Display(ScreenOptions options) : options_(std::move(options)) {}

// The window goes before the video system it lives in is stopped. `opened_` is set only when
// `open` succeeded, so nothing is ended here that was not begun.
Display::~Display() {
    close_window();
    if (opened_) {
        end_end_requests();
        if (!options_.headless) Window::stop_video();
    }
}

// A failed recording stops the video again, and end requests begin last, so a false return leaves
// nothing to undo and `open` can be tried again.
bool Display::open(std::string& error) {
    if (opened_) return true;
    if (!options_.headless && !Window::start_video(error)) return false;
    if (!start_recording(error)) {
        if (!options_.headless) Window::stop_video();
        return false;
    }
    begin_end_requests();
    opened_ = true;
    return true;
}

bool Display::start_recording(std::string& error) {
    if (options_.record.empty()) return true;
    recorder_ = std::make_unique<GifRecorder>();
    if (recorder_->open(options_.record, error)) return true;
    recorder_.reset();
    return false;
}

void Display::record_frame() {
    if (!recorder_ || base_ == nullptr) return;
    const long long retrace = std::max<long long>(retrace_.retrace_index(), 0);
    // Frames recorded at retraces 3 and 5 give a length of 2. A second frame within the same
    // retrace keeps the earlier length, and the first frame (last is -1) has none to measure.
    if (last_frame_retrace_ >= 0 && retrace > last_frame_retrace_) frame_retraces_ = retrace - last_frame_retrace_;
    last_frame_retrace_ = retrace;
    recorder_->add_frame(base_, stride_, retrace);
}

display_clock::Time Display::clock_now() const { return options_.headless ? headless_now_ : display_clock::now(); }

void Display::sleep_until(display_clock::Time deadline) {
    if (!options_.headless) {
        display_clock::sleep_until(deadline);
    } else if (deadline > headless_now_) {
        headless_now_ = deadline;
    }
}

bool Display::set_graphics_mode(int width, int height, double refresh_hz, std::string& error) {
    const display_clock::Time now = clock_now();
    // The window comes before any change of state: when it cannot open, `graphics_` and the sizes
    // are as they were.
    if (!options_.headless && opened_ && !window_) {
        window_ = Window::open(program_name(), width, options_.scale, error);
        if (!window_) return false;
        active_display = this;
        add_restore_hook(&Display::restore_hook);
    }
    width_ = width;
    height_ = height;
    stride_ = width;
    graphics_ = true;
    retrace_.start(now, refresh_hz, window_ != nullptr || options_.headless);
    if (recorder_) recorder_->set_screen(width, height, default_palette(), retrace_.refresh_hz());
    // The mode switch blanks the screen.
    if (window_) window_->switch_mode(width, height);
    return true;
}

// Only the pointer is kept, so the image must stay valid for as long as frames are shown, recorded
// or captured from it.
void Display::set_scanout(const uint8_t* base, int stride) {
    base_ = base;
    stride_ = stride;
}

bool Display::set_text_mode() {
    if (!graphics_) return true;
    // Cleared first, so that a second call returns at once and writes no second capture.
    graphics_ = false;
    bool ok = true;
    if (!options_.capture.empty()) {
        std::string error;
        std::vector<uint8_t> blank;
        const uint8_t* image = base_;
        int stride = stride_;
        // With no scanout ever set, the capture is a picture of colour index 0 throughout, its
        // rows packed at `width_` bytes.
        if (image == nullptr) {
            blank.assign(static_cast<size_t>(width_) * height_, 0);
            image = blank.data();
            stride = width_;
        }
        if (!write_indexed_png(options_.capture, image, width_, height_, stride, default_palette(), error)) {
            std::fprintf(stderr, "%s: %s\n", program_name().c_str(), error.c_str());
            ok = false;
        }
    }
    if (recorder_) {
        // A program that left before its first keyboard test still gets
        // the picture it showed.
        if (recorder_->frames_added() == 0) record_frame();
        // The last frame stays on the screen as long as the one before did.
        const long long end = std::max<long long>(retrace_.retrace_index() + 1, last_frame_retrace_ + frame_retraces_);
        std::string error;
        if (!recorder_->finish(error, end)) {
            std::fprintf(stderr, "%s: %s\n", program_name().c_str(), error.c_str());
            ok = false;
        }
        recorder_.reset();
    }
    close_window();
    return ok;
}

void Display::take_picture() {
    if (window_) window_->scan_out(base_, stride_);
}

// Runs the retrace's steps until one is an answer: each sleep or nap ends by telling `retrace_`
// the new time, which yields the next step. The picture is taken before the sleep, so that
// `present` already shows it.
bool Display::carry_out(Retrace::Step step) {
    for (;;) {
        if (step.picture) take_picture();
        if (step.retrace_began && window_) window_->retrace_began();
        switch (step.then) {
            case Retrace::Step::Then::kAnswer:
                return step.bit;
            case Retrace::Step::Then::kSleepUntil:
                // The window is drawn while the program waits, not in its retrace time.
                if (window_) {
                    window_->present();
                    window_->pump_events();
                }
                sleep_until(step.until);
                // The clock is read afresh, since a real sleep can end later than the deadline
                // asked for.
                step = retrace_.woke(clock_now());
                break;
            case Retrace::Step::Then::kNap:
                sleep_until(clock_now() + step.nap);
                step = retrace_.napped(clock_now());
                break;
        }
    }
}

bool Display::in_retrace() { return carry_out(retrace_.read(clock_now())); }

void Display::wait_retrace() { carry_out(retrace_.wait(clock_now())); }

void Display::wait_next_retrace() { carry_out(retrace_.wait_next(clock_now())); }

bool Display::key_waiting() {
    ++key_tests_;
    if (graphics_) record_frame();
    if (retrace_.end_frame()) take_picture();
    // With `frames` at 3 the third test and all later ones report a key; 0 does so from the first,
    // and a negative value sets no limit.
    bool key = options_.frames >= 0 && key_tests_ >= options_.frames;
    if (window_) {
        // Events are pumped even when the frame limit has already given the answer.
        window_->pump_events();
        key = key || window_->key_waiting();
    }
    return key || end_requested();
}

// Does nothing without a window, so the destructor, `set_text_mode` and the restore hook can each
// call it, in any order.
void Display::close_window() {
    if (!window_) return;
    window_.reset();
    retrace_.stop_pacing();
    remove_restore_hook(&Display::restore_hook);
    if (active_display == this) active_display = nullptr;
}

// A static function has no display of its own, so it finds the one to close through
// `active_display`, which is null once that window has closed.
void Display::restore_hook() {
    if (active_display) active_display->close_window();
}

}  // namespace platform
