// The searches on several threads, with the value, best square and counts
// of the sequential search whatever the number of threads.
//
// Minimax: the top plies are walked once to hand out their subtrees, which
// the threads search with the sequential MINIMAX; the values are then put
// together in the sequential order.
#pragma once

#include <cstdint>

#include "coinboard/board.h"

namespace coinboard {

// As MINIMAX(Engine&, ...) with up to `threads` threads. A search too
// small to be worth the threads runs sequentially. After a stop, ROOT_BEST
// is the best of the root's moves whose subtrees were all searched to the
// end (0 when none was).
int16_t PARALLEL_MINIMAX(Engine& e, uint8_t depth, int square, int& best, unsigned threads);

// AlphaBeta, Scout and PVSearch with the root window: along the leftmost
// line, where every position has that window, the first move is searched
// first (the same way, one ply down), then the later moves speculatively
// side by side, each with the best value known when the round starts, as
// the sequential search would if no move before it improves on it. The
// results are taken in order; a move that improves ends the round, and the
// moves after it are searched again in a new round with the new value.
// Only the results the sequential search would have are counted. After a
// stop, ROOT_BEST is the best root move taken so far. `wasted` (when
// given) receives the nodes searched and thrown away.
int16_t PARALLEL_ALPHA_BETA(Engine& e, uint8_t depth, int square, int& best, unsigned threads,
                            uint64_t* wasted = nullptr);
int16_t PARALLEL_SCOUT(Engine& e, uint8_t depth, int square, int& best, unsigned threads, uint64_t* wasted = nullptr);
int16_t PARALLEL_PV_SEARCH(Engine& e, uint8_t depth, int square, int& best, unsigned threads,
                           uint64_t* wasted = nullptr);

}  // namespace coinboard
