// The computer's move: the chosen search for the side to move, its root
// value for the panel and the square it plays.
#pragma once

#include <cstdint>

#include "coinboard/engine/board.h"

namespace coinboard {

// Runs the search named by letter on the marker square and returns its
// value and best square; adds to the counters and sets root_best, and
// leaves the game alone.
int16_t run_search(Engine& e, char letter, uint8_t depth, int& best);

// Resets the counters, searches for the side to move with its algorithm
// ("I" below depth 8 becomes "A" for good), sets LAST_EVAL, plays the square
// found and returns the new marker column and row. When e.stop ends the
// search early, it plays root_best, or the first move of GEN_MOVES when the
// root had established none (LAST_EVAL 0 then). A finished game is left as
// it is.
void COMPUTER_MOVE(Engine& e, uint8_t depth, int& col, int& row);

}  // namespace coinboard
