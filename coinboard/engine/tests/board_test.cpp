/*
 * Checks the engine's board rules: the template, the deal, the move list, human moves, replay, the
 * end of a game and take-back. Positions come from two fixtures, dealt with a seed and a number of
 * moves, and board_with with a marker square and a few coins. Squares run row by row in steps of
 * 10, so 12 is column 1, row 1, and 100 is column 9, row 9. A code below kEmpty is a coin, 0
 * included. Replay and take-back are judged by comparing two engines through expect_same_position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "coinboard/engine/board.h"
#include "engine_fixtures.h"

namespace coinboard {
namespace {

using testing::board_with;
using testing::dealt;

TEST(Board, TemplateHasBorderCentreAndEightyPlayingSquares) {
    int border = 0, playing = 0;
    for (int i = 1; i <= kBoardCells; ++i) {
        int col = square_col(i), row = square_row(i);
        bool inside = col >= 1 && col <= 9 && row >= 1 && row <= 9;
        if (!inside) {
            EXPECT_EQ(BOARD_TEMPLATE[i], kBorder) << i;
            ++border;
        } else if (i == kCentre) {
            EXPECT_EQ(BOARD_TEMPLATE[i], kEmpty);
        } else {
            EXPECT_EQ(BOARD_TEMPLATE[i], 0) << i;
            ++playing;
        }
    }
    EXPECT_EQ(playing, 80);
    // The 81 are the 80 playing squares and the centre. With rows 10 apart, one border cell serves
    // as the right edge of a row and the left edge of the next: 10 cells above, 10 below and 11,
    // 21, ... 101 between make 30.
    EXPECT_EQ(border, 111 - 81);
}

TEST(Board, NewGameDealsOneCoinOnEveryPlayingSquareAndResets) {
    // An odd number of moves leaves side 1 to play and the marker off the centre, so the checks on
    // SIDE and MARKER fail if NEW_GAME leaves those fields alone.
    Engine e = dealt(7, 5);
    e.LAST_EVAL = 99;
    e.NODES = e.BRANCHES = e.LEAVES = 5;
    NEW_GAME(e);
    for (int i = 1; i <= kBoardCells; ++i) {
        if (BOARD_TEMPLATE[i] == 0)
            EXPECT_LT(e.BOARD[i], kEmpty) << i;
        else
            EXPECT_EQ(e.BOARD[i], BOARD_TEMPLATE[i]) << i;
    }
    EXPECT_EQ(e.START_BOARD, e.BOARD);
    EXPECT_EQ(e.MOVE_COUNT, 0);
    EXPECT_EQ(e.MARKER, kCentre);
    EXPECT_EQ(e.MARKER_COL, 5);
    EXPECT_EQ(e.MARKER_ROW, 5);
    EXPECT_EQ(e.SIDE, 0);
    EXPECT_EQ(e.SCORE[0], 0);
    EXPECT_EQ(e.SCORE[1], 0);
    EXPECT_EQ(e.LAST_EVAL, 0);
    EXPECT_EQ(e.NODES + e.BRANCHES + e.LEAVES, 0);
    EXPECT_FALSE(GAME_OVER(e));
}

TEST(Board, SameSeedDealsSameBoardAndCoinOddsFollowThresholds) {
    EXPECT_EQ(dealt(42).BOARD, dealt(42).BOARD);
    EXPECT_NE(dealt(42).BOARD, dealt(43).BOARD);
    // Over many deals each code comes up at the rate its thresholds give.
    const double expected[8] = {0.08, 0.14, 0.16, 0.18, 0.16, 0.12, 0.10, 0.06};
    int seen[8] = {};
    const int deals = 500;
    for (int seed = 0; seed < deals; ++seed) {
        Engine e = dealt(static_cast<uint64_t>(seed));
        for (int i = 12; i <= 100; ++i)
            if (e.BOARD[i] < kEmpty) ++seen[e.BOARD[i]];
    }
    // 500 deals give 40000 coins, so code 0 is expected about 3200 times and may be off by 400.
    // The seeds are fixed, so the counts are the same on each run.
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(seen[k] / (80.0 * deals), expected[k], 0.01) << "code " << k;
}

TEST(Board, GenMovesOrdersByCoinThenDirection) {
    struct Case {
        const char* name;
        SearchState e;
        std::vector<int> squares;
    };
    const int s = 45;  // column 4, row 4
    // The coins are set in a different order from the one expected, so the order must come from
    // GEN_MOVES. From square 12, 22 and 23 both hold 5 and +10 comes before +11, then 13 follows
    // with its 1. From square 100, 89 holds code 0 and must still be listed, last.
    std::vector<Case> cases = {
        // In direction order: -11 holds 3, -10 holds 7, -9 holds 3, -1 holds 0.
        {"7 before the two 3s in direction order, then 0",
         board_with(s, {{s - 11, 3}, {s - 10, 7}, {s - 9, 3}, {s - 1, 0}}), {s - 10, s - 11, s - 9, s - 1}},
        {"equal coins keep direction order", board_with(s, {{s + 11, 2}, {s - 11, 2}, {s + 1, 2}}),
         {s - 11, s + 1, s + 11}},
        {"empty neighbours give nothing", board_with(s, {}), {}},
        {"top-left corner: border cells give nothing", board_with(12, {{23, 5}, {13, 1}, {22, 5}}), {22, 23, 13}},
        {"bottom-right corner", board_with(100, {{89, 0}, {90, 7}, {99, 7}}), {90, 99, 89}},
    };
    for (const Case& c : cases) {
        MoveList list;
        GEN_MOVES(c.e.BOARD, c.e.MARKER, list);
        // Only the first count entries belong to the list; what the array holds after them is not
        // looked at.
        std::vector<int> got(list.square, list.square + list.count);
        EXPECT_EQ(got, c.squares) << c.name;
        for (int i = 0; i < list.count; ++i) EXPECT_EQ(list.coin[i], c.e.BOARD[list.square[i]]) << c.name;
    }
    // The first move list of a game has all eight neighbours of the centre.
    MoveList first;
    GEN_MOVES(dealt(3).BOARD, kCentre, first);
    EXPECT_EQ(first.count, 8);
}

TEST(Board, GenMovesListsEveryCoinAroundOnceInMoveOrder) {
    std::mt19937 random(5);
    for (int round = 0; round < 2000; ++round) {
        Board board = board_with(kCentre, {}).BOARD;
        // Only playing squares are overwritten: the border has to stay, since GEN_MOVES looks at
        // all eight neighbours even from an edge square.
        for (int i = 12; i <= 100; ++i)
            if (board[i] != kBorder) board[i] = static_cast<uint8_t>(random() % 9);
        // The square moved from may itself hold a coin here, unlike in a game, where the marker
        // stands on an emptied square. Only its neighbours matter to the list.
        for (int s = 12; s <= 100; ++s) {
            if (board[s] == kBorder) continue;
            MoveList list;
            GEN_MOVES(board, s, list);
            // Each move's direction (1 to 8) and coin; every neighbour with a
            // coin is there once.
            std::vector<std::pair<int, int>> moves;
            for (int i = 0; i < list.count; ++i) {
                // The search starts at index 1, as directions are numbered 1 to 8. An offset that
                // is not in the table yields the table's size, which the next check rejects.
                const int d = static_cast<int>(std::find(DIRECTION.begin() + 1, DIRECTION.end(), list.square[i] - s) -
                                               DIRECTION.begin());
                ASSERT_LE(d, 8) << "square " << s << ": " << int(list.square[i]) << " is no neighbour";
                ASSERT_EQ(list.coin[i], board[list.square[i]]) << "square " << s;
                ASSERT_LT(list.coin[i], kEmpty) << "square " << s;
                moves.push_back({d, list.coin[i]});
            }
            int coins_around = 0;
            for (int d = 1; d <= 8; ++d) coins_around += board[s + DIRECTION[d]] < kEmpty;
            // Each listed square is a neighbour with a coin and, by the order check below, none
            // comes twice, so equal counts mean that none is missing.
            ASSERT_EQ(list.count, coins_around) << "square " << s;
            // Highest coin first; equal coins in direction order, which
            // also rules out a neighbour listed twice.
            for (std::size_t i = 1; i < moves.size(); ++i) {
                const auto [d0, k0] = moves[i - 1];
                const auto [d1, k1] = moves[i];
                ASSERT_TRUE(k0 > k1 || (k0 == k1 && d0 < d1)) << "square " << s << " move " << i;
            }
        }
    }
}

TEST(Board, PlayHumanTakesTheCoinAndMovesTheMarker) {
    Engine e = dealt(11);
    // Read before the move, which empties the square. Column 4, row 4 is one row (10) and one
    // column (1) before the centre, hence the 11.
    uint8_t coin = e.BOARD[kCentre - 11];
    PLAY_HUMAN(e, 4, 4);
    EXPECT_EQ(e.BOARD[kCentre - 11], kEmpty);
    EXPECT_EQ(e.SCORE[0], COIN_VALUE[coin]);
    EXPECT_EQ(e.SIDE, 1);
    EXPECT_EQ(e.MARKER, kCentre - 11);
    EXPECT_EQ(e.MARKER_COL, 4);
    EXPECT_EQ(e.MARKER_ROW, 4);
    EXPECT_EQ(e.MOVE_COUNT, 1);
    // HISTORY is filled from index 1, so the latest move is at HISTORY[MOVE_COUNT].
    EXPECT_EQ(e.HISTORY[1], kCentre - 11);
}

TEST(Board, PlayHumanIgnoresIllegalSquares) {
    Engine start = dealt(11, 2);  // marker away from the centre, centre empty
    struct Case {
        const char* name;
        int col, row;
    };
    // Two moves from the centre keep the marker within columns and rows 3 to 7, so adding 2 gives
    // 9 at most: those cases are refused for distance, not for leaving the board.
    const int mc = start.MARKER_COL, mr = start.MARKER_ROW;
    const Case cases[] = {
        {"marker's own square", mc, mr},
        {"two columns away", mc + 2, mr},
        {"two rows away", mc, mr + 2},
        {"off the board", 0, 0},
        {"far off the board", 40, -7},
    };
    for (const Case& c : cases) {
        Engine e = start;
        PLAY_HUMAN(e, c.col, c.row);
        EXPECT_EQ(e.BOARD, start.BOARD) << c.name;
        EXPECT_EQ(e.MOVE_COUNT, start.MOVE_COUNT) << c.name;
        EXPECT_EQ(e.SIDE, start.SIDE) << c.name;
    }
    // A neighbour that has been emptied.
    Engine e = dealt(11, 1);
    // After one move the marker is next to the centre, so this square is near enough and on the
    // board; only the missing coin makes it illegal.
    int back_to_centre_col = 5, back_to_centre_row = 5;
    Engine before = e;
    PLAY_HUMAN(e, back_to_centre_col, back_to_centre_row);
    EXPECT_EQ(e.BOARD, before.BOARD);
    EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT);
}

// Leaves out MOVE_COUNT, the history and the search counters; callers check those they care about
// themselves.
void expect_same_position(const Engine& a, const Engine& b, const char* what) {
    EXPECT_EQ(a.BOARD, b.BOARD) << what;
    EXPECT_EQ(a.SCORE, b.SCORE) << what;
    EXPECT_EQ(a.SIDE, b.SIDE) << what;
    EXPECT_EQ(a.MARKER, b.MARKER) << what;
    EXPECT_EQ(a.MARKER_COL, b.MARKER_COL) << what;
    EXPECT_EQ(a.MARKER_ROW, b.MARKER_ROW) << what;
}

TEST(Board, ReplayRebuildsTheLiveGameUntilItEnds) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Engine e = dealt(seed);
        std::mt19937 random(static_cast<unsigned>(seed));
        // Each move empties a square, so the loop ends after 80 moves at most.
        while (!GAME_OVER(e)) {
            MoveList list;
            GEN_MOVES(e.BOARD, e.MARKER, list);
            // The remainder needs a count above zero, which holds as long as GAME_OVER is false
            // only when a move exists.
            play_move(e, list.square[random() % list.count]);
            // REPLAY works on a copy, so a wrong rebuild shows up at the move that caused it and
            // does not spread into the live game.
            Engine replayed = e;
            REPLAY(replayed, replayed.MOVE_COUNT);
            expect_same_position(replayed, e, "replay");
            ASSERT_EQ(replayed.MOVE_COUNT, e.MOVE_COUNT);
        }
        EXPECT_LE(e.MOVE_COUNT, kMaxGameMoves);
        // At the end the side to move has no move, whichever side it is.
        MoveList none;
        GEN_MOVES(e.BOARD, e.MARKER, none);
        EXPECT_EQ(none.count, 0);
    }
}

TEST(Board, GameOverWithEitherSideToMove) {
    // No move leaves side 0 to play, one move leaves side 1.
    for (int moves = 0; moves < 2; ++moves) {
        Engine e = dealt(1, moves);
        int marker = e.MARKER;
        for (int d = 1; d <= 8; ++d)
            if (e.BOARD[marker + DIRECTION[d]] < kEmpty) e.BOARD[marker + DIRECTION[d]] = kEmpty;
        EXPECT_TRUE(GAME_OVER(e)) << "side " << e.SIDE;
        // Code 0 is the lowest coin and still a move. After at most one move the marker is in
        // columns 4 to 6, so the square to its right is a playing square.
        e.BOARD[marker + 1] = 0;
        EXPECT_FALSE(GAME_OVER(e));
    }
}

// Against the computer two moves go, so that the human is to move again: 4 moves become 2, 3
// become 1. Between humans one goes. With fewer moves played than that, the game returns to its
// start.
TEST(Board, TakeBackAgainstTheComputerAndBetweenHumans) {
    struct Case {
        const char* name;
        int moves;
        bool computer0, computer1;
        int remaining;
    };
    const Case cases[] = {
        {"human side 0 against computer, after the computer's reply", 4, false, true, 2},
        {"human side 1 against computer side 0, after side 0 played", 3, true, false, 1},
        {"between humans one move goes", 5, false, false, 4},
        {"against the computer with one move", 1, true, false, 0},
        {"against the computer at the start", 0, false, true, 0},
        {"between humans at the start", 0, false, false, 0},
    };
    for (const Case& c : cases) {
        Engine e = dealt(9, c.moves, 3);
        e.IS_COMPUTER = {c.computer0, c.computer1};
        e.NODES = 17;
        e.LAST_EVAL = 5;
        // Values no square has, so the checks below show that TAKE_BACK sets both even when there
        // is nothing to take back.
        int col = -1, row = -1;
        TAKE_BACK(e, col, row);
        EXPECT_EQ(e.MOVE_COUNT, c.remaining) << c.name;
        // The same game dealt with fewer moves serves as the expected position; this relies on
        // equal arguments giving the same first moves.
        Engine want = dealt(9, c.remaining, 3);
        expect_same_position(e, want, c.name);
        EXPECT_EQ(col, e.MARKER_COL) << c.name;
        EXPECT_EQ(row, e.MARKER_ROW) << c.name;
        // Taking back must leave the search counts and the last evaluation as they were.
        EXPECT_EQ(e.NODES, 17) << c.name;
        EXPECT_EQ(e.LAST_EVAL, 5) << c.name;
    }
}

}  // namespace
}  // namespace coinboard
