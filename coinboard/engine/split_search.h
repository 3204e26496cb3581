// The AlphaBeta family on several threads, with the value, the best square
// and every count of the sequential search.
//
// AlphaBeta, Scout, PVSearch and the second pass of IterPVS: every
// position 12 or more plies deep searches its first move itself, then
// hands its later moves out at once, each with the search and window the
// sequential search would give it if no later move changed them (the
// null-window test after the first move, for Scout, PVSearch and IterPVS).
// Those searches split again in the same way, wherever they run. The
// position then takes the results in the sequential order: a move whose
// window is still the one it was searched with keeps its result, counts
// included, a search being a function of position, window and depth; once
// the window changes, the later moves are handed out again with the new
// one and the results still out are discarded, as they are after a
// cut-off. Re-searches run in the position itself. Only the results taken
// count, except after a stop: the root then counts every node, branch and
// leaf its threads searched, the discarded results too. The threads take
// the handed-out moves first in the sequential order, and a thread
// waiting for a result searches the moves handed out below it meanwhile.
#pragma once

#include <cstdint>

#include "coinboard/engine/board.h"

namespace coinboard {

// As ALPHA_BETA, SCOUT, ITER_PVS and PV_SEARCH (SearchState&, ...) with up to
// `threads` threads; a search too small to be worth them runs
// sequentially. After a stop, the counts are all the threads searched, and
// root_best is the root's last improvement in the sequential order whose
// value was established (0 when none was).
// When `discarded` is given, the nodes searched whose results were thrown
// away are added to it.
int16_t parallel_alpha_beta(SearchState& state, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best,
                            unsigned threads, uint64_t* discarded = nullptr);
int16_t parallel_scout(SearchState& state, uint8_t depth, int square, int& best, unsigned threads,
                       uint64_t* discarded = nullptr);
// The tree pass of IterPVS runs on the calling thread.
int16_t parallel_iter_pvs(SearchState& state, uint8_t depth, int square, int& best, unsigned threads,
                          uint64_t* discarded = nullptr);
int16_t parallel_pv_search(SearchState& state, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best,
                           unsigned threads, uint64_t* discarded = nullptr);

}  // namespace coinboard
