/*
 * Times each search algorithm on the same repeatable positions and prints one line per algorithm,
 * then the totals. RUN_BENCH deals the positions once and hands the same Engine objects to
 * BENCH_SEARCH for every letter; this works because a measurement plays no move and clears the
 * counters before it starts. Node counts and seconds are summed before dividing, so a rate is
 * total nodes over total time, not a mean of the single rates.
 */
#include "coinboard/bench.h"

#include <chrono>
#include <cstdio>

#include "coinboard/computer.h"

namespace coinboard {

std::vector<Engine> BENCH_POSITIONS() {
    struct Start {
        uint64_t seed;
        int moves;
    };
    static constexpr Start STARTS[] = {{1, 0}, {2, 2}, {3, 4}, {4, 6}, {5, 8}, {6, 10}};
    std::vector<Engine> positions;
    for (const Start& start : STARTS) {
        Engine e;
        e.RANDOM.seed(start.seed);
        NEW_GAME(e);
        // GAME_OVER has to be tested before each move: with no coin next to the marker the list
        // comes back empty and square[0] holds no move.
        for (int i = 0; i < start.moves && !GAME_OVER(e); ++i) {
            MoveList moves;
            GEN_MOVES(e, e.MARKER, moves);
            PLAY_MOVE(e, moves.square[0]);
        }
        positions.push_back(e);
    }
    return positions;
}

BenchFigures BENCH_SEARCH(Engine& e, char letter, uint8_t depth) {
    e.NODES = 0;
    e.BRANCHES = 0;
    e.LEAVES = 0;
    // The difference is taken from the side to move: with scores 30 and 45 and side 1 to move,
    // DIFF is 15.
    e.DIFF = static_cast<int16_t>(e.SCORE[e.SIDE] - e.SCORE[OTHER_SIDE[e.SIDE]]);
    int best = 0;
    auto start = std::chrono::steady_clock::now();
    RUN_SEARCH(e, letter, depth, best);
    auto end = std::chrono::steady_clock::now();
    return {e.NODES, e.BRANCHES, e.LEAVES, std::chrono::duration<double>(end - start).count()};
}

int RUN_BENCH(uint8_t depth) {
    std::vector<Engine> positions = BENCH_POSITIONS();
    // An untimed search first, so that the processor has left its idle
    // clock before anything is measured.
    Engine warm_up = positions[0];
    BENCH_SEARCH(warm_up, ALPHA_BETA_LETTER, 15);

    uint64_t total_nodes = 0;
    double total_seconds = 0;
    std::printf("%zu positions\n", positions.size());
    for (std::size_t a = 0; a < ALGORITHM_LETTERS.size(); ++a) {
        const char letter = ALGORITHM_LETTERS[a];
        // Depth 0 asks for the algorithm's own depth, so index a must mean the same algorithm in
        // both arrays.
        const uint8_t d = depth != 0 ? depth : BENCH_DEPTHS[a];
        BenchFigures sum;
        double shortest = 0;
        for (Engine& position : positions) {
            BenchFigures f = BENCH_SEARCH(position, letter, d);
            sum.nodes += f.nodes;
            sum.branches += f.branches;
            sum.leaves += f.leaves;
            sum.seconds += f.seconds;
            // Zero means no time has been taken yet, so the first position sets the minimum and
            // later ones can only lower it.
            shortest = shortest == 0 || f.seconds < shortest ? f.seconds : shortest;
        }
        std::printf("%c depth %3u  nodes %11llu  branches %11llu  leaves %11llu  time (ms) %6.0f"
                    "  shortest (ms) %5.0f  nodes/second %10.0f\n",
                    letter, d, static_cast<unsigned long long>(sum.nodes),
                    static_cast<unsigned long long>(sum.branches), static_cast<unsigned long long>(sum.leaves),
                    sum.seconds * 1000, shortest * 1000,
                    sum.seconds > 0 ? static_cast<double>(sum.nodes) / sum.seconds : 0.0);
        total_nodes += sum.nodes;
        total_seconds += sum.seconds;
    }
    std::printf("\n");
    std::printf("Total time (ms) : %.0f\n", total_seconds * 1000);
    std::printf("Nodes searched  : %llu\n", static_cast<unsigned long long>(total_nodes));
    std::printf("Nodes/second    : %.0f\n", total_seconds > 0 ? static_cast<double>(total_nodes) / total_seconds : 0.0);
    return 0;
}

}  // namespace coinboard
