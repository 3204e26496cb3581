/*
 * Scores a move onto a square without making it: the best coin around it, less the running
 * difference and the square's own coin.
 */
#include "coinboard/evaluation.h"

namespace coinboard {

int16_t BEST_NEIGHBOUR(const Engine& e, int s) {
    int16_t m = 0;
    for (int d = 1; d <= 8; ++d) {
        int16_t v = COIN_VALUE[e.BOARD[s + DIRECTION[d]]];
        if (v > m) m = v;
    }
    return m;
}

int16_t LEAF_EVAL(Engine& e, int s) {
    COUNT(e.LEAVES);
    int16_t m = BEST_NEIGHBOUR(e, s);
    return static_cast<int16_t>(m - e.DIFF - COIN_VALUE[e.BOARD[s]]);
}

}  // namespace coinboard
