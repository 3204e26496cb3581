// The display's clock on a web page: the program's own, which only its
// sleeps move. A sleep sets it to the deadline at once; only once it is a
// few milliseconds ahead of real time does the program give the page its
// turn (emscripten_sleep, a browser timer) until real time has caught up. A
// timer that fires late moves nothing: the lateness is absorbed by the next
// sleep, which is that much shorter. Since the program's own work takes no
// time on this clock, a frame's work falls in the retrace it began in even
// when the browser is slow or busy; a program that falls far behind (a
// hidden tab whose timers are held back) is let go of the time it missed
// rather than hurrying through it, and the page gets a turn now and then
// whatever the clock says.
#include <emscripten.h>

#include "platform/video/display_clock.h"

namespace platform::display_clock {
namespace {

using std::chrono::nanoseconds;

// The page gets its turn once the program is this far ahead of real time ...
constexpr nanoseconds kMostAhead = std::chrono::milliseconds(3);
// ... and at least this often.
constexpr nanoseconds kLongestWithoutTurn = std::chrono::milliseconds(50);
// Lateness beyond this is dropped instead of caught up.
constexpr nanoseconds kMostBehind = std::chrono::milliseconds(100);

nanoseconds real_now() { return nanoseconds(static_cast<long long>(emscripten_get_now() * 1e6)); }

struct ProgramClock {
    nanoseconds now = real_now();  // whole nanoseconds, so that a deadline is met exactly
    nanoseconds last_turn = now;
};
ProgramClock program;

}  // namespace

Time now() { return Time(program.now); }

void sleep_until(Time deadline) {
    if (deadline.time_since_epoch() > program.now) program.now = deadline.time_since_epoch();
    const nanoseconds real = real_now();
    const nanoseconds ahead = program.now - real;
    if (ahead > kMostAhead) {
        emscripten_sleep(static_cast<unsigned>(ahead.count() / 1'000'000));
        program.last_turn = real_now();
    } else if (real - program.last_turn > kLongestWithoutTurn) {
        emscripten_sleep(0);
        program.last_turn = real_now();
    }
    if (program.now < real - kMostBehind) program.now = real - kMostBehind;
}

void sleep_for(nanoseconds span) { sleep_until(now() + span); }

}  // namespace platform::display_clock

// How far the program's clock has run, in milliseconds, for the page's
// counters.
extern "C" EMSCRIPTEN_KEEPALIVE double display_clock_ms() {
    return std::chrono::duration<double, std::milli>(platform::display_clock::now().time_since_epoch()).count();
}
