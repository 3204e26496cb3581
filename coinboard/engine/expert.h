// Expert, the strongest of the computer's searches, beside the five: depth
// after depth (each within an aspiration window around the last value),
// expert_search.h's principal variation search with the transposition
// table (transposition.h), and the rest of the game solved exactly once
// the coins the marker can still reach are few. With a time limit it
// plays in at most that time, deepening while the next depth is likely
// to end in time; without one it searches to the depth, as the five do.
// Its counts are its own: NODES the positions it visits, BRANCHES the
// moves it takes up (re-searches once more), LEAVES the last plies' moves.
#pragma once

#include <cstdint>

#include "coinboard/engine/board.h"

namespace coinboard {

struct ExpertOptions {
    double seconds = 0;      // the time for the move; 0: none
    bool iterate = true;     // depth after depth (false: the one depth only)
    bool aspiration = true;  // windows around the last depth's value
    bool reductions = true;  // late moves tested less deep first (the values differ then)
    // Solve exactly once the coins the marker can still reach are this
    // few or fewer (0: never); the search goes to the end of the game then.
    int solve_coins = 22;
    bool clear_table = false;           // forget the table's earlier searches first
    uint64_t key_mask = ~uint64_t{0};   // tests narrow it to force collisions
};

// The coins connected to the marker's square through squares with coins:
// the most moves the game can still last.
int reachable_coins(const Game& g);

// Searches the state's position for the side to move to depth (0: to the
// end of the game) on state.threads threads; adds to the counters, sets
// root_best and reached (the deepest depth completed; a solved position's
// is the number of reachable coins + 1) and returns the value. Stops at
// state.stop as the five do.
int16_t EXPERT(SearchState& state, uint8_t depth, const ExpertOptions& options, int& best);

}  // namespace coinboard
