// The retrace driven with times of the test's own: no clock is read and
// nothing sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/video/retrace.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Then = Retrace::Step::Then;

constexpr std::chrono::nanoseconds kPeriod{14'285'714};   // 70 Hz
constexpr std::chrono::nanoseconds kBlanking{1'431'753};  // 45 of 449 lines

// A display that does what the retrace asks: a sleep ends `late` after its
// time, a nap takes its length, and a step of the program costs `work`. The
// program's screen is one wireframe, drawn or erased; each picture taken
// records which.
struct FakeDisplay {
    Retrace retrace;
    Retrace::Time now{};
    std::chrono::nanoseconds late{0}, work{10us};
    long scans = 0;
    bool drawn = false;
    std::vector<bool> pictures;

    bool carry_out(Retrace::Step step) {
        for (;;) {
            if (step.picture) pictures.push_back(drawn);
            if (step.retrace_began) ++scans;
            if (step.then == Then::kAnswer) {
                now += work;
                return step.bit;
            }
            if (step.then == Then::kSleepUntil) {
                EXPECT_GE(step.until, now);
                now = step.until + late;
                step = retrace.woke(now);
            } else {
                now += step.nap;
                step = retrace.napped(now);
            }
        }
    }
    bool read() { return carry_out(retrace.read(now)); }
    void wait_next() { carry_out(retrace.wait_next(now)); }
    void end_frame() {
        if (retrace.end_frame()) pictures.push_back(drawn);
    }
};

Retrace::Time at(std::chrono::nanoseconds t) { return Retrace::Time{} + t; }

TEST(Retrace, PollLoopSleepsToTheNextRetraceAndTheKeyTestEndsTheFrame) {
    Retrace r;
    r.start(at(0ns), 70.0, true);
    Retrace::Step step = r.read(at(0ns));  // retrace 0 begins at the mode switch
    EXPECT_TRUE(step.retrace_began);
    EXPECT_EQ(step.then, Then::kAnswer);
    EXPECT_TRUE(step.bit);

    // Read again inside the same retrace: a nap, not a second scan.
    step = r.read(at(100us));
    EXPECT_EQ(step.then, Then::kNap);
    EXPECT_EQ(step.nap, kBlanking / 8);
    step = r.napped(at(300us));
    EXPECT_FALSE(step.retrace_began);
    EXPECT_TRUE(step.bit);

    // The keystroke test ends the frame: the rest of retrace 0 reads 0.
    r.end_frame();
    step = r.read(at(400us));
    EXPECT_EQ(step.then, Then::kAnswer);
    EXPECT_FALSE(step.bit);
    // A second 0 in the same stretch sleeps until retrace 1 begins.
    step = r.read(at(500us));
    ASSERT_EQ(step.then, Then::kSleepUntil);
    EXPECT_EQ(step.until, at(kPeriod));
    step = r.woke(at(kPeriod + 50us));
    EXPECT_TRUE(step.retrace_began);
    EXPECT_TRUE(step.bit);
    EXPECT_EQ(r.frames_shown(), 2);

    // Past the blanking the bit reads 0 again.
    step = r.read(at(kPeriod + kBlanking + 1us));
    EXPECT_FALSE(step.bit);
}

TEST(Retrace, AWaitThatWokeLateStillSeesItsRetraceForOneBlankingTime) {
    Retrace r;
    r.start(at(0ns), 70.0, true);
    Retrace::Step step = r.wait(at(5ms));  // in the picture: sleep
    ASSERT_EQ(step.then, Then::kSleepUntil);
    EXPECT_EQ(step.until, at(kPeriod));
    const auto woke = kPeriod + 3 * kBlanking;  // long past the blanking of retrace 1
    step = r.woke(at(woke));
    EXPECT_TRUE(step.retrace_began);
    EXPECT_TRUE(step.bit);
    // Held open from waking: a wait returns at once, a poll sees 1.
    step = r.wait(at(woke + kBlanking / 2));
    EXPECT_EQ(step.then, Then::kAnswer);
    EXPECT_FALSE(step.retrace_began);
    step = r.read(at(woke + kBlanking / 2));
    EXPECT_EQ(step.then, Then::kNap);
    step = r.napped(at(woke + kBlanking - 1us));
    EXPECT_TRUE(step.bit);
    // ... and no longer.
    EXPECT_FALSE(r.read(at(woke + kBlanking + 1us)).bit);

    // Woken a whole period late, the wait takes the retrace it woke in.
    step = r.wait_next(at(woke + kBlanking + 2us));
    ASSERT_EQ(step.then, Then::kSleepUntil);
    EXPECT_EQ(step.until, at(2 * kPeriod));
    step = r.woke(at(3 * kPeriod + 10us));
    EXPECT_TRUE(step.retrace_began);
    EXPECT_EQ(r.frames_shown(), 2);  // retraces 1 and 3
}

TEST(Retrace, UnpacedTheBitAlternatesAndEveryWaitSeesANewRetrace) {
    Retrace r;
    r.start(at(0ns), 70.0, false);
    const bool bits[] = {true, false, true, false};
    for (bool bit : bits) {
        Retrace::Step step = r.read(at(0ns));
        EXPECT_EQ(step.then, Then::kAnswer);
        EXPECT_EQ(step.bit, bit);
        EXPECT_EQ(step.retrace_began, bit);
    }
    EXPECT_TRUE(r.wait(at(0ns)).retrace_began);    // the bit read 0 last: a new retrace
    EXPECT_FALSE(r.wait(at(0ns)).retrace_began);   // already in it
    EXPECT_TRUE(r.wait_next(at(0ns)).retrace_began);
    EXPECT_EQ(r.frames_shown(), 4);
}

// The frame loops of the two cube programs on a fast machine, however late
// the sleeps end: cube13h polls for the retrace before each of its two passes
// and both fall in one retrace, which its keystroke test then ends; cubex
// waits for the next retrace before each pass, two retraces a frame.
TEST(Retrace, FrameLoopsArePacedByTheRetraceAtAnySpeed) {
    for (auto late : {0ns, 200'000ns, 3'000'000ns}) {
        SCOPED_TRACE(late.count());
        FakeDisplay poller;
        poller.late = late;
        poller.retrace.start(poller.now, 70.0, true);
        FakeDisplay syncer;
        syncer.late = late;
        syncer.retrace.start(syncer.now, 60.0, true);
        constexpr int kFrames = 100;
        for (int frame = 0; frame < kFrames; ++frame) {
            for (int pass = 0; pass < 2; ++pass) {
                int polls = 0;
                while (!poller.read()) ASSERT_LT(++polls, 4);
                syncer.wait_next();
            }
            poller.retrace.end_frame();
            syncer.retrace.end_frame();
        }
        EXPECT_EQ(poller.scans, kFrames);
        EXPECT_EQ(poller.retrace.frames_shown(), kFrames);
        EXPECT_GE(poller.now - Retrace::Time{}, (kFrames - 1) * kPeriod);
        EXPECT_LT(poller.now - Retrace::Time{}, (kFrames - 1) * kPeriod + late + 1ms);
        EXPECT_EQ(syncer.scans, 2 * kFrames);
        const std::chrono::nanoseconds period60{16'666'666};
        EXPECT_GE(syncer.now - Retrace::Time{}, 2 * kFrames * period60);
        EXPECT_LT(syncer.now - Retrace::Time{}, 2 * kFrames * period60 + late + 1ms);
    }
}

// A monitor shows after a retrace what the program drew during it. cubex
// erases in one retrace and draws in the next, so its pictures alternate;
// cube13h erases and draws in one retrace, so every picture holds the
// wireframe, unless the machine is so slow that the blanking is over before
// it polls again: then the erase goes out on its own, as on a monitor.
TEST(Retrace, EachPictureHoldsWhatTheProgramDrewInItsRetrace) {
    struct Case {
        const char* name;
        bool polls;  // cube13h's poll for the retrace, or cubex's wait for the next
        std::chrono::nanoseconds work, late;
        std::vector<bool> per_frame;
    };
    const Case cases[] = {
        {"cubex", false, 10us, 0ns, {false, true}},
        {"cubex, late wakes", false, 10us, 3ms, {false, true}},
        {"cube13h", true, 10us, 0ns, {true}},
        {"cube13h, late wakes", true, 10us, 3ms, {true}},
        {"cube13h, slow machine", true, kBlanking + 100us, 0ns, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDisplay d;
        d.work = c.work;
        d.late = c.late;
        d.retrace.start(d.now, 60.0, true);
        auto wait = [&] {
            if (!c.polls) return d.wait_next();
            while (!d.read()) {
            }
        };
        constexpr int kFrames = 20;
        std::vector<bool> expected;
        for (int frame = 0; frame < kFrames; ++frame) {
            wait();
            d.drawn = false;
            wait();
            d.drawn = true;
            d.end_frame();
            expected.insert(expected.end(), c.per_frame.begin(), c.per_frame.end());
        }
        EXPECT_EQ(d.pictures, expected);
        EXPECT_EQ(static_cast<long>(d.pictures.size()), d.retrace.frames_shown());  // one per retrace
    }
}

}  // namespace
}  // namespace platform
