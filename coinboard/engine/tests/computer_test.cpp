/*
 * Plays computer moves on seeded deals and compares each with a reference search of the same
 * position. The usual path is to copy the game, let the engine move, read the figures left in the
 * game through played(), and run plain_search() on the copy, since the move itself changes board,
 * marker and side. Other tests raise a stop flag before or during a search, or deepen under a time
 * limit, and check which move and figures come out. Replaying the history on a copy shows that a
 * move changed nothing beyond itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "coinboard/engine/computer.h"
#include "coinboard/engine/reference_search.h"
#include "coinboard/engine/values.h"
#include "engine_fixtures.h"

namespace coinboard {
namespace {

using testing::dealt;

// What the computer's move must give: the plain search of the letter from
// the side to move, with fresh counters.
struct Figures {
    int value;
    int best;
    uint64_t nodes, branches, leaves;
    // Compares all five members, so two searches that agree on value and square but visit a
    // different number of nodes still count as different.
    bool operator==(const Figures&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Figures& f) {
    return os << "value " << f.value << " best " << f.best << " nodes " << f.nodes << " branches " << f.branches
              << " leaves " << f.leaves;
}

Figures plain_search(const Engine& game, char letter, uint8_t depth) {
    SearchState e = search_state(game);
    int best = 0;
    int value = 0;
    switch (letter) {
        case kMinimaxLetter: value = reference::minimax(e, depth, e.MARKER, best); break;
        case kScoutLetter: value = reference::scout(e, depth, e.MARKER, best); break;
        case kPvSearchLetter: value = reference::pv_search(e, kMinValue, kMaxValue, depth, e.MARKER, best); break;
        case kIterPvsLetter: value = reference::iter_pvs(e, depth, e.MARKER, best); break;
        // Any letter without a case of its own, 'A' included, is searched by alpha-beta, so a
        // mistyped letter in a test table does not fail here.
        default: value = reference::alpha_beta(e, kMinValue, kMaxValue, depth, e.MARKER, best); break;
    }
    return {value, best, e.NODES, e.BRANCHES, e.LEAVES};
}

// The figures of the computer's move just made.
Figures played(const Engine& e) { return {e.LAST_EVAL, e.HISTORY[e.MOVE_COUNT], e.NODES, e.BRANCHES, e.LEAVES}; }

TEST(Computer, IterPvsBelowDepthEightPlaysByAlphaBetaForGood) {
    struct Case {
        uint8_t depth;
        char letter_after;
    };
    // The switch lies between 7 and 8: depths 1 and 7 leave the side on 'A', depths 8 and 9 leave
    // it on 'I'.
    const Case cases[] = {{7, 'A'}, {1, 'A'}, {8, 'I'}, {9, 'I'}};
    for (Case c : cases) {
        Engine e = dealt(21, 11, 2);
        ASSERT_FALSE(GAME_OVER(e));
        e.IS_COMPUTER = {true, true};
        e.ALGORITHM[e.SIDE] = kIterPvsLetter;
        // Saved now because the move passes the turn, after which e.SIDE names the opponent.
        const int side = e.SIDE;
        const Engine before = e;
        int col = 0, row = 0;
        COMPUTER_MOVE(e, c.depth, col, row);
        EXPECT_EQ(e.ALGORITHM[side], c.letter_after) << int(c.depth);
        EXPECT_EQ(played(e), plain_search(before, c.letter_after, c.depth)) << int(c.depth);
    }
    // The two searches count differently here, so the case of depth 7 tells
    // which one ran.
    const Engine e = dealt(21, 11, 2);
    // If both letters gave equal figures at depth 7, the comparison in the loop would pass
    // whichever search had run.
    EXPECT_NE(plain_search(e, 'A', 7), plain_search(e, 'I', 7));
}

// The search answers the request without touching the game or the side's
// settings: the result says the square, the figures and the algorithm it
// searched with, and only taking the result plays it and keeps that
// algorithm for the side.
TEST(Computer, SearchAnswersTheRequestAndTheGameTakesIt) {
    // The asked letter travels in the request and is not written to the game, so it may differ
    // from the side's own setting. Only {'I', 7} is searched by another letter than the one asked.
    const struct {
        char asked;
        uint8_t depth;
        char searched;
    } cases[] = {{'I', 7, 'A'}, {'I', 8, 'I'}, {'A', 5, 'A'}, {'S', 6, 'S'}};
    for (const auto& c : cases) {
        Engine e = dealt(21, 11, 2);
        const Engine before = e;
        const MoveResult result = search_move(e, MoveRequest{c.asked, c.depth, 0, 1}, e);
        EXPECT_EQ(result.algorithm, c.searched) << c.asked << int(c.depth);
        // Must be checked before take_move(), which is the step that stores the searched letter
        // for the side.
        EXPECT_EQ(e.ALGORITHM, before.ALGORITHM) << c.asked << int(c.depth);
        EXPECT_EQ(e.BOARD, before.BOARD);
        EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT);
        const Figures expected = plain_search(before, c.searched, c.depth);
        EXPECT_EQ(result.square, expected.best) << c.asked << int(c.depth);
        EXPECT_EQ(result.figures.LAST_EVAL, expected.value);
        EXPECT_EQ(result.figures.NODES, expected.nodes);
        EXPECT_EQ(result.figures.LAST_DEPTH, c.depth);
        EXPECT_FALSE(result.figures.LAST_STOPPED);

        const int side = e.SIDE;
        int col = 0, row = 0;
        take_move(e, result, col, row);
        EXPECT_EQ(played(e), expected) << c.asked << int(c.depth);
        EXPECT_EQ(e.ALGORITHM[side], c.searched);
        // The algorithm belongs to one side: for {'I', 7, 'A'} the mover ends on 'A' and the
        // opponent's letter stays as it was.
        EXPECT_EQ(e.ALGORITHM[kOtherSide[side]], before.ALGORITHM[kOtherSide[side]]);
    }
}

TEST(Computer, MovePlaysTheSearchedSquareWithFreshCounters) {
    // Side 1 to move on square 77 (G6), scores 16.2 to 13.5; the figures
    // of the plain searches.
    const struct {
        char letter;
        uint8_t depth;
        // In the order value, best, nodes, branches, leaves. For the single searches branches
        // equal nodes - 1 + leaves, as 1046 + 4084 = 5130 for 'M'; the 'I' row comes to one less,
        // 4196 + 6164 - 1 = 10359.
        Figures figures;
    } cases[] = {
        {'M', 5, {-45, 67, 1047, 5130, 4084}}, {'A', 8, {-10, 67, 3914, 8831, 4918}},
        {'S', 8, {-10, 67, 2713, 6484, 3772}}, {'P', 8, {-10, 67, 2630, 6251, 3622}},
        {'I', 8, {-10, 67, 4197, 10359, 6164}},
    };
    for (const auto& c : cases) {
        Engine e = dealt(13, 9, 1);
        ASSERT_EQ(e.SIDE, 1);
        ASSERT_EQ(e.MARKER, 77);
        e.ALGORITHM[1] = c.letter;
        // Large leftovers make a missing reset visible: 'M' would report 1001047 nodes instead of
        // 1047.
        e.NODES = e.BRANCHES = e.LEAVES = 1000000;
        const Engine before = e;

        int col = 0, row = 0;
        COMPUTER_MOVE(e, c.depth, col, row);
        EXPECT_EQ(played(e), c.figures) << c.letter;
        // The engine and the reference are each held to the written figures, so a change that
        // altered both in the same way would still fail.
        EXPECT_EQ(plain_search(before, c.letter, c.depth), c.figures) << c.letter;
        const int square = e.HISTORY[e.MOVE_COUNT];
        EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT + 1);
        // The coin is read from the board before the move, as the square no longer holds it
        // afterwards.
        EXPECT_EQ(e.SCORE[1], before.SCORE[1] + COIN_VALUE[before.BOARD[square]]);
        EXPECT_EQ(e.SCORE[0], before.SCORE[0]);
        EXPECT_EQ(e.SIDE, 0);
        EXPECT_EQ(e.MARKER, square);
        EXPECT_EQ(col, square_col(square));
        EXPECT_EQ(row, square_row(square));
        // Nothing but the move itself changed the game.
        Engine replayed = e;
        // Works on a copy so that e keeps the played result to compare with. A square or score
        // changed outside the recorded moves would differ here.
        REPLAY(replayed, replayed.MOVE_COUNT);
        EXPECT_EQ(replayed.BOARD, e.BOARD);
        EXPECT_EQ(replayed.SCORE, e.SCORE);
    }
}

TEST(Computer, FinishedGameIsLeftAlone) {
    Engine e = dealt(17, 2);
    // Empties the coins around the marker, which leaves no move. Codes below kEmpty are coins;
    // border cells fail the test and keep their code.
    for (int d = 1; d <= 8; ++d)
        if (e.BOARD[e.MARKER + DIRECTION[d]] < kEmpty) e.BOARD[e.MARKER + DIRECTION[d]] = kEmpty;
    ASSERT_TRUE(GAME_OVER(e));
    const Engine before = e;
    int col = 0, row = 0;
    COMPUTER_MOVE(e, 4, col, row);
    EXPECT_EQ(e.BOARD, before.BOARD);
    EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT);
    // With no move to report, the outputs must still be set, to the marker's own column and row
    // instead of the zeros passed in.
    EXPECT_EQ(col, e.MARKER_COL);
    EXPECT_EQ(row, e.MARKER_ROW);
}

TEST(Computer, TwoComputersPlayAWholeGame) {
    Engine e = dealt(17);
    e.IS_COMPUTER = {true, true};
    e.ALGORITHM = {'S', 'P'};
    int col = 0, row = 0;
    while (!GAME_OVER(e)) COMPUTER_MOVE(e, 4, col, row);
    // At least two moves means that both sides, and so both 'S' and 'P', had a turn.
    EXPECT_GE(e.MOVE_COUNT, 2);
    EXPECT_LE(e.MOVE_COUNT, kMaxGameMoves);
    Engine replayed = e;
    REPLAY(replayed, replayed.MOVE_COUNT);
    EXPECT_EQ(replayed.SCORE, e.SCORE);
    EXPECT_EQ(replayed.MARKER, e.MARKER);
}

// Needs the game as it was before the move: afterwards the marker has moved on and the square's
// coin is gone. Only the first moves.count entries of the list are searched.
bool is_move(const Engine& before, int square) {
    MoveList moves;
    GEN_MOVES(before.BOARD, before.MARKER, moves);
    return std::find(moves.square, moves.square + moves.count, square) != moves.square + moves.count;
}

// The game after a move must be the game its history replays to.
void expect_consistent(const Engine& e) {
    Engine replayed = e;
    REPLAY(replayed, replayed.MOVE_COUNT);
    EXPECT_EQ(replayed.BOARD, e.BOARD);
    EXPECT_EQ(replayed.SCORE, e.SCORE);
    EXPECT_EQ(replayed.MARKER, e.MARKER);
}

TEST(ComputerStop, RootBestIsTheMoveOfAFinishedSearch) {
    for (char letter : {'M', 'A', 'S', 'P', 'I'})
        for (uint8_t depth : {3, 7, 9}) {
            // Minimax prunes nothing, so its tree at depth 9 would take far longer than those of
            // the other letters.
            if (letter == 'M' && depth == 9) continue;
            SearchState state = search_state(dealt(29, 6, 1));
            // Zero is no playing square, since these start at 12, so a nonzero best proves that
            // the search set it.
            int best = 0;
            run_search(state, letter, depth, best);
            EXPECT_NE(best, 0) << letter << int(depth);
            EXPECT_EQ(state.root_best, best) << letter << int(depth);
        }
}

TEST(ComputerStop, StoppedBeforeItStartsPlaysTheFirstMove) {
    // Set before any search starts, so the outcome does not hang on timing. The engine holds only
    // a pointer to the flag, which therefore has to outlive the games using it.
    const std::atomic<bool> stop{true};
    for (char letter : {'M', 'A', 'S', 'P', 'I'}) {
        Engine e = dealt(31, 3);
        e.ALGORITHM[e.SIDE] = letter;
        e.stop = &stop;
        const Engine before = e;
        MoveList moves;
        // Listed before the move, because the expected square is the first one reachable from the
        // old marker.
        GEN_MOVES(e.BOARD, e.MARKER, moves);
        int col = 0, row = 0;
        COMPUTER_MOVE(e, 12, col, row);
        EXPECT_EQ(e.HISTORY[e.MOVE_COUNT], moves.square[0]) << letter;
        EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT + 1) << letter;
        // No search was completed, so the evaluation is reported as 0 and LAST_STOPPED tells it
        // apart from a real even score.
        EXPECT_EQ(e.LAST_EVAL, 0) << letter;
        EXPECT_TRUE(e.LAST_STOPPED) << letter;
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
        // A new flag for each letter; one left raised by 'M' would stop 'I' before it began.
        std::atomic<bool> stop{false};
        e.stop = &stop;
        const Engine before = e;
        // The thread writes to stop by reference, so it must be joined before stop goes out of
        // scope. Use no ASSERT between here and the join: it would return early and destroy a
        // joinable thread, which ends the program.
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Relaxed order is enough, as the flag carries no other data with it.
            stop.store(true, std::memory_order_relaxed);
        });
        const auto start = std::chrono::steady_clock::now();
        int col = 0, row = 0;
        COMPUTER_MOVE(e, letter == 'M' ? 13 : 40, col, row);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stopper.join();
        // The limit is far above the 200 ms wait, leaving room for a slow machine while still
        // failing if the search ran on to its full depth.
        EXPECT_LT(seconds, 5.0) << letter;
        EXPECT_TRUE(is_move(before, e.HISTORY[e.MOVE_COUNT])) << letter;
        EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT + 1) << letter;
        EXPECT_GT(e.NODES, 0u) << letter;
        EXPECT_TRUE(e.LAST_STOPPED) << letter;
        expect_consistent(e);
    }
}

// Under a time limit each depth is the computer's move at that depth: run
// to the end it plays what the set depth plays, counts included, and the
// side's algorithm is changed only as that depth's move would change it.
TEST(TimedMove, UnstoppedFindsWhatTheSetDepthFinds) {
    for (char letter : std::string("MASPI")) {
        for (uint8_t depth : {uint8_t{5}, uint8_t{9}}) {
            Engine e = dealt(17, 9, 1);
            ASSERT_FALSE(GAME_OVER(e));
            e.ALGORITHM[e.SIDE] = letter;
            // Copied before either move, so both start from the same position and the same letter.
            Engine untimed = e;
            int col = 0, row = 0;
            COMPUTER_MOVE(untimed, depth, col, row);
            timed_move(e, depth, col, row);
            EXPECT_EQ(played(e), played(untimed)) << letter << " depth " << int(depth);
            // With 'I' at depth 5 both games end on 'A'; at depth 9 both keep 'I', even though the
            // timed search also passes through depths below eight.
            EXPECT_EQ(e.ALGORITHM, untimed.ALGORITHM) << letter << " depth " << int(depth);
            EXPECT_EQ(e.LAST_DEPTH, depth);
            EXPECT_EQ(e.HISTORY, untimed.HISTORY);
            EXPECT_FALSE(e.LAST_STOPPED);
        }
    }
}

// Stopped (the clock ran out, or Esc), it plays the deepest depth it
// completed, with that depth's figures; stopped at once, depth 1's first.
TEST(TimedMove, StoppedPlaysTheDeepestCompletedDepth) {
    for (char letter : {'A', 'I'}) {
        for (int wait_ms : {0, 300}) {
            Engine e = dealt(42, 4);
            e.ALGORITHM[e.SIDE] = letter;
            // For a wait of 0 the flag starts raised, so that case does not depend on how soon the
            // thread runs.
            std::atomic<bool> stop{wait_ms == 0};
            e.stop = &stop;
            const Engine before = e;
            std::thread stopper([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
                stop.store(true, std::memory_order_relaxed);
            });
            int col = 0, row = 0;
            // Depth 60 is a ceiling not meant to be reached; the assertion on LAST_DEPTH below
            // confirms that the flag ended the search.
            timed_move(e, 60, col, row);
            stopper.join();
            EXPECT_EQ(e.ALGORITHM[before.SIDE], letter) << "the side's algorithm is kept";
            EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT + 1);
            if (wait_ms == 0) {
                MoveList moves;
                GEN_MOVES(before.BOARD, before.MARKER, moves);
                EXPECT_EQ(e.LAST_DEPTH, 1);
                EXPECT_EQ(e.HISTORY[e.MOVE_COUNT], moves.square[0]) << letter;
                EXPECT_TRUE(e.LAST_STOPPED) << "no depth completed";
                continue;
            }
            ASSERT_GT(e.LAST_DEPTH, 1) << letter;
            // The flag was raised during a deeper search, but the figures come from a depth that
            // ran to its end, so they are not marked as stopped.
            EXPECT_FALSE(e.LAST_STOPPED) << "a completed depth's figures";
            ASSERT_LT(e.LAST_DEPTH, 60) << letter;
            Engine at_depth = before;
            // The copy still points to the raised flag, which would stop this comparison move at
            // once.
            at_depth.stop = nullptr;
            COMPUTER_MOVE(at_depth, e.LAST_DEPTH, col, row);
            EXPECT_EQ(played(e), played(at_depth)) << letter << " depth " << int(e.LAST_DEPTH);
        }
    }
}

}  // namespace
}  // namespace coinboard
