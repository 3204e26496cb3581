// The computer's move: the chosen search for the side to move, its root
// value for the panel and the square it plays.
#pragma once

#include <cstdint>

#include "coinboard/engine/board.h"

namespace coinboard {

// Runs the search named by letter on the state's position from its
// marker and returns its value and best square; adds to the state's
// counters and sets its root_best. Expert ('X') searches to depth without
// a clock.
int16_t run_search(SearchState& state, char letter, uint8_t depth, int& best);

// What the game asks of a computer move: the side's algorithm and depth,
// the seconds it may take (0: no limit) and the threads to search on.
struct MoveRequest {
    char algorithm = kAlphaBetaLetter;
    uint8_t depth = 0;
    double seconds = 0;
    unsigned threads = 1;
};

// What it gives back: whether a search was made, the square to play (0 on
// a finished game), whether the root established it (otherwise it is the
// first move of GEN_MOVES), the figures, and the algorithm it searched
// with, which the side keeps.
struct MoveResult {
    bool searched = false;
    int square = 0;
    bool established = false;
    char algorithm = kAlphaBetaLetter;
    SearchFigures figures;
};

// The side to move's request: its algorithm, the depth and seconds given,
// the engine's threads.
MoveRequest request_for_side(const Engine& e, uint8_t depth, double seconds);

// The same with the side's own depth and time limit: the move its
// settings ask for.
MoveRequest side_request(const Engine& e);

// Searches the game's position for the side to move once, to the
// request's depth ("I" below depth 8 searching as "A", which the result's
// algorithm says); Expert keeps the request's seconds as its clock. The
// game is only read. When control.stop ends the search early, the square
// is the root's best established move, or the first move of GEN_MOVES
// when it had established none (LAST_EVAL 0 then). Expert's memory of
// positions is made in control when it has none.
MoveResult search_move(const Game& game, const MoveRequest& request, SearchControl& control);

// The move under a time limit: depths 1, 2, ... up to the request's, each
// a search_move of its own (IterPVS below depth 8 searching as AlphaBeta
// for that depth only), until control.stop ends one; the result is the
// deepest completed depth's, LAST_DEPTH saying which depth that was (a
// stopped depth 1's when none completed), with the algorithm of the
// request's depth. Whoever watches the clock sets control.stop.
MoveResult deepening_move(const Game& game, const MoveRequest& request, SearchControl& control);

// The move as the request says: without seconds, search_move; with them,
// Expert keeps its own clock and deepens only while the next depth is
// likely to end in time, and the five deepen (deepening_move) until
// whoever watches the clock sets control.stop (which stops Expert too).
MoveResult answer_move(const Game& game, const MoveRequest& request, SearchControl& control);

// The game takes the result: the figures, the side's algorithm for good,
// the square played; returns the new marker column and row. A result of
// no search changes only the side's algorithm.
void take_move(Engine& e, const MoveResult& result, int& col, int& row);

// search_move for the side to move with its algorithm and depth, then
// take_move. A finished game is left as it is.
void COMPUTER_MOVE(Engine& e, uint8_t depth, int& col, int& row);

// deepening_move for the side to move, then take_move.
void timed_move(Engine& e, uint8_t depth, int& col, int& row);

// The move in `seconds` (fractions too) for the side to move, then
// take_move: Expert's search_move on its own clock, the five's
// deepening_move.
void move_within(Engine& e, uint8_t depth, double seconds, int& col, int& row);

// COMPUTER_MOVE, or move_within the side's limit when it has one.
void move_for_side(Engine& e, int& col, int& row);

}  // namespace coinboard
