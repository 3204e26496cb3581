// A search that may take long, run while the console stays awake: after
// half a second line 22 says that the computer is thinking and for how
// long, and Esc typed meanwhile stops the search. Every other key typed
// meanwhile stays to be read afterwards.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "coinboard/engine/board.h"
#include "platform/terminal/console.h"

namespace coinboard {

// Runs search() on a worker thread (on a web page, on the page's own
// thread, which it lets take its turns) with control.stop set, and returns
// once it has ended; the caller touches nothing the search uses meanwhile.
// The line shown is lead, the time and the hint for Esc, and "Arrêt..." as
// soon as Esc is taken. With a time limit, control.stop is also set once
// that time has passed. True when Esc stopped it.
bool think(SearchControl& control, platform::Console& con, const std::string& lead, const std::string& esc_hint,
           const std::function<void()>& search, std::chrono::seconds limit = {});

// "12,3 s": a time in seconds, one decimal, as French writes it.
std::string seconds_text(double seconds);

}  // namespace coinboard
