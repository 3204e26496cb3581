// What the searches share: the score difference kept up to date by making
// and unmaking moves, the value of a finished position and of a last-level
// move, and the counters.
#pragma once

#include <cstdint>

#include "coinboard/board.h"

namespace coinboard {

// Every maximum in a search starts here, below any value a position can have.
inline constexpr int16_t MIN_VALUE = -32000;
inline constexpr int16_t MAX_VALUE = 32000;
inline constexpr int16_t WIN_BONUS = 16500;

// The counters are 32-bit and wrap, as they did on the original machine,
// instead of overflowing in a search that runs to the end of the game.
inline void COUNT(int32_t& counter, int32_t n = 1) {
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(n));
}

// The move onto s takes coin k: the side to move changes, so the difference
// is negated before the coin is counted. Unmaking does the same arithmetic.
inline void MAKE_MOVE(Engine& e, int s, uint8_t k) {
    e.BOARD[s] = EMPTY;
    e.DIFF = static_cast<int16_t>(-e.DIFF - COIN_VALUE[k]);
}

inline void UNMAKE_MOVE(Engine& e, int s, uint8_t k) {
    e.BOARD[s] = k;
    e.DIFF = static_cast<int16_t>(-e.DIFF - COIN_VALUE[k]);
}

// The value of a search position whose side to move has no move.
inline int16_t END_SCORE(const Engine& e) {
    if (e.DIFF > 0) return static_cast<int16_t>(e.DIFF + WIN_BONUS);
    if (e.DIFF < 0) return static_cast<int16_t>(e.DIFF - WIN_BONUS);
    return 0;
}

// The highest coin value among the eight cells around s; empty and border
// cells count 0. The values are compared as unsigned bytes (they all fit).
inline int16_t BEST_NEIGHBOUR(const Engine& e, int s) {
    const uint8_t* cell = e.BOARD.data() + s;
    uint8_t m = 0;
    for (int d = 1; d <= 8; ++d) {
        uint8_t v = static_cast<uint8_t>(COIN_VALUE[cell[DIRECTION[d]]]);
        m = v > m ? v : m;
    }
    return m;
}

// The value after the move onto s, seen from the side that moves next
// (the caller negates it), computed without making the move. LEAF_VALUE
// leaves the counting to the caller.
inline int16_t LEAF_VALUE(const Engine& e, int s) {
    int16_t m = BEST_NEIGHBOUR(e, s);
    return static_cast<int16_t>(m - e.DIFF - COIN_VALUE[e.BOARD[s]]);
}

inline int16_t LEAF_EVAL(Engine& e, int s) {
    COUNT(e.LEAVES);
    return LEAF_VALUE(e, s);
}

}  // namespace coinboard
