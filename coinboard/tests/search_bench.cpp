// The searches under Google Benchmark: every algorithm on the positions of
// the engine's own bench, at a depth that keeps one run short.
#include <benchmark/benchmark.h>

#include "coinboard/bench.h"

namespace {

void BM_Search(benchmark::State& state, char letter) {
    const uint8_t depth = static_cast<uint8_t>(state.range(0));
    std::vector<coinboard::Engine> positions = coinboard::bench_positions();
    int64_t nodes = 0;
    for (auto _ : state) {
        for (coinboard::Engine& position : positions) nodes += coinboard::bench_search(position, letter, depth).nodes;
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_Search, Minimax, 'M')->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, AlphaBeta, 'A')->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, Scout, 'S')->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, PVSearch, 'P')->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, IterPVS, 'I')->Arg(15)->Unit(benchmark::kMillisecond);

}  // namespace
