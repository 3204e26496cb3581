// Positions for the engine tests: seeded deals played a few moves in, and
// boards laid out cell by cell.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "coinboard/engine/board.h"

namespace coinboard::testing {

// A deal from seed, played `moves` moves in by a fixed rule (the move at
// `pick` modulo the number of moves), stopping early if the game ends.
inline Engine dealt(uint64_t seed, int moves = 0, int pick = 0) {
    Engine e;
    set_defaults(e);
    e.random.seed(seed);
    NEW_GAME(e);
    for (int i = 0; i < moves && !GAME_OVER(e); ++i) {
        MoveList list;
        GEN_MOVES(e, e.MARKER, list);
        play_move(e, list.square[(pick + i) % list.count]);
    }
    return e;
}

// A board with every playing square empty except the given (index, code)
// cells, the marker on `marker`, and the difference set.
inline Engine board_with(int marker, std::initializer_list<std::pair<int, uint8_t>> cells, int16_t diff = 0) {
    Engine e;
    e.BOARD = BOARD_TEMPLATE;
    for (int i = 12; i <= 100; ++i)
        if (e.BOARD[i] != kBorder) e.BOARD[i] = kEmpty;
    for (auto [index, code] : cells) e.BOARD[index] = code;
    set_marker(e, marker);
    e.DIFF = diff;
    return e;
}

inline void reset_counters(Engine& e) {
    e.NODES = 0;
    e.BRANCHES = 0;
    e.LEAVES = 0;
}

// The difference as the computer's move sets it before a search.
inline void set_diff(Engine& e) { e.DIFF = static_cast<int16_t>(e.SCORE[e.SIDE] - e.SCORE[kOtherSide[e.SIDE]]); }

}  // namespace coinboard::testing
