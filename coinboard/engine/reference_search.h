// The searches written the plain way, step by step, on the game's own
// board, with a move list sorted by insertion: what the engine's searches
// must count and choose exactly alike, and the measure of their speed
// (`coinboard bench --reference`).
#pragma once

#include <cstdint>

#include "coinboard/engine/board.h"

namespace coinboard::reference {

// Each returns what its namesake of search.h returns for the position of
// the state's BOARD and DIFF with the marker on s, adds the same NODES,
// BRANCHES and LEAVES to the state, and leaves BOARD and DIFF as it found them; best, as
// there, is written only when the position has a move. Values are seen
// from the side to move. Written apart from the engine's own values:
// -32000 is below any value a position can have (every maximum starts
// there, and -32000, 32000 is the whole window), 16500 the bonus of a
// decided game. depth is a byte as in the engine: a child is searched to
// (depth - 1) & 255, so depth 0 goes on to 255, 254, ... and never reaches
// the last ply at 1 before the game ends (at most 80 moves): depth 0
// searches to the end.
int minimax(SearchState& state, int depth, int s, int& best);
int alpha_beta(SearchState& state, int alpha, int beta, int depth, int s, int& best);
int null_test(SearchState& state, int t, int depth, int s);
int scout(SearchState& state, int depth, int s, int& best);
int pv_search(SearchState& state, int alpha, int beta, int depth, int s, int& best);
// The depth-6 tree pass (tree_alpha_beta), then, when the root has moves,
// the full-depth pass over the tree (tree_pvs).
int iter_pvs(SearchState& state, int depth, int s, int& best);

}  // namespace coinboard::reference
