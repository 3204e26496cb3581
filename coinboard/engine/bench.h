// The engine's own benchmark: a fixed set of positions, each searched by
// every algorithm, with the node counts that identify the search.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "coinboard/engine/board.h"

namespace coinboard {

inline constexpr std::array<char, 5> kAlgorithmLetters = {kMinimaxLetter, kAlphaBetaLetter, kScoutLetter,
                                                           kPvSearchLetter, kIterPvsLetter};

// Without a depth of its own, each algorithm searches deep enough for one
// search to last long enough to time: Minimax prunes nothing, the others
// cut most of the tree.
inline constexpr std::array<uint8_t, 5> kBenchDepths = {11, 19, 19, 19, 19};

// The positions: deals from fixed seeds, played 0 to 10 moves in by always
// taking the highest coin.
std::vector<Game> bench_positions();

struct BenchFigures {
    uint64_t nodes = 0;
    uint64_t branches = 0;
    uint64_t leaves = 0;
    double seconds = 0;
};

// Searches one position with one algorithm from the side to move on up to
// `threads` threads, as the computer's move would but without changing the
// letter or playing; with `reference`, by the plain searches of
// reference_search.h instead.
BenchFigures bench_search(const Game& position, char letter, uint8_t depth, bool reference = false,
                          unsigned threads = 1);

// Prints the per-algorithm figures and the totals; depth 0 takes each
// algorithm's kBenchDepths. With `reference`, each algorithm's plain
// search runs on the same positions too, its speed and the ratio are
// printed, and different counts are an error. Searches with
// `threads` threads. Returns the exit status.
int run_bench(uint8_t depth, bool reference, unsigned threads);

}  // namespace coinboard
