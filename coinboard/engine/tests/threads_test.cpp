#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "coinboard/engine/computer.h"
#include "coinboard/engine/search.h"
#include "engine_fixtures.h"

namespace coinboard {
namespace {

using testing::dealt;

// Node counts are compared as well as the move, so work that threads do beyond the sequential
// search must not show up in them.
struct Figures {
    int value, best;
    uint64_t nodes, branches, leaves;
    int root_best;
    bool operator==(const Figures&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Figures& f) {
    return os << "value " << f.value << " best " << f.best << " nodes " << f.nodes << " branches " << f.branches
              << " leaves " << f.leaves << " root best " << f.root_best;
}

Figures search_with(const Engine& game, char letter, uint8_t depth, unsigned threads) {
    SearchState e = search_state(game, SearchControl{}, threads);
    int best = -1;
    const int value = run_search(e, letter, depth, best);
    return {value, best, e.NODES, e.BRANCHES, e.LEAVES, e.root_best};
}

TEST(Threads, ResultsDoNotDependOnTheThreadCount) {
    for (uint64_t seed : {2, 7}) {
        for (int moves : {16, 34}) {
            const Engine e = dealt(seed, moves, 1);
            if (GAME_OVER(e)) continue;
            for (char letter : std::string("MASPI")) {
                // Deep enough for the threads to split several plies.
                const uint8_t depth = letter == 'M' ? 9 : 16;
                const Figures one = search_with(e, letter, depth, 1);
                EXPECT_EQ(one.root_best, one.best) << letter;
                for (unsigned threads : {2u, 8u}) {
                    EXPECT_EQ(search_with(e, letter, depth, threads), one)
                        << letter << " seed " << seed << " move " << moves << " threads " << threads;
                }
            }
        }
    }
}

TEST(Threads, SearchStoppedBeforeItStartsPlaysTheFirstMove) {
    for (char letter : std::string("MASPI")) {
        for (unsigned threads : {1u, 4u}) {
            Engine e = dealt(5, 6, 1);
            e.ALGORITHM[e.SIDE] = letter;
            e.threads = threads;
            const std::atomic<bool> stop{true};
            e.stop = &stop;
            MoveList moves;
            GEN_MOVES(e.BOARD, e.MARKER, moves);
            int col = 0, row = 0;
            COMPUTER_MOVE(e, 40, col, row);
            EXPECT_EQ(e.HISTORY[e.MOVE_COUNT], moves.square[0]) << letter << " threads " << threads;
            EXPECT_EQ(e.LAST_EVAL, 0) << letter;
            EXPECT_LT(e.NODES, 100000u) << letter;
        }
    }
}

// Wherever the stop falls, the move played is the first, or one whose
// value the root established exactly: LAST_EVAL is that move's value.
TEST(Threads, StoppedSearchPlaysAMoveWhoseValueItEstablished) {
    for (unsigned threads : {1u, 4u}) {
        for (int wait_ms : {1, 4, 12}) {
            for (char letter : std::string("MASPI")) {
                const uint8_t depth = letter == 'M' ? 10 : 18;
                Engine e = dealt(9, 22, 1);
                ASSERT_FALSE(GAME_OVER(e));
                e.ALGORITHM[e.SIDE] = letter;
                e.threads = threads;
                std::atomic<bool> stop{false};
                e.stop = &stop;
                std::thread stopper([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
                    stop.store(true);
                });
                const MoveResult result = search_move(e, request_for_side(e, depth, 0), e);
                stopper.join();
                const int played = result.square;
                MoveList moves;
                GEN_MOVES(e.BOARD, e.MARKER, moves);
                ASSERT_NE(std::find(moves.square, moves.square + moves.count, played), moves.square + moves.count);
                if (!result.established) {
                    EXPECT_EQ(played, moves.square[0]);
                    continue;
                }
                // The move's exact value, searched on its own.
                Position p = position_of(search_state(e));
                make_move(p, played);
                int ignored;
                const int exact = -fastest_search().ALPHA_BETA(p, kMinValue, kMaxValue, static_cast<uint8_t>(depth - 1),
                                                               played, ignored);
                EXPECT_EQ(result.figures.LAST_EVAL, exact)
                    << letter << " threads " << threads << " after " << wait_ms << " ms";
            }
        }
    }
}

// A deep search on every thread of the machine, stopped once it has been
// running a while: every algorithm unwinds on every thread at once. The
// bound is generous; a task that misses the stop searches for minutes.
// The counts are all the threads searched: 300 ms visit hundreds of
// thousands of positions. Counting only the results kept gave a handful
// (10 nodes after 2 s); fifty for each root move tells the two apart even
// under ThreadSanitizer on a loaded machine.
TEST(Threads, StopEndsADeepSearchOnEveryThreadAtOnce) {
    const unsigned all = std::max(4u, std::thread::hardware_concurrency());
    for (unsigned threads : {4u, all}) {
        for (char letter : std::string("MASPI")) {
            Engine e = dealt(42, 2, 0);
            ASSERT_FALSE(GAME_OVER(e));
            e.ALGORITHM[e.SIDE] = letter;
            e.threads = threads;
            std::atomic<bool> stop{false};
            e.stop = &stop;
            std::chrono::steady_clock::time_point stopped_at;
            std::thread stopper([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                stopped_at = std::chrono::steady_clock::now();
                stop.store(true);
            });
            MoveList moves;
            GEN_MOVES(e.BOARD, e.MARKER, moves);
            int col = 0, row = 0;
            COMPUTER_MOVE(e, 100, col, row);
            const auto returned = std::chrono::steady_clock::now();
            stopper.join();
            EXPECT_LT(returned - stopped_at, std::chrono::seconds(2)) << letter << " threads " << threads;
            EXPECT_EQ(e.MOVE_COUNT, 3) << letter;
            EXPECT_TRUE(e.LAST_STOPPED) << letter;
            EXPECT_GT(e.NODES, 50u * moves.count) << letter << " threads " << threads;
            EXPECT_GT(e.BRANCHES, 50u * moves.count) << letter << " threads " << threads;
        }
    }
}

}  // namespace
}  // namespace coinboard
