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

// Runs search(e) on a worker thread (on a web page, on the page's own
// thread, which it lets take its turns) with e.stop set, and returns once it
// has ended; nothing else touches e meanwhile. The line shown is lead, the
// time and the hint for Esc, and "Arrêt..." as soon as Esc is taken. With a
// time limit, e.stop is also set once that time has passed. True when Esc
// stopped it.
bool think(Engine& e, platform::Console& con, const std::string& lead, const std::string& esc_hint,
           const std::function<void(Engine&)>& search, std::chrono::seconds limit = {});

// "12,3 s": a time in seconds, one decimal, as French writes it.
std::string seconds_text(double seconds);

}  // namespace coinboard
