#include "coinboard/engine/expert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "coinboard/engine/computer.h"
#include "coinboard/engine/search.h"
#include "coinboard/engine/tests/engine_fixtures.h"
#include "coinboard/engine/values.h"

namespace coinboard {
namespace {

using testing::game_with;
using testing::dealt;

bool is_move(const Engine& before, int square) {
    MoveList moves;
    GEN_MOVES(before.BOARD, before.MARKER, moves);
    return std::find(moves.square, moves.square + moves.count, square) != moves.square + moves.count;
}

struct Case {
    const char* name;
    Engine e;
};

std::vector<Case> positions() {
    return {
        {"the opening", dealt(1)},
        {"ten moves in", dealt(2, 10, 1)},
        {"thirty moves in", dealt(6, 30, 0)},
        // One coin next to the marker, and nothing beyond it.
        {"one reachable coin", game_with(56, {{57, 3}, {80, 7}})},
        // Two moves, one into a corner that ends the game at once.
        {"a trapped marker", game_with(13, {{12, 7}, {24, 1}, {25, 5}})},
        {"the last move", game_with(99, {{100, 2}})},
    };
}

TEST(Expert, MoveIsLegalInEveryPosition) {
    for (const Case& c : positions()) {
        ASSERT_FALSE(GAME_OVER(c.e)) << c.name;
        // Depth 0, to the end of the game, with a time limit only.
        for (uint8_t depth : {1, 3, 8, 0}) {
            for (double seconds : {0.0, 0.05}) {
                if (depth == 0 && seconds == 0) continue;
                Engine e = c.e;
                e.ALGORITHM[e.SIDE] = kExpertLetter;
                e.table_mib = 1;
                int col = 0, row = 0;
                if (seconds > 0)
                    move_within(e, depth, seconds, col, row);
                else
                    COMPUTER_MOVE(e, depth, col, row);
                ASSERT_EQ(e.MOVE_COUNT, c.e.MOVE_COUNT + 1) << c.name;
                EXPECT_TRUE(is_move(c.e, e.HISTORY[e.MOVE_COUNT])) << c.name << " depth " << int(depth);
                EXPECT_EQ(e.ALGORITHM[c.e.SIDE], kExpertLetter) << c.name;
            }
        }
    }
}

// Table, ordering, windows and depths change the work, never the value
// (reductions do):
// with the table forgotten first, Expert's value is AlphaBeta's at the same
// depth, searched at that depth alone or depth after depth in windows.
TEST(Expert, ValueIsAlphaBetasAtTheSameDepth) {
    for (const Case& c : positions()) {
        for (uint8_t depth = 1; depth <= 11; ++depth) {
            SearchState a = search_state(c.e);
            int best = 0;
            const int16_t expected = ALPHA_BETA(a, kMinValue, kMaxValue, depth, a.MARKER, best);
            for (bool iterate : {false, true}) {
                SearchState e = search_state(c.e);
                e.table_mib = 1;
                ExpertOptions o;
                o.iterate = iterate;
                o.aspiration = iterate;
                o.solve_coins = 0;
                o.reductions = false;
                o.clear_table = true;
                int expert_best = 0;
                EXPECT_EQ(EXPERT(e, depth, o, expert_best), expected)
                    << c.name << " depth " << int(depth) << (iterate ? " iterated" : " alone");
            }
        }
    }
}

// The solve searches to the end of the game: a depth-0 AlphaBeta's value,
// whether asked for (depth 0) or started by few reachable coins.
TEST(Expert, SolveIsADepthZeroAlphaBeta) {
    int solved = 0;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        // Played in by the highest coin until few coins are reachable.
        Engine base = dealt(seed);
        while (!GAME_OVER(base) && reachable_coins(base) > 16) {
            MoveList list;
            GEN_MOVES(base.BOARD, base.MARKER, list);
            play_move(base, list.square[seed % list.count]);
        }
        if (GAME_OVER(base)) continue;
        ++solved;
        SearchState a = search_state(base);
        int best = 0;
        const int16_t expected = ALPHA_BETA(a, kMinValue, kMaxValue, 0, a.MARKER, best);
        for (uint8_t depth : {0, 12}) {
            SearchState e = search_state(base);
            e.table_mib = 1;
            int expert_best = 0;
            ExpertOptions o;
            o.solve_coins = 16;
            EXPECT_EQ(EXPERT(e, depth, o, expert_best), expected) << "seed " << seed << " depth " << int(depth);
            EXPECT_TRUE(is_move(base, expert_best)) << "seed " << seed;
        }
    }
    EXPECT_GT(solved, 10);
}

// Every position's key the same, or one of 16: the entries of others are
// read as the position's own. The values mean little then, but the move
// played is always one of the position's.
TEST(Expert, ForcedKeyCollisionsStillPlayLegalMoves) {
    for (uint64_t mask : {uint64_t{0}, uint64_t{0xF}}) {
        for (const Case& c : positions()) {
            SearchState e = search_state(c.e);
            e.table_mib = 1;
            ExpertOptions o;
            o.key_mask = mask;
            int best = 0;
            const int16_t v = EXPERT(e, 10, o, best);
            EXPECT_TRUE(is_move(c.e, best)) << c.name << " mask " << mask;
            EXPECT_LE(std::abs(v), kMaxValue) << c.name;
        }
    }
}

// A table larger than memory (--table 65536 on a small machine) ends the
// run with "Runtime error 203", as running out of memory does elsewhere.
TEST(Expert, ATableThatCannotBeHadIsRuntimeError203) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reports a failed allocation itself";
#else
    SearchState e = search_state(dealt(1));
    e.table_mib = 0xFFFFFFFFu;
    int best = 0;
    EXPECT_EXIT(EXPERT(e, 2, ExpertOptions{}, best), ::testing::ExitedWithCode(203), "");
#endif
}

// As the five: a stop reaches every thread at once (named for the thread
// sanitizer's run of the threaded tests).
TEST(Threads, ExpertStopsOnEveryThreadAtOnce) {
    const unsigned all = std::max(4u, std::thread::hardware_concurrency());
    for (unsigned threads : {1u, 4u, all}) {
        Engine e = dealt(42, 2, 0);
        e.ALGORITHM[e.SIDE] = kExpertLetter;
        e.threads = threads;
        e.table_mib = 4;
        std::atomic<bool> stop{false};
        e.stop = &stop;
        std::chrono::steady_clock::time_point stopped_at;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stopped_at = std::chrono::steady_clock::now();
            stop.store(true);
        });
        int col = 0, row = 0;
        COMPUTER_MOVE(e, 0, col, row);
        const auto returned = std::chrono::steady_clock::now();
        stopper.join();
        EXPECT_LT(returned - stopped_at, std::chrono::seconds(2)) << "threads " << threads;
        ASSERT_EQ(e.MOVE_COUNT, 3);
        EXPECT_TRUE(is_move(dealt(42, 2, 0), e.HISTORY[3])) << "threads " << threads;
    }
}

}  // namespace
}  // namespace coinboard
