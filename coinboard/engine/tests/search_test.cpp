#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "coinboard/engine/move_tree.h"
#include "coinboard/engine/search.h"
#include "coinboard/engine/values.h"
#include "engine_fixtures.h"
#include "coinboard/engine/reference_search.h"

namespace coinboard {

void PrintTo(const SearchBuild& b, std::ostream* os) { *os << b.name; }

namespace {

using testing::board_with;
using testing::dealt;
using testing::reset_counters;

struct Outcome {
    int value;
    int best;
    uint64_t nodes, branches, leaves;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "value " << o.value << " best " << o.best << " nodes " << o.nodes << " branches " << o.branches
              << " leaves " << o.leaves;
}

// Runs one search from the marker with fresh counters and checks that it
// hands the board and the difference back untouched.
template <typename Search>
Outcome run(SearchState& e, Search search) {
    reset_counters(e);
    const Board board = e.BOARD;
    const int16_t diff = e.DIFF;
    int best = -1;
    int value = search(e, best);
    EXPECT_EQ(e.BOARD, board);
    EXPECT_EQ(e.DIFF, diff);
    return {value, best, e.NODES, e.BRANCHES, e.LEAVES};
}

// Positions early, in the middle and near the end of games.
std::vector<Engine> positions() {
    std::vector<Engine> list;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        for (int moves : {0, 7, 25, 50}) {
            Engine e = dealt(seed, moves, static_cast<int>(seed));
            if (GAME_OVER(e)) continue;
            list.push_back(e);
        }
    }
    return list;
}

// One search by a set of procedures on the engine's position, from the
// marker, checking that it hands the board and the difference back.
template <typename Search>
Outcome run_on(const SearchState& e, Search search) {
    Position p = position_of(e);
    const Position before = p;
    int best = -1;
    int value = search(p, best);
    EXPECT_EQ(p.cells, before.cells);
    EXPECT_EQ(p.DIFF, before.DIFF);
    return {value, best, p.NODES, p.BRANCHES, p.LEAVES};
}

// Every build of the searches that this processor runs against the plain
// transcription.
class EveryBuild : public ::testing::TestWithParam<SearchBuild> {};

TEST_P(EveryBuild, EverySearchCountsAndChoosesAsThePlainOne) {
    if (!GetParam().runs) GTEST_SKIP() << "this processor does not run the " << GetParam().name << " build";
    const SearchProcedures& f = *GetParam().procedures;
    for (const Engine& game : positions()) {
        SearchState e = search_state(game);
        for (int depth = 1; depth <= 7; ++depth) {
            const uint8_t d = static_cast<uint8_t>(depth);
            const int s = e.MARKER;
            std::string where = std::string(GetParam().name) + " move " +
                                std::to_string(game.MOVE_COUNT) + " depth " + std::to_string(depth);
            if (depth <= 6) {
                EXPECT_EQ(run_on(e, [&](Position& x, int& b) { return f.MINIMAX(x, d, s, b); }),
                          run(e, [&](SearchState& x, int& b) { return reference::minimax(x, depth, s, b); }))
                    << "Minimax " << where;
            }
            EXPECT_EQ(run_on(e, [&](Position& x, int& b) { return f.ALPHA_BETA(x, kMinValue, kMaxValue, d, s, b); }),
                      run(e, [&](SearchState& x, int& b) { return reference::alpha_beta(x, -32000, 32000, depth, s, b); }))
                << "AlphaBeta " << where;
            EXPECT_EQ(run_on(e, [&](Position& x, int& b) { return f.SCOUT(x, d, s, b); }),
                      run(e, [&](SearchState& x, int& b) { return reference::scout(x, depth, s, b); }))
                << "Scout " << where;
            EXPECT_EQ(run_on(e, [&](Position& x, int& b) { return f.PV_SEARCH(x, kMinValue, kMaxValue, d, s, b); }),
                      run(e, [&](SearchState& x, int& b) { return reference::pv_search(x, -32000, 32000, depth, s, b); }))
                << "PVSearch " << where;
            // Narrow and closed windows too, which the root never has.
            for (const std::pair<int, int>& window : {std::pair{-20, 15}, std::pair{40, 41}, std::pair{100, 100}}) {
                const int alpha = window.first, beta = window.second;
                const int16_t a = static_cast<int16_t>(alpha), b = static_cast<int16_t>(beta);
                EXPECT_EQ(run_on(e, [&](Position& x, int& r) { return f.ALPHA_BETA(x, a, b, d, s, r); }),
                          run(e, [&](SearchState& x, int& r) { return reference::alpha_beta(x, alpha, beta, depth, s, r); }))
                    << "AlphaBeta " << alpha << " " << beta << " " << where;
                EXPECT_EQ(run_on(e, [&](Position& x, int& r) { return f.PV_SEARCH(x, a, b, d, s, r); }),
                          run(e, [&](SearchState& x, int& r) { return reference::pv_search(x, alpha, beta, depth, s, r); }))
                    << "PVSearch " << alpha << " " << beta << " " << where;
            }
            for (int t : {-20, 0, 35}) {
                EXPECT_EQ(run_on(e, [&](Position& x, int&) { return f.NULL_TEST(x, static_cast<int16_t>(t), d, s); }),
                          run(e, [&](SearchState& x, int&) { return reference::null_test(x, t, depth, s); }))
                    << "NullTest " << t << " " << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Search, EveryBuild, ::testing::ValuesIn(search_builds()),
                         [](const ::testing::TestParamInfo<SearchBuild>& info) {
                             return info.param.name == std::string("sse4.1") ? std::string("sse41") : std::string(info.param.name);
                         });

// The build that COINBOARD_SEARCH_BUILD names is the one the engine
// searches with, so that the tests through the engine's entries below can
// be run with each (a build this processor does not run is skipped).
TEST(Search, EnvironmentChoosesTheBuild) {
    const char* forced = std::getenv("COINBOARD_SEARCH_BUILD");
    if (forced == nullptr) GTEST_SKIP() << "COINBOARD_SEARCH_BUILD is not set";
    for (const SearchBuild& b : search_builds()) {
        if (std::string(b.name) != forced) continue;
        if (!b.runs) GTEST_SKIP() << "this processor does not run the " << forced << " build";
        EXPECT_EQ(&fastest_search(), b.procedures);
        return;
    }
    FAIL() << "no build is named " << forced;
}

// IterPVS at depths 1 to 7 (its second pass runs on the move tree, whose
// ends call the build that the engine chose).
TEST(Search, ShallowIterPvsCountsAndChoosesAsThePlainOne) {
    for (const Engine& game : positions()) {
        SearchState e = search_state(game);
        const int s = e.MARKER;
        for (int depth = 1; depth <= 7; ++depth) {
            const uint8_t d = static_cast<uint8_t>(depth);
            EXPECT_EQ(run(e, [&](SearchState& x, int& b) { return ITER_PVS(x, d, s, b); }),
                      run(e, [&](SearchState& x, int& b) { return reference::iter_pvs(x, depth, s, b); }))
                << "IterPVS move " << game.MOVE_COUNT << " depth " << depth;
        }
    }
}

// Deeper, through the computer's entry, with IterPVS, on fewer positions.
TEST(Search, DeepSearchesCountAndChooseAsThePlainOnes) {
    for (uint64_t seed : {3, 8}) {
        for (int moves : {10, 30}) {
            SearchState e = search_state(dealt(seed, moves, 1));
            const int s = e.MARKER;
            for (int depth : {8, 11}) {
                const uint8_t d = static_cast<uint8_t>(depth);
                std::string where = "seed " + std::to_string(seed) + " move " + std::to_string(moves) + " depth " +
                                    std::to_string(depth);
                if (moves == 30 && depth == 8) {
                    EXPECT_EQ(run(e, [&](SearchState& x, int& b) { return MINIMAX(x, d, s, b); }),
                              run(e, [&](SearchState& x, int& b) { return reference::minimax(x, depth, s, b); }))
                        << "Minimax " << where;
                }
                EXPECT_EQ(run(e, [&](SearchState& x, int& b) { return ALPHA_BETA(x, kMinValue, kMaxValue, d, s, b); }),
                          run(e, [&](SearchState& x, int& b) { return reference::alpha_beta(x, -32000, 32000, depth, s, b); }))
                    << "AlphaBeta " << where;
                EXPECT_EQ(run(e, [&](SearchState& x, int& b) { return SCOUT(x, d, s, b); }),
                          run(e, [&](SearchState& x, int& b) { return reference::scout(x, depth, s, b); }))
                    << "Scout " << where;
                EXPECT_EQ(run(e, [&](SearchState& x, int& b) { return PV_SEARCH(x, kMinValue, kMaxValue, d, s, b); }),
                          run(e, [&](SearchState& x, int& b) { return reference::pv_search(x, -32000, 32000, depth, s, b); }))
                    << "PVSearch " << where;
                EXPECT_EQ(run(e, [&](SearchState& x, int& b) { return ITER_PVS(x, d, s, b); }),
                          run(e, [&](SearchState& x, int& b) { return reference::iter_pvs(x, depth, s, b); }))
                    << "IterPVS " << where;
            }
        }
    }
}

TEST(Search, PlainSearchesAgreeWithMinimaxOnValueAndBestSquare) {
    for (const Engine& game : positions()) {
        SearchState e = search_state(game);
        for (uint8_t depth = 1; depth <= 6; ++depth) {
            const int s = e.MARKER;
            Outcome minimax = run(e, [&](SearchState& x, int& b) { return MINIMAX(x, depth, s, b); });
            Outcome alpha_beta =
                run(e, [&](SearchState& x, int& b) { return ALPHA_BETA(x, kMinValue, kMaxValue, depth, s, b); });
            Outcome scout = run(e, [&](SearchState& x, int& b) { return SCOUT(x, depth, s, b); });
            Outcome pv = run(e, [&](SearchState& x, int& b) { return PV_SEARCH(x, kMinValue, kMaxValue, depth, s, b); });
            for (const Outcome* o : {&alpha_beta, &scout, &pv}) {
                EXPECT_EQ(o->value, minimax.value) << "depth " << int(depth);
                EXPECT_EQ(o->best, minimax.best) << "depth " << int(depth);
            }
            EXPECT_LE(alpha_beta.nodes, minimax.nodes);
        }
    }
}

TEST(Search, DepthOneTakesUpEveryMoveOnceAndBreaksTiesByListOrder) {
    const int s = 45;
    // Values DIFF + coin - best reply: s-10 (2F next to the 50c) 15, s+10 (2F next to the 50c) 15,
    // s+1 (50c next to the 20F) -195; the tie goes to the earlier direction.
    SearchState e = board_with(s, {{s - 10, 4}, {s + 10, 4}, {s + 1, 2}, {s + 12, 7}}, 0);
    for (char letter : std::string("MASP")) {
        Outcome o = run(e, [&](SearchState& x, int& b) -> int {
            switch (letter) {
                case 'M': return MINIMAX(x, 1, s, b);
                case 'A': return ALPHA_BETA(x, kMinValue, kMaxValue, 1, s, b);
                case 'S': return SCOUT(x, 1, s, b);
                default: return PV_SEARCH(x, kMinValue, kMaxValue, 1, s, b);
            }
        });
        EXPECT_EQ(o, (Outcome{15, s - 10, 1, 3, 3})) << letter;
    }
}

TEST(Search, SingleMoveAndNoMove) {
    const int s = 45;
    SearchState one = board_with(s, {{s + 1, 0}, {s + 2, 7}}, 0);
    for (uint8_t depth : {1, 3}) {
        Outcome o = run(one, [&](SearchState& x, int& b) { return ALPHA_BETA(x, kMinValue, kMaxValue, depth, s, b); });
        EXPECT_EQ(o.best, s + 1);
    }
    SearchState none = board_with(s, {}, -3);
    Outcome o = run(none, [&](SearchState& x, int& b) { return MINIMAX(x, 4, s, b); });
    EXPECT_EQ(o, (Outcome{-16503, -1, 1, 0, 0}));
}

TEST(Search, ClosedWindowsStillTakeUpTheFirstMove) {
    SearchState e = search_state(dealt(4, 3));
    const int s = e.MARKER;
    Outcome ab = run(e, [&](SearchState& x, int& b) { return ALPHA_BETA(x, 100, 100, 3, s, b); });
    Outcome pv = run(e, [&](SearchState& x, int& b) { return PV_SEARCH(x, 100, 50, 3, s, b); });
    MoveList list;
    GEN_MOVES(e.BOARD, s, list);
    // Every level takes up its first move and stops: three nodes, three
    // branches, one leaf.
    EXPECT_EQ(ab.best, list.square[0]);
    EXPECT_EQ(pv.best, list.square[0]);
    EXPECT_EQ(ab.nodes, 3);
    EXPECT_EQ(ab.branches, 3);
    EXPECT_EQ(ab.leaves, 1);
    EXPECT_EQ(pv.nodes, 3);
    EXPECT_EQ(pv.branches, 3);
    EXPECT_EQ(pv.leaves, 1);
}

TEST(Search, NullTestStopsAtTheFirstMoveAboveTheTestValue) {
    const int s = 45;
    // -LEAF_EVAL in list order: s-10 (10F, next to the 50c) 95, s+10 (2F, next
    // to the 50c) 15, s-1 (50c, next to the 10F) -95.
    SearchState e = board_with(s, {{s - 10, 6}, {s + 10, 4}, {s - 1, 2}}, 0);
    struct Case {
        int16_t t;
        Outcome want;
    };
    const Case cases[] = {
        {94, {95, -1, 1, 1, 1}},
        {-96, {95, -1, 1, 1, 1}},
        {95, {95, -1, 1, 3, 3}},
        {500, {95, -1, 1, 3, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(e, [&](SearchState& x, int&) { return NULL_TEST(x, c.t, 1, s); }), c.want) << c.t;
    }
}

TEST(Search, ScoutReSearchesOnlyAMoveThatBeatsTheBest) {
    const int s = 45;
    // Depth 2. Move s-10 (20F) is first; its reply s-20 (10c) leaves it 200 - 1 + reply value.
    // Move s+10 (10c) is second; behind it lies a 20F for the opponent.
    SearchState first_best = board_with(s, {{s - 10, 7}, {s - 20, 0}, {s + 10, 0}, {s + 20, 7}}, 0);
    Outcome o = run(first_best, [&](SearchState& x, int& b) { return SCOUT(x, 2, s, b); });
    // Root 2 moves, each child one reply: no re-search.
    EXPECT_EQ(o.branches, 2 + 1 + 1);
    EXPECT_EQ(o.best, s - 10);
    // A first move that loses its 20F's worth to the reply, and a cheap second move that is better.
    SearchState second_best = board_with(s, {{s - 10, 6}, {s - 20, 7}, {s + 10, 5}, {s + 20, 0}}, 0);
    Outcome r = run(second_best, [&](SearchState& x, int& b) { return SCOUT(x, 2, s, b); });
    EXPECT_EQ(r.best, s + 10);
    // Re-search: one more branch and the second child searched again (one node, one branch).
    EXPECT_EQ(r.branches, 2 + 1 + 1 + 1 + 1);
    EXPECT_EQ(r.nodes, 1 + 1 + 1 + 1);
}

TEST(Search, DepthZeroSearchesToTheEndOfTheGame) {
    // A game some 60 moves in, where depth 30 also reaches every end.
    Engine game;
    for (uint64_t seed = 1;; ++seed) {
        game = dealt(seed, 60, 1);
        if (!GAME_OVER(game)) break;
    }
    SearchState e = search_state(game);
    const int s = e.MARKER;
    Outcome deep = run(e, [&](SearchState& x, int& b) { return ALPHA_BETA(x, kMinValue, kMaxValue, 0, s, b); });
    Outcome full = run(e, [&](SearchState& x, int& b) { return ALPHA_BETA(x, kMinValue, kMaxValue, 30, s, b); });
    EXPECT_EQ(deep, full);
    EXPECT_EQ(deep.leaves, 0);
    EXPECT_TRUE(deep.value >= kWinBonus || deep.value <= -kWinBonus || deep.value == 0) << deep;
}

}  // namespace
}  // namespace coinboard
