/*
 * Checks the scoring that the searches rest on: the score of a finished game, the evaluation of a
 * leaf, and the running difference as moves are made and taken back. Boards are laid out as coin
 * codes, while the Position built from them holds coin values, in which the sums are written.
 * Values are seen from the side to move, so the sign turns with each move.
 */
#include <gtest/gtest.h>

#include "coinboard/engine/position.h"
#include "engine_fixtures.h"

namespace coinboard {
namespace {

using testing::board_with;

TEST(Evaluation, EndScoreRewardsWinsAndPrefersWiderMargins) {
    struct Case {
        int16_t diff, score;
    };
    // A win adds 16500 to the margin and a loss subtracts it: 3 gives 16503 and -400 gives -16900,
    // while a draw stays 0.
    const Case cases[] = {{0, 0}, {3, 16503}, {-3, -16503}, {1, 16501}, {-400, -16900}, {4000, 20500}};
    for (Case c : cases) EXPECT_EQ(END_SCORE(c.diff), c.score) << "diff " << c.diff;
}

TEST(Evaluation, LeafEvalTakesTheCoinAndFearsTheBestReply) {
    const int s = 45;
    struct Case {
        const char* name;
        SearchState e;
        int target;
        // In the first row the coin of code 3 is worth 10 and code 7 is worth 200, so 12 + 10 -
        // 200 = -178. Of several neighbours only the dearest counts.
        int16_t negated;  // -LEAF_EVAL: DIFF + coin taken - best coin next to the target
    };
    const Case cases[] = {
        {"next to a 20F", board_with(s, {{s + 1, 3}, {s + 2, 7}}, 12), s + 1, 12 + 10 - 200},
        {"only empty cells and the marker around", board_with(s, {{s + 1, 5}}, -7), s + 1, -7 + 50},
        {"next to the border", board_with(13, {{12, 6}, {23, 1}}, 0), 12, 100 - 2},
        {"best of several neighbours", board_with(s, {{s - 10, 0}, {s - 20, 4}, {s - 21, 6}, {s - 19, 2}}, 5),
         s - 10, 5 + 1 - 100},
        {"the corner cell 100 sees the extra border cell", board_with(89, {{100, 7}, {99, 0}}, 0), 100, 200 - 1},
    };
    for (const Case& c : cases) {
        Position p = position_of(c.e);
        const auto before = p.cells;
        EXPECT_EQ(-LEAF_EVAL(p, c.target), c.negated) << c.name;
        EXPECT_EQ(p.LEAVES, 1) << c.name;
        EXPECT_EQ(p.cells, before) << c.name;
    }
}

// On every playing square, each neighbour in turn holds the best coin (a
// 10F among 50c), or every neighbour is empty; all other squares hold 20F,
// which the evaluation must not see.
TEST(Evaluation, LeafEvalSeesEachNeighbourAndNothingElse) {
    for (int s = 12; s <= 100; ++s) {
        if (BOARD_TEMPLATE[s] == kBorder) continue;
        for (int best = 0; best <= 8; ++best) {
            // Direction 0 stands for no neighbouring coin; directions that lead onto the border
            // are skipped, as no coin can lie there.
            if (best != 0 && BOARD_TEMPLATE[s + DIRECTION[best]] == kBorder) continue;
            SearchState e = board_with(kCentre, {}, 5);
            for (int i = 12; i <= 100; ++i)
                if (e.BOARD[i] != kBorder) e.BOARD[i] = 7;
            for (int d = 1; d <= 8; ++d) {
                const int n = s + DIRECTION[d];
                // The best neighbour is worth 100 and the others 5. Reading any farther square
                // would bring in a 200 and spoil the sum.
                if (e.BOARD[n] != kBorder) e.BOARD[n] = best == 0 ? kEmpty : d == best ? 6 : 2;
            }
            e.BOARD[s] = 4;
            Position p = position_of(e);
            const int16_t reply = best == 0 ? 0 : 100;
            // With a coin next to it the result is 100 - 5 - 20 = 75, without one -25.
            EXPECT_EQ(LEAF_EVAL(p, s), reply - 5 - 20) << "square " << s << " best direction " << best;
        }
    }
}

TEST(Evaluation, MakeAndUnmakeKeepTheDifferenceFromTheSideToMove) {
    Position p = position_of(board_with(kCentre, {{kCentre + 1, 6}, {kCentre + 2, 3}}, 30));
    const uint8_t first = make_move(p, kCentre + 1);  // the mover had +30 and takes 100; the other side now sees -130
    EXPECT_EQ(first, 100);
    EXPECT_EQ(p.DIFF, -130);
    EXPECT_EQ(cell(p, kCentre + 1), 0);
    // The mover stands at -130 and takes 10, giving -120, which is 120 for the other side.
    const uint8_t second = make_move(p, kCentre + 2);
    EXPECT_EQ(p.DIFF, 120);
    // Moves are taken back in reverse order, each with the value make_move() returned, since the
    // emptied cell no longer tells what it held.
    unmake_move(p, kCentre + 2, second);
    unmake_move(p, kCentre + 1, first);
    EXPECT_EQ(p.DIFF, 30);
    EXPECT_EQ(cell(p, kCentre + 1), 100);
    EXPECT_EQ(cell(p, kCentre + 2), 10);
}

}  // namespace
}  // namespace coinboard
