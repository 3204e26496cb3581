// The computer's move: the chosen search for the side to move, its root
// value for the panel and the square it plays.
#pragma once

#include <cstdint>

#include "coinboard/engine/board.h"

namespace coinboard {

// Runs the search named by letter on the marker square and returns its
// value and best square; adds to the counters and sets root_best, and
// leaves the game alone. Expert ('X') searches to depth without a clock.
int16_t run_search(Engine& e, char letter, uint8_t depth, int& best);

// What the game asks of a computer move: the side's algorithm and depth,
// Expert's seconds (0: no clock of its own) and the threads to search on.
struct MoveRequest {
    char algorithm = kAlphaBetaLetter;
    uint8_t depth = 0;
    double seconds = 0;
    unsigned threads = 1;
};

// What it gives back: the square to play (0 on a finished game), whether
// the root established it (otherwise it is the first move of GEN_MOVES),
// the figures, and the algorithm it searched with, which the side keeps.
struct MoveResult {
    int square = 0;
    bool established = false;
    char algorithm = kAlphaBetaLetter;
    SearchFigures figures;
};

// Searches the position for the side to move as the request says ("I"
// below depth 8 searching as "A", which the result's algorithm says); the
// game and the players' settings are left as they are. When e.stop ends
// the search early, the square is root_best, or the first move of
// GEN_MOVES when the root had established none (LAST_EVAL 0 then).
MoveResult search_move(Engine& e, const MoveRequest& request);

// The game takes the result: the figures, the side's algorithm for good,
// the square played; returns the new marker column and row.
void take_move(Engine& e, const MoveResult& result, int& col, int& row);

// search_move for the side to move with its algorithm and depth, then
// take_move. A finished game is left as it is.
void COMPUTER_MOVE(Engine& e, uint8_t depth, int& col, int& row);

// The move under a time limit: depths 1, 2, ... up to depth, each a whole
// COMPUTER_MOVE search of its own (IterPVS below depth 8 searching as
// AlphaBeta for that depth only), until e.stop ends one; then the deepest
// completed depth's move is played with its figures, LAST_DEPTH saying
// which depth that was (a stopped depth 1's move when none completed).
// Each depth searches the position as it stands; only the move kept is
// taken. Whoever watches the clock sets e.stop.
void timed_move(Engine& e, uint8_t depth, int& col, int& row);

// The move in `seconds` (fractions too): Expert keeps its own clock and
// deepens only while the next depth is likely to end in time; the five
// run timed_move, and whoever watches the clock sets e.stop at the limit
// (which stops Expert as well).
void move_within(Engine& e, uint8_t depth, double seconds, int& col, int& row);

// COMPUTER_MOVE, or move_within the side's limit when it has one.
void move_for_side(Engine& e, int& col, int& row);

}  // namespace coinboard
