/*
 * Checks COMPUTER_MOVE from the outside: the square it plays, the value and counters it leaves,
 * and what it does when stopped. Most tests copy the Engine before the move, then compare the
 * result with that copy, with a direct run_search on a copy, or with the game replayed from
 * HISTORY. The ComputerStop tests point e.stop at an atomic flag, which must outlive the search.
 * The latest move is read as HISTORY[MOVE_COUNT].
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "coinboard/computer.h"
#include "coinboard/evaluation.h"
#include "coinboard/search.h"
#include "engine_fixtures.h"

namespace coinboard {
namespace {

using testing::dealt;

// Asked for 'I' below depth 8, COMPUTER_MOVE must search as 'A' and leave 'A' in ALGORITHM; from 8
// on the letter stays. Depths 7 and 8 are the two sides of that limit. The expected value, square
// and counters come from running the letter directly on a copy.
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
        e.ALGORITHM[e.SIDE] = kIterPvsLetter;
        // Saved because the move passes the turn, after which e.SIDE no longer names the side that
        // played.
        const int side = e.SIDE;
        Engine by_hand = e;
        // run_search works from DIFF as the caller sets it: the score of the side to move less the
        // other's.
        by_hand.DIFF = static_cast<int16_t>(e.SCORE[side] - e.SCORE[kOtherSide[side]]);
        int best = -1;
        int16_t value = run_search(by_hand, c.letter_after, c.depth, best);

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
        // Leftover counts from an earlier search; if COMPUTER_MOVE added to them, the comparison
        // with the fresh search below would fail.
        e.NODES = e.BRANCHES = e.LEAVES = 1000000;
        // Minimax cuts nothing, so it gets a smaller depth. The others use 8, the least depth at
        // which 'I' is not replaced by 'A'.
        const uint8_t depth = letter == 'M' ? 5 : 8;
        const Engine before = e;
        MoveList moves;
        GEN_MOVES(e, e.MARKER, moves);

        int col = 0, row = 0;
        COMPUTER_MOVE(e, depth, col, row);
        const int played = e.HISTORY[e.MOVE_COUNT];
        EXPECT_NE(std::find(moves.square, moves.square + moves.count, played), moves.square + moves.count);
        EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT + 1);
        // The coin is looked up on the board from before the move.
        EXPECT_EQ(e.SCORE[1], before.SCORE[1] + COIN_VALUE[before.BOARD[played]]);
        EXPECT_EQ(e.SCORE[0], before.SCORE[0]);
        EXPECT_EQ(e.SIDE, 0);
        EXPECT_EQ(e.MARKER, played);
        EXPECT_EQ(col, square_col(played));
        EXPECT_EQ(row, square_row(played));
        // The counters describe this move only: the same search from scratch.
        Engine fresh = before;
        // The copy still holds the leftover counts, so they are cleared before the search runs by
        // hand.
        fresh.NODES = fresh.BRANCHES = fresh.LEAVES = 0;
        fresh.DIFF = static_cast<int16_t>(before.SCORE[1] - before.SCORE[0]);
        int best = -1;
        EXPECT_EQ(run_search(fresh, letter, depth, best), e.LAST_EVAL) << letter;
        EXPECT_EQ(best, played) << letter;
        EXPECT_EQ(e.NODES, fresh.NODES) << letter;
        EXPECT_EQ(e.BRANCHES, fresh.BRANCHES) << letter;
        EXPECT_EQ(e.LEAVES, fresh.LEAVES) << letter;
        // Nothing but the move itself changed the game.
        Engine replayed = e;
        // Rebuilds the copy from its history, so a square or score that the search failed to
        // restore would show up as a difference.
        REPLAY(replayed, replayed.MOVE_COUNT);
        EXPECT_EQ(replayed.BOARD, e.BOARD);
        EXPECT_EQ(replayed.SCORE, e.SCORE);
    }
}

TEST(Computer, FinishedGameIsLeftAlone) {
    Engine e = dealt(17, 2);
    // Empties the marker's neighbours so that no move is left. Squares already at kEmpty or above
    // keep their value.
    for (int d = 1; d <= 8; ++d)
        if (e.BOARD[e.MARKER + DIRECTION[d]] < kEmpty) e.BOARD[e.MARKER + DIRECTION[d]] = kEmpty;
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
    EXPECT_LE(e.MOVE_COUNT, kMaxMoves);
    Engine replayed = e;
    REPLAY(replayed, replayed.MOVE_COUNT);
    EXPECT_EQ(replayed.SCORE, e.SCORE);
    EXPECT_EQ(replayed.MARKER, e.MARKER);
}

// The position must be the one before the move, since the moves are generated from its marker.
bool is_move(const Engine& before, int square) {
    MoveList moves;
    GEN_MOVES(before, before.MARKER, moves);
    return std::find(moves.square, moves.square + moves.count, square) != moves.square + moves.count;
}

// The game after a move must be the game its history replays to.
void expect_consistent(const Engine& e) {
    // Works on a copy, so the game under test stays as it was.
    Engine replayed = e;
    REPLAY(replayed, replayed.MOVE_COUNT);
    EXPECT_EQ(replayed.BOARD, e.BOARD);
    EXPECT_EQ(replayed.SCORE, e.SCORE);
    EXPECT_EQ(replayed.MARKER, e.MARKER);
}

TEST(ComputerStop, RootBestIsTheMoveOfAFinishedSearch) {
    for (char letter : {'M', 'A', 'S', 'P', 'I'})
        for (uint8_t depth : {3, 7, 9}) {
            // Left out because Minimax visits every position. At depths 3 and 7 the letter 'I' is
            // played as 'A', so only depth 9 runs it as itself.
            if (letter == 'M' && depth == 9) continue;
            Engine e = dealt(29, 6, 1);
            e.ALGORITHM[e.SIDE] = letter;
            int col = 0, row = 0;
            COMPUTER_MOVE(e, depth, col, row);
            EXPECT_EQ(e.root_best, e.HISTORY[e.MOVE_COUNT]) << letter << int(depth);
        }
}

// With the flag up from the start no root move gets valued, so the first generated move is played
// with value 0. The limit of 2 nodes shows that the search gave up at once.
TEST(ComputerStop, StoppedBeforeItStartsPlaysTheFirstMove) {
    const std::atomic<bool> stop{true};
    for (char letter : {'M', 'A', 'S', 'P', 'I'}) {
        Engine e = dealt(31, 3);
        e.ALGORITHM[e.SIDE] = letter;
        e.stop = &stop;
        const Engine before = e;
        MoveList moves;
        GEN_MOVES(e, e.MARKER, moves);
        int col = 0, row = 0;
        COMPUTER_MOVE(e, 12, col, row);
        EXPECT_EQ(e.HISTORY[e.MOVE_COUNT], moves.square[0]) << letter;
        EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT + 1) << letter;
        EXPECT_EQ(e.LAST_EVAL, 0) << letter;
        EXPECT_LE(e.NODES, 2u) << letter;
        expect_consistent(e);
    }
}

TEST(ComputerStop, StopsADeepSearchPromptlyWithALegalMove) {
    // Minimax at depth 13 takes many seconds; stopped after 0.2 s it plays
    // the best move found so far and leaves the board as it was otherwise.
    for (char letter : {'M', 'I'}) {
        Engine e = dealt(42, 4);
        e.ALGORITHM[e.SIDE] = letter;
        std::atomic<bool> stop{false};
        e.stop = &stop;
        const Engine before = e;
        // The thread holds a reference to stop, a local of this pass of the loop, so it must be
        // joined before the pass ends. Relaxed order is enough, as the flag publishes no other
        // data.
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop.store(true, std::memory_order_relaxed);
        });
        const auto start = std::chrono::steady_clock::now();
        int col = 0, row = 0;
        COMPUTER_MOVE(e, letter == 'M' ? 13 : 40, col, row);
        // Taken before the join, so that only the move itself is timed.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stopper.join();
        // Far above the 0.2 s delay, to leave room for a slow machine.
        EXPECT_LT(seconds, 5.0) << letter;
        EXPECT_TRUE(is_move(before, e.HISTORY[e.MOVE_COUNT])) << letter;
        EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT + 1) << letter;
        EXPECT_GT(e.NODES, 0u) << letter;
        expect_consistent(e);
    }
}

}  // namespace
}  // namespace coinboard
