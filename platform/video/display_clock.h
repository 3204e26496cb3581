// The clock that the emulated display paces its retraces by, and its sleep.
// On the desktop these are the steady clock and a real sleep. On a web page
// (display_clock_web.cpp) the program runs on the page's own thread, which
// must get its turn to show the picture: there the clock is the program's
// own, a sleep moves it to the deadline at once, and the page is given its
// turn only once the program has run a few milliseconds ahead of real time.
#pragma once

#include <chrono>

namespace platform::display_clock {

using Time = std::chrono::steady_clock::time_point;

Time now();
// Returns at `deadline` or later of this clock.
void sleep_until(Time deadline);
void sleep_for(std::chrono::nanoseconds span);

}  // namespace platform::display_clock
