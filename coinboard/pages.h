// The pages that cover the whole screen for a while: the help (F1) and the
// list of the game's moves (F2). The caller draws the game again after.
#pragma once

#include <string>
#include <vector>

#include "coinboard/engine/board.h"
#include "platform/console.h"

namespace coinboard {

// The rules in a few lines and every key; any key returns.
void show_help(platform::Console& con);

// One line per move played: its number, the side, the square, the coin
// and both scores after it; for a finished game a last line with both
// totals and the winner.
std::vector<std::string> move_list_lines(const Engine& e);

// The list, a page at a time: the arrows, PgUp and PgDn scroll, Esc leaves.
void show_move_list(const Engine& e, platform::Console& con);

}  // namespace coinboard
