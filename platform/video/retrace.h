// The emulated vertical retrace as a state machine: fed the time of each
// read of the retrace bit, each wait and each keystroke test, it says what
// the program sees and when the display sleeps. It never reads a clock or
// sleeps itself, so that a test can drive it with times of its own.
//
// Paced, retrace k begins at the start time plus k periods and lasts the
// blanking time, 45 of the 449 lines of a VGA frame. Two rules keep a
// program's frame loop honest:
// - a wait that slept through the start of a retrace and woke late still
//   sees that retrace begin, and it lasts one blanking time from waking;
// - a keystroke test ends the program's frame: the retrace in progress
//   reads as over from then on, so that a loop that tests the keyboard once
//   per frame draws one frame per retrace however fast the machine is.
// Unpaced (no window, and not headless), the bit alternates from read to
// read and every wait sees a new retrace at once. Headless, the display
// paces by a clock of its own that moves only when the display sleeps: a
// machine infinitely fast, that meets every retrace.
//
// A monitor shows, from the end of a retrace's blanking on, what the program
// drew during it. Paced, the picture of a retrace is therefore taken when
// the program is done with that retrace: at its keystroke test, before the
// display sleeps to the next retrace, or at its first read or wait after the
// blanking is over. A read inside the retrace takes none: a program that
// polls again before its second pass still draws in the same retrace.
#pragma once

#include <chrono>

namespace platform {

class Retrace {
public:
    using Time = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::nanoseconds;

    // What the display does for one read or wait. First, with `picture`, the
    // image as it stands is the picture of the retrace that began last, shown
    // until the next. Then, with `retrace_began`, a retrace has begun for the
    // program. Then, by `then`: the read returns `bit` (a wait returns); or
    // the display sleeps until `until` and reports the time it woke to
    // woke(); or it naps for `nap` and reports the time to napped().
    struct Step {
        enum class Then { kAnswer, kSleepUntil, kNap };
        bool picture = false;
        bool retrace_began = false;
        Then then = Then::kAnswer;
        bool bit = false;
        Time until{};
        Duration nap{0};
    };

    // The mode switch: a paced refresh of `refresh_hz` whose retrace 0
    // begins at `now`, or an unpaced one.
    void start(Time now, double refresh_hz, bool paced);
    // The window went away: from now on unpaced, the state kept.
    void stop_pacing() { paced_ = false; }

    // A read of the retrace bit. Paced, a second read during the same
    // stretch of picture sleeps until the next retrace begins and reads 1;
    // a repeated read inside one retrace naps for a slice of it.
    Step read(Time now);
    // Returns once in retrace; at once if already.
    Step wait(Time now);
    // Waits out a retrace in progress, then until the next one begins.
    Step wait_next(Time now);
    Step woke(Time now);
    Step napped(Time now);
    // The keystroke test: the program's frame is over. True when the image
    // as it stands is to be taken as the picture of the retrace now.
    bool end_frame();

    // The retraces at which the image was scanned out.
    long frames_shown() const { return frames_shown_; }
    // The number of the retrace that began last for the program, counted
    // from 0 at the mode switch (missed retraces count too, when paced).
    long retrace_index() const { return scanned_index_; }
    double refresh_hz() const { return refresh_hz_; }

private:
    // Where the emulated beam is: the retrace that began last and whether it
    // is still in progress for the program.
    struct Beam {
        long index;
        bool in_retrace;
    };
    Beam beam_at(Time now) const;
    Time retrace_start(long index) const { return clock_start_ + period_ * index; }
    Step answer(bool bit, bool retrace_began = false) const;
    Step begin_retrace(long index);
    Step sleep_until_retrace(long index) const;
    Step unpaced_next();
    // The reads and waits before the picture is considered.
    Step read_step(Time now);
    Step wait_step(Time now);
    Step wait_next_step(Time now);
    Step woke_step(Time now);
    Step napped_step(Time now);
    // Marks `step` to take the picture of the last retrace when its blanking
    // was over at the call or the step sleeps to the next retrace; the
    // picture is then no longer due.
    Step with_picture(Step step, bool blanking_over);
    bool blanking_over(Time now) const { return picture_due_ && now >= picture_after_; }

    bool paced_ = false;
    double refresh_hz_ = 70.0;
    Time clock_start_{};
    Duration period_{0}, blanking_{0};
    long frames_shown_ = 0;
    long scanned_index_ = -1;   // the retrace at which the image was last scanned out
    long held_index_ = -1;      // a retrace held open for a wait that woke late ...
    Time held_until_{};         // ... until this time
    long closed_index_ = -1;    // the retrace that a keystroke test ended early
    bool last_bit_ = false;     // the retrace bit as last read
    long last_bit_index_ = -1;  // the retrace index when it was last read
    bool picture_due_ = false;  // a retrace began whose picture is not yet taken ...
    Time picture_after_{};      // ... and its blanking ends here
};

}  // namespace platform
