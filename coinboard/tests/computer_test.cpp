#include <gtest/gtest.h>

#include <algorithm>

#include "coinboard/computer.h"
#include "coinboard/evaluation.h"
#include "coinboard/search.h"
#include "engine_fixtures.h"

namespace coinboard {
namespace {

using testing::dealt;

TEST(Computer, IterPvsBelowDepthEightPlaysByAlphaBetaForGood) {
    struct Case {
        uint8_t depth;
        char letter_after;
    };
    const Case cases[] = {{7, 'A'}, {1, 'A'}, {8, 'I'}, {9, 'I'}};
    for (Case c : cases) {
        Engine e = dealt(21, 11, 2);
        ASSERT_FALSE(GAME_OVER(e));
        e.IS_COMPUTER = {true, true};
        e.ALGORITHM[e.SIDE] = ITER_PVS_LETTER;
        const int side = e.SIDE;
        Engine by_hand = e;
        by_hand.DIFF = static_cast<int16_t>(e.SCORE[side] - e.SCORE[OTHER_SIDE[side]]);
        int best = -1;
        int16_t value = RUN_SEARCH(by_hand, c.letter_after, c.depth, best);

        int col = 0, row = 0;
        COMPUTER_MOVE(e, c.depth, col, row);
        EXPECT_EQ(e.ALGORITHM[side], c.letter_after) << int(c.depth);
        EXPECT_EQ(e.LAST_EVAL, value) << int(c.depth);
        EXPECT_EQ(e.HISTORY[e.MOVE_COUNT], best) << int(c.depth);
        EXPECT_EQ(e.NODES, by_hand.NODES) << int(c.depth);
        EXPECT_EQ(e.LEAVES, by_hand.LEAVES) << int(c.depth);
    }
}

TEST(Computer, MovePlaysTheSearchedSquareWithFreshCounters) {
    for (char letter : {'M', 'A', 'S', 'P', 'I'}) {
        Engine e = dealt(13, 9, 1);
        ASSERT_EQ(e.SIDE, 1);
        e.ALGORITHM[1] = letter;
        e.NODES = e.BRANCHES = e.LEAVES = 1000000;
        const uint8_t depth = letter == 'M' ? 5 : 8;
        const Engine before = e;
        MoveList moves;
        GEN_MOVES(e, e.MARKER, moves);

        int col = 0, row = 0;
        COMPUTER_MOVE(e, depth, col, row);
        const int played = e.HISTORY[e.MOVE_COUNT];
        EXPECT_NE(std::find(moves.square, moves.square + moves.count, played), moves.square + moves.count);
        EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT + 1);
        EXPECT_EQ(e.SCORE[1], before.SCORE[1] + COIN_VALUE[before.BOARD[played]]);
        EXPECT_EQ(e.SCORE[0], before.SCORE[0]);
        EXPECT_EQ(e.SIDE, 0);
        EXPECT_EQ(e.MARKER, played);
        EXPECT_EQ(col, square_col(played));
        EXPECT_EQ(row, square_row(played));
        // The counters describe this move only: the same search from scratch.
        Engine fresh = before;
        fresh.NODES = fresh.BRANCHES = fresh.LEAVES = 0;
        fresh.DIFF = static_cast<int16_t>(before.SCORE[1] - before.SCORE[0]);
        int best = -1;
        EXPECT_EQ(RUN_SEARCH(fresh, letter, depth, best), e.LAST_EVAL) << letter;
        EXPECT_EQ(best, played) << letter;
        EXPECT_EQ(e.NODES, fresh.NODES) << letter;
        EXPECT_EQ(e.BRANCHES, fresh.BRANCHES) << letter;
        EXPECT_EQ(e.LEAVES, fresh.LEAVES) << letter;
        // Nothing but the move itself changed the game.
        Engine replayed = e;
        REPLAY(replayed, replayed.MOVE_COUNT);
        EXPECT_EQ(replayed.BOARD, e.BOARD);
        EXPECT_EQ(replayed.SCORE, e.SCORE);
    }
}

TEST(Computer, FinishedGameIsLeftAlone) {
    Engine e = dealt(17, 2);
    for (int d = 1; d <= 8; ++d)
        if (e.BOARD[e.MARKER + DIRECTION[d]] < EMPTY) e.BOARD[e.MARKER + DIRECTION[d]] = EMPTY;
    ASSERT_TRUE(GAME_OVER(e));
    const Engine before = e;
    int col = 0, row = 0;
    COMPUTER_MOVE(e, 4, col, row);
    EXPECT_EQ(e.BOARD, before.BOARD);
    EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT);
    EXPECT_EQ(col, e.MARKER_COL);
    EXPECT_EQ(row, e.MARKER_ROW);
}

TEST(Computer, TwoComputersPlayAWholeGame) {
    Engine e = dealt(17);
    e.IS_COMPUTER = {true, true};
    e.ALGORITHM = {'S', 'P'};
    int col = 0, row = 0;
    while (!GAME_OVER(e)) COMPUTER_MOVE(e, 4, col, row);
    EXPECT_GE(e.MOVE_COUNT, 2);
    EXPECT_LE(e.MOVE_COUNT, MAX_MOVES);
    Engine replayed = e;
    REPLAY(replayed, replayed.MOVE_COUNT);
    EXPECT_EQ(replayed.SCORE, e.SCORE);
    EXPECT_EQ(replayed.MARKER, e.MARKER);
}

}  // namespace
}  // namespace coinboard
