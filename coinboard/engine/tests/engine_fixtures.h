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
        GEN_MOVES(e.BOARD, e.MARKER, list);
        play_move(e, list.square[(pick + i) % list.count]);
    }
    return e;
}

// A position to search with every playing square empty except the given
// (index, code) cells, the marker on `marker`, and the difference set.
inline SearchState board_with(int marker, std::initializer_list<std::pair<int, uint8_t>> cells, int16_t diff = 0) {
    SearchState state;
    state.BOARD = BOARD_TEMPLATE;
    for (int i = 12; i <= 100; ++i)
        if (state.BOARD[i] != kBorder) state.BOARD[i] = kEmpty;
    for (auto [index, code] : cells) state.BOARD[index] = code;
    state.MARKER = marker;
    state.DIFF = diff;
    return state;
}

// The same board as a game, the marker on `marker`, side 0 to move with
// no scores.
inline Engine game_with(int marker, std::initializer_list<std::pair<int, uint8_t>> cells) {
    Engine e;
    e.BOARD = board_with(marker, cells).BOARD;
    set_marker(e, marker);
    return e;
}

inline void reset_counters(SearchState& state) {
    state.NODES = 0;
    state.BRANCHES = 0;
    state.LEAVES = 0;
}

}  // namespace coinboard::testing
