#include "coinboard/engine/expert.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>
#ifndef __EMSCRIPTEN__
#include <system_error>
#include <thread>
#endif

#include "coinboard/engine/expert_search.h"
#include "coinboard/engine/search.h"
#include "coinboard/engine/transposition.h"
#include "coinboard/engine/values.h"

namespace coinboard {

#if !defined(COINBOARD_X86_BUILDS)
// As kSse41Search (search_root.cpp): a web page's module with the SSE4.1
// build carried onto wasm SIMD holds Expert's procedures of that build too.
[[gnu::weak]] extern const ExpertProcedures kSse41Expert = {};
const ExpertProcedures kAvx2Expert = {};
#endif

namespace {

// The window around the last depth's value: four francs, then four times
// wider at each failure, then the whole range.
constexpr int kAspiration = 40;
constexpr int kAspirationFrom = 5;
// A new depth takes some two to three times the last: one started after
// this share of the time seldom ends, and one stopped by the clock still
// plays a move that beat the last depth's (matches measured 0.7 against
// 0.4 a little stronger).
constexpr double kStartShare = 0.7;
// Below this depth the solve would not pay for itself at once: the first
// depths give a move to play should the solve not end in time.
constexpr int kSolveAfter = 6;
// The depth that sees every end of the game uses the table this many plies
// from the root at most.
constexpr int kSolveTablePlies = 8;

const ExpertProcedures& expert_build() {
    const SearchProcedures* fastest = &fastest_search();
    if (fastest == &kAvx2Search) return kAvx2Expert;
    if (fastest == &kSse41Search) return kSse41Expert;
    return kPlainExpert;
}

struct Outcome {
    int16_t value = 0;
    int best = 0;
    int depth = 0;  // the deepest completed
};

// One thread's iterations. Helpers (offset 1 and more) search the same
// depths, some one deeper, and fill the shared table for the main thread.
Outcome iterate(ExpertWorker& w, int last_depth, int exact_depth, const ExpertOptions& o, int reachable,
                unsigned offset, std::chrono::steady_clock::time_point start) {
    const ExpertProcedures& build = expert_build();
    Outcome out;
    const bool solve = o.solve_coins > 0 && reachable <= o.solve_coins;
    int d = o.iterate ? 1 + static_cast<int>(offset % 2) : last_depth;
    while (d <= last_depth) {
        int16_t alpha = kMinValue;
        int16_t beta = kMaxValue;
        int delta = kAspiration;
        if (o.aspiration && d >= kAspirationFrom && out.depth > 0) {
            alpha = static_cast<int16_t>(std::max<int>(kMinValue, out.value - delta));
            beta = static_cast<int16_t>(std::min<int>(kMaxValue, out.value + delta));
        }
        // The depth that sees every end of the game is searched in full.
        w.reductions = o.reductions && d < exact_depth;
        // There most positions are a few moves from their end, where an
        // entry's cache miss costs more than the search it saves (the
        // solve took 1.8 times AlphaBeta's time instead of 4.2 times).
        w.table_plies = d < exact_depth ? 255 : kSolveTablePlies;
        int16_t v;
        for (;;) {
            v = build.search_root(w, d, alpha, beta);
            if (w.stopped) break;
            if (v <= alpha && alpha > kMinValue) {
                delta *= 4;
                alpha = static_cast<int16_t>(std::max<int>(kMinValue, v - delta));
            } else if (v >= beta && beta < kMaxValue) {
                delta *= 4;
                beta = static_cast<int16_t>(std::min<int>(kMaxValue, v + delta));
            } else {
                break;
            }
        }
        if (w.stopped) {
            // A move that raised alpha at this depth beats the last depth's
            // best, which this depth searched first.
            if (w.root_best != 0 && offset == 0 && out.depth > 0) {
                out.best = w.root_best;
                out.value = w.root_value;
            } else if (out.depth == 0 && w.root_best != 0) {
                out.best = w.root_best;
                out.value = w.root_value;
            }
            break;
        }
        out = {v, w.root_best, d};
        if (d == last_depth) break;
        if (w.control->timed && offset == 0) {
            const double used = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (used > kStartShare * o.seconds) break;
        }
        d = solve && d >= kSolveAfter ? last_depth : d + 1;
    }
    return out;
}

int root_reachable(const Position& p, int square) {
    std::array<bool, kBoardCells + 1> seen{};
    std::array<uint8_t, 96> stack{};
    int top = 0;
    int count = 0;
    stack[top++] = static_cast<uint8_t>(square);
    seen[square] = true;
    while (top > 0) {
        const int s = stack[--top];
        for (int d = 1; d <= 8; ++d) {
            const int t = s + DIRECTION[d];
            if (seen[t] || cell(p, t) == 0) continue;
            seen[t] = true;
            ++count;
            stack[top++] = static_cast<uint8_t>(t);
        }
    }
    return count;
}

}  // namespace

int reachable_coins(const Game& g) { return root_reachable(position_of(search_state(g)), g.MARKER); }

int16_t EXPERT(SearchState& state, uint8_t depth, const ExpertOptions& o, int& best) {
    const auto start = std::chrono::steady_clock::now();
    if (!state.expert_table || state.expert_table->mib() != state.table_mib)
        state.expert_table = std::make_shared<TranspositionTable>(state.table_mib);
    TranspositionTable& table = *state.expert_table;
    if (o.clear_table) table.clear();
    table.new_search();

    ExpertControl control;
    control.user_stop = state.stop;
    control.timed = o.seconds > 0;
    control.deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(o.seconds));

    const Position root = position_of(state);
    const int reachable = root_reachable(root, state.MARKER);
    // Every line ends within `reachable` moves: one more ply sees each end.
    const int exact_depth = reachable + 1;
    // Few coins left: the rest of the game, whatever the depth.
    const bool solve = o.solve_coins > 0 && reachable <= o.solve_coins;
    const int last_depth = depth == 0 || solve ? exact_depth : std::min<int>(depth, exact_depth);

    auto make_worker = [&] {
        auto w = std::make_unique<ExpertWorker>();
        w->p = root;
        w->table = &table;
        w->key_mask = o.key_mask;
        w->control = &control;
        w->hash = board_key(state.BOARD, state.MARKER);
        w->root = state.MARKER;
        return w;
    };
    std::unique_ptr<ExpertWorker> main_worker = make_worker();
    std::vector<std::unique_ptr<ExpertWorker>> helpers;
#ifndef __EMSCRIPTEN__
    const unsigned threads = std::max(1u, state.threads);
    std::vector<std::thread> running;
    // A thread the system refuses leaves the search to those it gave.
    try {
        for (unsigned i = 1; i < threads; ++i) {
            helpers.push_back(make_worker());
            ExpertWorker& h = *helpers.back();
            running.emplace_back([&h, &o, last_depth, exact_depth, reachable, i, start] {
                iterate(h, last_depth, exact_depth, o, reachable, i, start);
            });
        }
    } catch (const std::system_error&) {
        if (helpers.size() > running.size()) helpers.pop_back();
    }
#endif
    const Outcome out = iterate(*main_worker, last_depth, exact_depth, o, reachable, 0, start);
    control.done.store(true, std::memory_order_relaxed);
#ifndef __EMSCRIPTEN__
    for (std::thread& t : running) t.join();
#endif
    auto add = [&](const ExpertWorker& w) {
        state.NODES += w.p.NODES;
        state.BRANCHES += w.p.BRANCHES;
        state.LEAVES += w.p.LEAVES;
    };
    add(*main_worker);
    for (const auto& h : helpers) add(*h);
    state.root_best = out.best;
    if (out.best != 0) best = out.best;
    state.reached = static_cast<uint8_t>(std::min(out.depth, 255));
    return out.value;
}

}  // namespace coinboard
