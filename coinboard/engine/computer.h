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
// root had established none (LAST_EVAL 0 then), and sets LAST_STOPPED. A
// finished game is left as it is.
void COMPUTER_MOVE(Engine& e, uint8_t depth, int& col, int& row);

// The move under a time limit: depths 1, 2, ... up to depth, each a whole
// COMPUTER_MOVE search of its own (IterPVS below depth 8 searching as
// AlphaBeta for that depth only), until e.stop ends one; then the deepest
// completed depth's move is played with its figures, LAST_DEPTH saying
// which depth that was (a stopped depth 1's move when none completed).
// Whoever watches the clock sets e.stop.
void timed_move(Engine& e, uint8_t depth, int& col, int& row);

// COMPUTER_MOVE, or timed_move when the side to move has a time limit.
void move_for_side(Engine& e, int& col, int& row);

}  // namespace coinboard
