/*
 * Measures the engine's searches on fixed positions and, on request, checks them against the plain
 * reference searches. run_bench deals the positions, gives each the thread count, and calls
 * search_all per algorithm, which sums the results of bench_search. The same positions serve every
 * run, since a measurement plays no move and resets the counters. The reference pass must give
 * exactly the same node, branch and leaf counts; a difference is printed and makes the exit status
 * 1, but the remaining algorithms still run.
 */
#include "coinboard/engine/bench.h"

#include <chrono>
#include <cstdio>

#include "coinboard/engine/computer.h"
#include "coinboard/engine/reference_search.h"
#include "coinboard/engine/values.h"

namespace coinboard {

std::vector<Engine> bench_positions() {
    struct Start {
        uint64_t seed;
        int moves;
    };
    // The move counts are even, so side 0 is to move in each position unless a game ended early.
    static constexpr Start kStarts[] = {{1, 0}, {2, 2}, {3, 4}, {4, 6}, {5, 8}, {6, 10}};
    std::vector<Engine> positions;
    for (const Start& start : kStarts) {
        Engine e;
        e.random.seed(start.seed);
        NEW_GAME(e);
        // Testing GAME_OVER first guarantees at least one move, so square[0] is filled when it is
        // read.
        for (int i = 0; i < start.moves && !GAME_OVER(e); ++i) {
            MoveList moves;
            GEN_MOVES(e, e.MARKER, moves);
            play_move(e, moves.square[0]);
        }
        positions.push_back(e);
    }
    return positions;
}

namespace {

// Chooses by letter as run_search does, with AlphaBeta for every letter not listed, so both sides
// of a comparison run the same algorithm. The thread count is not passed on.
int reference_search(Engine& e, char letter, uint8_t depth, int& best) {
    switch (letter) {
        case kMinimaxLetter: return reference::minimax(e, depth, e.MARKER, best);
        case kScoutLetter: return reference::scout(e, depth, e.MARKER, best);
        case kPvSearchLetter: return reference::pv_search(e, kMinValue, kMaxValue, depth, e.MARKER, best);
        case kIterPvsLetter: return reference::iter_pvs(e, depth, e.MARKER, best);
        default: return reference::alpha_beta(e, kMinValue, kMaxValue, depth, e.MARKER, best);
    }
}

struct Sum {
    BenchFigures figures;
    double shortest = 0;
};

// The positions are not const because each search writes its counters and DIFF into them.
Sum search_all(std::vector<Engine>& positions, char letter, uint8_t depth, bool reference) {
    Sum sum;
    for (Engine& position : positions) {
        BenchFigures f = bench_search(position, letter, depth, reference);
        sum.figures.nodes += f.nodes;
        sum.figures.branches += f.branches;
        sum.figures.leaves += f.leaves;
        sum.figures.seconds += f.seconds;
        // Zero marks that no time has been recorded yet; without that test the minimum would stay
        // at 0.
        sum.shortest = sum.shortest == 0 || f.seconds < sum.shortest ? f.seconds : sum.shortest;
    }
    return sum;
}

double per_second(uint64_t nodes, double seconds) { return seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0; }

}  // namespace

BenchFigures bench_search(Engine& e, char letter, uint8_t depth, bool reference) {
    e.NODES = 0;
    e.BRANCHES = 0;
    e.LEAVES = 0;
    e.DIFF = static_cast<int16_t>(e.SCORE[e.SIDE] - e.SCORE[kOtherSide[e.SIDE]]);
    int best = 0;
    // The clock starts after the counters and DIFF are set, so only the search is timed.
    auto start = std::chrono::steady_clock::now();
    if (reference)
        reference_search(e, letter, depth, best);
    else
        run_search(e, letter, depth, best);
    auto end = std::chrono::steady_clock::now();
    return {e.NODES, e.BRANCHES, e.LEAVES, std::chrono::duration<double>(end - start).count()};
}

int run_bench(uint8_t depth, bool reference, unsigned threads) {
    std::vector<Engine> positions = bench_positions();
    // Set before the warm-up copy is made, so the warm-up runs with the same number of threads.
    for (Engine& position : positions) position.threads = threads;
    // An untimed search first, so that the processor has left its idle
    // clock before anything is measured.
    Engine warm_up = positions[0];
    bench_search(warm_up, kAlphaBetaLetter, 15);

    uint64_t total_nodes = 0;
    double total_seconds = 0;
    int status = 0;
    std::printf("%zu positions, %u thread%s\n", positions.size(), threads, threads == 1 ? "" : "s");
    for (std::size_t a = 0; a < kAlgorithmLetters.size(); ++a) {
        const char letter = kAlgorithmLetters[a];
        // The letters and the default depths are parallel arrays: a new algorithm needs an entry
        // at the same index in both.
        const uint8_t d = depth != 0 ? depth : kBenchDepths[a];
        const Sum sum = search_all(positions, letter, d, false);
        const BenchFigures& f = sum.figures;
        std::printf("%c depth %3u  nodes %11llu  branches %11llu  leaves %11llu  time (ms) %6.0f"
                    "  shortest (ms) %5.0f  nodes/second %10.0f",
                    letter, d, static_cast<unsigned long long>(f.nodes), static_cast<unsigned long long>(f.branches),
                    static_cast<unsigned long long>(f.leaves), f.seconds * 1000, sum.shortest * 1000,
                    per_second(f.nodes, f.seconds));
        if (reference) {
            const Sum plain = search_all(positions, letter, d, true);
            const BenchFigures& r = plain.figures;
            // The ratio is reference time over engine time, so 4 s against 2 s prints 2.00 and a
            // value above 1 means the engine was faster.
            std::printf("  reference nodes/second %10.0f  ratio %5.2f", per_second(r.nodes, r.seconds),
                        f.seconds > 0 ? r.seconds / f.seconds : 0.0);
            if (r.nodes != f.nodes || r.branches != f.branches || r.leaves != f.leaves) {
                std::printf("  COUNTS DIFFER: reference %llu %llu %llu",
                            static_cast<unsigned long long>(r.nodes), static_cast<unsigned long long>(r.branches),
                            static_cast<unsigned long long>(r.leaves));
                status = 1;
            }
        }
        std::printf("\n");
        // Flushed per algorithm, so finished lines appear while the next, possibly long, search
        // runs.
        std::fflush(stdout);
        // The totals take in the engine's searches only, so they stay comparable with and without
        // the reference pass.
        total_nodes += f.nodes;
        total_seconds += f.seconds;
    }
    std::printf("\n");
    std::printf("Total time (ms) : %.0f\n", total_seconds * 1000);
    std::printf("Nodes searched  : %llu\n", static_cast<unsigned long long>(total_nodes));
    std::printf("Nodes/second    : %.0f\n", per_second(total_nodes, total_seconds));
    return status;
}

}  // namespace coinboard
