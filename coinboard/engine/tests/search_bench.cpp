// The searches under Google Benchmark: every algorithm on the positions of
// the engine's own bench, at a depth that keeps one run short; and the
// speculative threaded searches at the bench's depth, on one thread and on
// all, with the nodes they searched only to throw away per node counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

#include "coinboard/engine/bench.h"
#include "coinboard/engine/split_search.h"
#include "coinboard/engine/values.h"

namespace {

// The positions are built before the timed loop, so their cost stays out of the figures. Nodes add
// up over every position and iteration, and kIsRate divides the sum by the measured time.
void BM_Search(benchmark::State& state, char letter) {
    const uint8_t depth = static_cast<uint8_t>(state.range(0));
    const std::vector<coinboard::Game> positions = coinboard::bench_positions();
    int64_t nodes = 0;
    for (auto _ : state) {
        for (const coinboard::Game& position : positions) nodes += coinboard::bench_search(position, letter, depth).nodes;
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

// Minimax cuts nothing off, so it gets depth 9 where the others get 15.
BENCHMARK_CAPTURE(BM_Search, Minimax, 'M')->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, AlphaBeta, 'A')->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, Scout, 'S')->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, PVSearch, 'P')->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, IterPVS, 'I')->Arg(15)->Unit(benchmark::kMillisecond);

void BM_Threads(benchmark::State& state, char letter) {
    using namespace coinboard;
    const uint8_t depth = static_cast<uint8_t>(state.range(0));
    // The second argument of each Args pair is the thread count, the first the depth: {19, 1} is
    // depth 19 on one thread.
    const unsigned threads = static_cast<unsigned>(state.range(1));
    const std::vector<Game> positions = bench_positions();
    uint64_t nodes = 0;
    uint64_t discarded = 0;
    for (auto _ : state) {
        for (const Game& position : positions) {
            // A fresh state for each search, so that the nodes added below are this search's
            // alone.
            SearchState e = search_state(position);
            int best = 0;
            switch (letter) {
                case kScoutLetter: parallel_scout(e, depth, e.MARKER, best, threads, &discarded); break;
                case kPvSearchLetter:
                    parallel_pv_search(e, kMinValue, kMaxValue, depth, e.MARKER, best, threads, &discarded);
                    break;
                case kIterPvsLetter: parallel_iter_pvs(e, depth, e.MARKER, best, threads, &discarded); break;
                // 'A' lands here, as would any letter without a case of its own.
                default: parallel_alpha_beta(e, kMinValue, kMaxValue, depth, e.MARKER, best, threads, &discarded);
            }
            nodes += e.NODES;
        }
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    // 50 nodes discarded against 200 counted give 0.25; with none counted the ratio is 0 instead
    // of a division by zero.
    state.counters["discarded/counted"] = nodes > 0 ? static_cast<double>(discarded) / static_cast<double>(nodes) : 0;
}

// hardware_concurrency may return 0 when the number is unknown, hence the floor of 1. This must
// stay above the registrations below: they run during static initialization, in order of
// definition, and read it.
const int64_t kAllThreads = std::max(1u, std::thread::hardware_concurrency());

// Wall time, because CPU time would by default cover only the main thread and miss the work of the
// others; nodes/s then uses wall time too.
BENCHMARK_CAPTURE(BM_Threads, AlphaBeta, 'A')->Args({19, 1})->Args({19, kAllThreads})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Threads, Scout, 'S')->Args({19, 1})->Args({19, kAllThreads})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Threads, PVSearch, 'P')->Args({19, 1})->Args({19, kAllThreads})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Threads, IterPVS, 'I')->Args({19, 1})->Args({19, kAllThreads})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
