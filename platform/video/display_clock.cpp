/*
 * Paces by the steady clock, so that a change to the system's time of day moves no deadline.
 */
#include "platform/video/display_clock.h"

#include <thread>

namespace platform::display_clock {

Time now() { return std::chrono::steady_clock::now(); }

void sleep_until(Time deadline) { std::this_thread::sleep_until(deadline); }

void sleep_for(std::chrono::nanoseconds span) { std::this_thread::sleep_for(span); }

}  // namespace platform::display_clock
