/*
 * Measures the searches on a fixed set of positions and prints their counts and speed. run_bench
 * deals the positions once, then for each algorithm letter has search_all run bench_search on
 * every position and add up the figures. Each search gets its own SearchState built from a const
 * Game, so it can't disturb the position for the next one. When a reference run is asked for, the
 * same positions also go through the plain searches, and differing counts turn the exit status to
 * 1.
 */
#include "coinboard/engine/bench.h"

#include <chrono>
#include <cstdio>

#include "coinboard/engine/computer.h"
#include "coinboard/engine/reference_search.h"
#include "coinboard/engine/values.h"

namespace coinboard {

std::vector<Game> bench_positions() {
    struct Start {
        uint64_t seed;
        int moves;
    };
    // Seed and number of opening moves: {4, 6} deals from seed 4 and plays six moves. Changing a
    // pair changes the counts printed for every algorithm.
    static constexpr Start kStarts[] = {{1, 0}, {2, 2}, {3, 4}, {4, 6}, {5, 8}, {6, 10}};
    std::vector<Game> positions;
    for (const Start& start : kStarts) {
        Engine e;
        e.random.seed(start.seed);
        NEW_GAME(e);
        // The GAME_OVER test guarantees at least one coin beside the marker, so square[0] is
        // filled in when it is read below.
        for (int i = 0; i < start.moves && !GAME_OVER(e); ++i) {
            MoveList moves;
            GEN_MOVES(e.BOARD, e.MARKER, moves);
            play_move(e, moves.square[0]);
        }
        // Only the Game part of the Engine is copied here; the settings, the figures and the
        // random state stay behind.
        positions.push_back(e);
    }
    return positions;
}

namespace {

// The marker is read before the call because the state is worked on in place. Any letter without a
// case of its own runs alpha_beta.
int reference_search(SearchState& state, char letter, uint8_t depth, int& best) {
    const int m = state.MARKER;
    switch (letter) {
        case kMinimaxLetter: return reference::minimax(state, depth, m, best);
        case kScoutLetter: return reference::scout(state, depth, m, best);
        case kPvSearchLetter: return reference::pv_search(state, kMinValue, kMaxValue, depth, m, best);
        case kIterPvsLetter: return reference::iter_pvs(state, depth, m, best);
        default: return reference::alpha_beta(state, kMinValue, kMaxValue, depth, m, best);
    }
}

struct Sum {
    BenchFigures figures;
    // Seconds of the quickest single search; 0 means none has been recorded yet.
    double shortest = 0;
};

Sum search_all(const std::vector<Game>& positions, char letter, uint8_t depth, bool reference, unsigned threads) {
    Sum sum;
    for (const Game& position : positions) {
        BenchFigures f = bench_search(position, letter, depth, reference, threads);
        sum.figures.nodes += f.nodes;
        sum.figures.branches += f.branches;
        sum.figures.leaves += f.leaves;
        sum.figures.seconds += f.seconds;
        // Times of 0.4, 0.3 and 0.5 s leave 0.4, then 0.3, then 0.3.
        sum.shortest = sum.shortest == 0 || f.seconds < sum.shortest ? f.seconds : sum.shortest;
    }
    return sum;
}

// An interval too short for the clock to register gives 0 instead of a division by zero.
double per_second(uint64_t nodes, double seconds) { return seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0; }

}  // namespace

// The state is built before the clock starts, so copying the board isn't timed. Its counters begin
// at 0 and therefore hold this one search's counts; the best move is dropped.
BenchFigures bench_search(const Game& position, char letter, uint8_t depth, bool reference, unsigned threads) {
    SearchState state = search_state(position, SearchControl{}, threads);
    int best = 0;
    auto start = std::chrono::steady_clock::now();
    if (reference)
        reference_search(state, letter, depth, best);
    else
        run_search(state, letter, depth, best);
    auto end = std::chrono::steady_clock::now();
    return {state.NODES, state.BRANCHES, state.LEAVES, std::chrono::duration<double>(end - start).count()};
}

int run_bench(uint8_t depth, bool reference, unsigned threads) {
    const std::vector<Game> positions = bench_positions();
    // An untimed search first, so that the processor has left its idle
    // clock before anything is measured.
    bench_search(positions[0], kAlphaBetaLetter, 15, false, threads);

    uint64_t total_nodes = 0;
    double total_seconds = 0;
    int status = 0;
    std::printf("%zu positions, %u thread%s\n", positions.size(), threads, threads == 1 ? "" : "s");
    for (std::size_t a = 0; a < kAlgorithmLetters.size(); ++a) {
        const char letter = kAlgorithmLetters[a];
        // The index a pairs each letter with its own entry in kBenchDepths, so both arrays must
        // keep the same order. Depth 0 gives Minimax 11 and the others 19; depth 12 gives 12 to
        // all five.
        const uint8_t d = depth != 0 ? depth : kBenchDepths[a];
        const Sum sum = search_all(positions, letter, d, false, threads);
        const BenchFigures& f = sum.figures;
        std::printf("%c depth %3u  nodes %11llu  branches %11llu  leaves %11llu  time (ms) %6.0f"
                    "  shortest (ms) %5.0f  nodes/second %10.0f",
                    letter, d, static_cast<unsigned long long>(f.nodes), static_cast<unsigned long long>(f.branches),
                    static_cast<unsigned long long>(f.leaves), f.seconds * 1000, sum.shortest * 1000,
                    per_second(f.nodes, f.seconds));
        if (reference) {
            const Sum plain = search_all(positions, letter, d, true, threads);
            const BenchFigures& r = plain.figures;
            // The ratio is reference time over engine time: 6 s against 2 s prints 3.00, so above
            // 1 the engine's search is the faster.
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
        // Pushes each row out as soon as it is finished, since the next algorithm may run for a
        // long time.
        std::fflush(stdout);
        // The totals take in the engine's searches only; neither the untimed first search nor the
        // reference runs are added.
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
