// The display's clock on a web page. The program's clock is real time plus
// a lead: a sleep adds to the lead what it would have slept, so the program
// sees its deadline at once. Only once the lead exceeds a few milliseconds
// does the program give the page its turn (emscripten_sleep, a browser
// timer), for the lead's length. A timer that fires late does not move the
// program's clock past the deadline: the lateness is taken off the lead, and
// the next sleep is that much shorter. A program that falls far behind (a
// hidden tab whose timers are held back) is let go of the time it missed
// rather than hurrying through it.
#include <emscripten.h>

#include "platform/display_clock.h"

namespace platform::display_clock {
namespace {

using std::chrono::nanoseconds;

// The page gets its turn once the program is this far ahead of real time.
constexpr nanoseconds kMostAhead = std::chrono::milliseconds(3);
// Lateness beyond this is dropped instead of caught up.
constexpr nanoseconds kMostBehind = std::chrono::milliseconds(100);

// Whole nanoseconds, so that a deadline is met exactly.
nanoseconds lead{0};

nanoseconds real_now() { return nanoseconds(static_cast<long long>(emscripten_get_now() * 1e6)); }

}  // namespace

Time now() { return Time(real_now() + lead); }

void sleep_until(Time deadline) {
    const nanoseconds target = deadline.time_since_epoch();
    const nanoseconds program = real_now() + lead;
    const nanoseconds goal = target > program ? target : program;
    lead = goal - real_now();
    if (lead > kMostAhead) {
        emscripten_sleep(static_cast<unsigned>(lead.count() / 1'000'000));
        // Woken now, however late: the program's clock stands at the goal.
        lead = goal - real_now();
    }
    if (lead < -kMostBehind) lead = -kMostBehind;
}

void sleep_for(nanoseconds span) { sleep_until(now() + span); }

}  // namespace platform::display_clock

// How far the program's clock has run, in milliseconds, for the page's
// counters.
extern "C" EMSCRIPTEN_KEEPALIVE double display_clock_ms() {
    return std::chrono::duration<double, std::milli>(platform::display_clock::now().time_since_epoch()).count();
}
