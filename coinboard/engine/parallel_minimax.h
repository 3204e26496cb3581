// Minimax on several threads, with the value, the best square and every
// count of the sequential search: Minimax's steps (search_steps.h) walk the
// top plies once to hand out their subtrees, which the threads search with
// the sequential MINIMAX, and once more to put the values together in the
// sequential order.
#pragma once

#include <cstdint>

#include "coinboard/engine/board.h"

namespace coinboard {

// As MINIMAX(SearchState&, ...) with up to `threads` threads. A search too
// small to be worth the threads runs sequentially. After a stop, root_best
// is the best of the root's moves whose subtrees were all searched to the
// end (0 when none was).
int16_t parallel_minimax(SearchState& state, uint8_t depth, int square, int& best, unsigned threads);

}  // namespace coinboard
