// The engine's own benchmark: a fixed set of positions, each searched by
// every algorithm, with the node counts that identify the search.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "coinboard/board.h"

namespace coinboard {

inline constexpr std::array<char, 5> ALGORITHM_LETTERS = {'M', 'A', 'S', 'P', 'I'};
inline constexpr uint8_t BENCH_DEFAULT_DEPTH = 10;

// The positions: deals from fixed seeds, some played a few moves in by
// always taking the highest coin.
std::vector<Engine> BENCH_POSITIONS();

struct BenchFigures {
    int64_t nodes = 0;
    double seconds = 0;
};

// Searches one position with one algorithm from the side to move, as the
// computer's move would but without changing the letter or playing.
BenchFigures BENCH_SEARCH(Engine& position, char letter, uint8_t depth);

// Prints the per-algorithm figures and the totals; returns the exit status.
int RUN_BENCH(uint8_t depth);

}  // namespace coinboard
