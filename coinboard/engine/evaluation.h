// What the searches share, on the game's own board: the score difference
// kept up to date by making and unmaking moves, the value of a finished
// position and of a last-level move. The searches run the same steps on
// their own representation (position.h).
#pragma once

#include <algorithm>
#include <cstdint>

#include "coinboard/engine/board.h"
#include "coinboard/engine/values.h"

namespace coinboard {

// The move onto s takes coin k: the side to move changes, so the difference
// is negated before the coin is counted. Unmaking does the same arithmetic.
// DIFF is read before the board is written: a store to a byte of the
// board may, for the compiler, change any member, and reading first lets it
// keep the difference in a register instead of reloading it.
inline void make_move(Engine& e, int s, uint8_t k) {
    const int16_t diff = e.DIFF;
    e.BOARD[s] = kEmpty;
    e.DIFF = static_cast<int16_t>(-diff - COIN_VALUE[k]);
}

inline void unmake_move(Engine& e, int s, uint8_t k) {
    const int16_t diff = e.DIFF;
    e.BOARD[s] = k;
    e.DIFF = static_cast<int16_t>(-diff - COIN_VALUE[k]);
}

// The value of a search position whose side to move has no move.
inline int16_t END_SCORE(const Engine& e) {
    if (e.DIFF > 0) return static_cast<int16_t>(e.DIFF + kWinBonus);
    if (e.DIFF < 0) return static_cast<int16_t>(e.DIFF - kWinBonus);
    return 0;
}

// The highest coin value among the eight cells around the playing square s
// (12 to 100); empty and border cells count 0.
inline int16_t best_neighbour(const Engine& e, int s) {
    int16_t m = 0;
    for (int d = 1; d <= 8; ++d) m = std::max(m, COIN_VALUE[e.BOARD[s + DIRECTION[d]]]);
    return m;
}

// The value after the move onto s, seen from the side that moves next
// (the caller negates it), computed without making the move. leaf_value
// leaves the counting to the caller, which also knows the coin code k on s
// from its move list.
inline int16_t leaf_value(const Engine& e, int s, uint8_t k) {
    int16_t m = best_neighbour(e, s);
    return static_cast<int16_t>(m - e.DIFF - COIN_VALUE[k]);
}

inline int16_t LEAF_EVAL(Engine& e, int s) {
    ++e.LEAVES;
    return leaf_value(e, s, e.BOARD[s]);
}

}  // namespace coinboard
