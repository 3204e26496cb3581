/*
 * Decides what a program sees of the retrace: from the given time when paced, from the previous
 * answer when not. Each public call first notes whether the last picture's blanking is over, then
 * runs its own step function to choose an answer, a nap or a sleep, and lets with_picture add the
 * picture. A sleep is completed through woke and a nap through napped, and both of these give an
 * answer at once.
 */
#include "platform/video/retrace.h"

namespace platform {
namespace {

// The vertical blanking of a VGA frame: 45 of its 449 lines in the 70 Hz modes.
constexpr double kBlankingShare = 45.0 / 449.0;

}  // namespace

// At 70 Hz the period is 14285714 ns and the blanking 1431753 ns. The indices return to -1, which
// no retrace has, so that retrace 0 counts as new. frames_shown_ is not reset and counts on across
// mode switches.
void Retrace::start(Time now, double refresh_hz, bool paced) {
    paced_ = paced;
    refresh_hz_ = refresh_hz > 0 ? refresh_hz : 70.0;
    period_ = Duration(static_cast<long long>(1e9 / refresh_hz_));
    blanking_ = Duration(static_cast<long long>(1e9 / refresh_hz_ * kBlankingShare));
    clock_start_ = now;
    scanned_index_ = -1;
    held_index_ = -1;
    closed_index_ = -1;
    last_bit_ = false;
    last_bit_index_ = -1;
    picture_due_ = false;
}

// At 70 Hz, 29 ms after the start falls in retrace 2, which began at 28.57 ms and is still in its
// blanking. At 31 ms the index is still 2 but the retrace is over, unless it is held open. A
// closed retrace reads as over in both cases.
Retrace::Beam Retrace::beam_at(Time now) const {
    long index = static_cast<long>((now - clock_start_) / period_);
    bool in = now - retrace_start(index) < blanking_ || (index == held_index_ && now < held_until_);
    return {index, in && index != closed_index_};
}

Retrace::Step Retrace::answer(bool bit, bool retrace_began) const {
    Step step;
    step.retrace_began = retrace_began;
    step.bit = bit;
    return step;
}

// A late wake must set held_index_ and held_until_ before this call, or picture_after_ would miss
// the extended blanking.
Retrace::Step Retrace::begin_retrace(long index) {
    scanned_index_ = index;
    ++frames_shown_;
    if (paced_) {
        picture_due_ = true;
        picture_after_ = retrace_start(index) + blanking_;
        if (index == held_index_ && held_until_ > picture_after_) picture_after_ = held_until_;
    }
    return answer(true, true);
}

Retrace::Step Retrace::with_picture(Step step, bool blanking_over) {
    // Sleeping to the next retrace, the display sleeps through the end of
    // this one's blanking, and the program draws nothing meanwhile.
    if (blanking_over || (picture_due_ && step.then == Step::Then::kSleepUntil)) {
        step.picture = true;
        // If this step began a retrace, begin_retrace has just set the flag for the new one. It
        // must stay set, as the picture taken here belongs to the retrace before.
        if (!step.retrace_began) picture_due_ = false;
    }
    return step;
}

bool Retrace::end_frame() {
    closed_index_ = scanned_index_;
    const bool due = picture_due_;
    picture_due_ = false;
    return due;
}

Retrace::Step Retrace::sleep_until_retrace(long index) const {
    Step step;
    step.then = Step::Then::kSleepUntil;
    step.until = retrace_start(index);
    return step;
}

Retrace::Step Retrace::unpaced_next() {
    last_bit_ = true;
    return begin_retrace(scanned_index_ + 1);
}

// At 70 Hz, a sleep meant to end at retrace 3 (42.86 ms) that wakes at 45 ms has missed the
// blanking, so retrace 3 is held open until about 46.43 ms. Waking at 58 ms lands inside retrace
// 4: number 3 is skipped and nothing is held.
Retrace::Step Retrace::woke_step(Time now) {
    Beam beam = beam_at(now);
    if (!beam.in_retrace) {
        held_index_ = beam.index;
        held_until_ = now + blanking_;
    }
    last_bit_ = true;
    last_bit_index_ = beam.index;
    return begin_retrace(beam.index);
}

Retrace::Step Retrace::read_step(Time now) {
    if (!paced_) {
        if (last_bit_) {
            last_bit_ = false;
            return answer(false);
        }
        return unpaced_next();
    }
    Beam beam = beam_at(now);
    if (!beam.in_retrace) {
        // A second look during the same stretch of the picture would only
        // spin: sleep until the retrace that ends it.
        if (!last_bit_ && last_bit_index_ == beam.index) return sleep_until_retrace(beam.index + 1);
        last_bit_ = false;
        last_bit_index_ = beam.index;
        return answer(false);
    }
    bool retrace_began = false;
    if (beam.index != scanned_index_) {
        begin_retrace(beam.index);
        retrace_began = true;
    } else if (last_bit_ && last_bit_index_ == beam.index) {
        // Polled again inside the same retrace, as a wait for its end does:
        // nap for a slice of the blanking time rather than spin.
        Step step;
        step.then = Step::Then::kNap;
        step.nap = blanking_ / 8;
        return step;
    }
    last_bit_ = true;
    last_bit_index_ = beam.index;
    return answer(true, retrace_began);
}

// Answers with whatever the time now shows instead of napping again, so one read costs at most one
// nap.
Retrace::Step Retrace::napped_step(Time now) {
    Beam beam = beam_at(now);
    bool retrace_began = false;
    if (beam.in_retrace && beam.index != scanned_index_) {
        begin_retrace(beam.index);
        retrace_began = true;
    }
    last_bit_ = beam.in_retrace;
    last_bit_index_ = beam.index;
    return answer(beam.in_retrace, retrace_began);
}

Retrace::Step Retrace::wait_step(Time now) {
    if (!paced_) return last_bit_ ? answer(true) : unpaced_next();
    Beam beam = beam_at(now);
    if (!beam.in_retrace) return sleep_until_retrace(beam.index + 1);
    bool retrace_began = false;
    if (beam.index != scanned_index_) {
        begin_retrace(beam.index);
        retrace_began = true;
    }
    last_bit_ = true;
    last_bit_index_ = beam.index;
    return answer(true, retrace_began);
}

Retrace::Step Retrace::wait_next_step(Time now) {
    if (!paced_) return unpaced_next();
    return sleep_until_retrace(beam_at(now).index + 1);
}

Retrace::Step Retrace::read(Time now) {
    // Must be asked before the step runs: a step that begins a retrace moves picture_after_ to the
    // new one's end. The calls below keep the same order.
    const bool over = blanking_over(now);
    return with_picture(read_step(now), over);
}

Retrace::Step Retrace::wait(Time now) {
    const bool over = blanking_over(now);
    return with_picture(wait_step(now), over);
}

Retrace::Step Retrace::wait_next(Time now) {
    const bool over = blanking_over(now);
    return with_picture(wait_next_step(now), over);
}

Retrace::Step Retrace::woke(Time now) {
    const bool over = blanking_over(now);
    return with_picture(woke_step(now), over);
}

Retrace::Step Retrace::napped(Time now) {
    const bool over = blanking_over(now);
    return with_picture(napped_step(now), over);
}

}  // namespace platform
