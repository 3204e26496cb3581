// The pages that cover the whole screen for a while: the help (F1), the
// list of the game's moves (F2) and the record of results (F4). The caller draws the game again after.
#pragma once

#include <string>
#include <vector>

#include "coinboard/engine/board.h"
#include "coinboard/results.h"
#include "platform/terminal/console.h"

namespace coinboard {

// The rules in a few lines and every key; any key returns.
void show_help(platform::Console& con);

// One line per move played: its number, the side, the square, the coin
// and both scores after it; for a finished game a last line with both
// totals and the winner.
std::vector<std::string> move_list_lines(const Engine& e);

// The list, a page at a time: the arrows, PgUp and PgDn scroll, Esc leaves.
void show_move_list(const Engine& e, platform::Console& con);

// "IterPVS 10 1 s", "Humain": a side's settings as the results page names
// them (a letter the screen has no name for stands as it is).
std::string setting_label(const SideSetting& s);

// One line per pair of settings: both settings, the games, side 1's wins,
// draws and losses and its average margin in francs.
std::vector<std::string> results_lines(const std::vector<PairSummary>& pairs);

// F4: the record of results in the folder dir (empty: none can be kept),
// scrolled like the move list; a damaged line or a record that cannot be
// read is said below the list, with the file's name.
void show_results(platform::Console& con, const std::string& dir);

}  // namespace coinboard
