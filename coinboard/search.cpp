#include "coinboard/search.h"

#include "coinboard/evaluation.h"

namespace coinboard {

// Each search takes its moves in GEN_MOVES order straight from the move
// set. The counters are kept in the procedure's frame and added once on
// the way out: BRANCHES by the moves taken up (plus re-searches), LEAVES by
// the leaf evaluations, which at depth 1 are exactly the moves taken up.
// Nothing reads the counters during a search, so the totals are the same
// as counting one by one.
//
// Most positions of a search are searched at depth 1. Each procedure has
// its depth-1 case written out once and inlined into the callers, so that
// these positions cost no call: they count as a node all the same.

namespace {

// MINIMAX at depth 1, and SCOUT at depth 1 (whose first flag plays no part
// there): every move valued by its leaf evaluation.
[[gnu::always_inline]] inline int16_t MINIMAX_1(Engine& e, int square, int& best) {
    COUNT(e.NODES);
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    int32_t taken = 0;
    do {
        int t;
        uint8_t k;
        NEXT_MOVE(moves, square, t, k);
        ++taken;
        int16_t v = static_cast<int16_t>(-LEAF_VALUE(e, t, k));
        best_square = v > max ? t : best_square;
        max = v > max ? v : max;
    } while (moves != 0);
    COUNT(e.BRANCHES, taken);
    COUNT(e.LEAVES, taken);
    best = best_square;
    return max;
}

// ALPHA_BETA at depth 1, and PV_SEARCH at depth 1.
[[gnu::always_inline]] inline int16_t ALPHA_BETA_1(Engine& e, int16_t alpha, int16_t beta, int square, int& best) {
    COUNT(e.NODES);
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    int32_t taken = 0;
    do {
        int t;
        uint8_t k;
        NEXT_MOVE(moves, square, t, k);
        ++taken;
        int16_t v = static_cast<int16_t>(-LEAF_VALUE(e, t, k));
        best_square = v > max ? t : best_square;
        max = v > max ? v : max;
        alpha = v > alpha ? v : alpha;
        // Tested after the move, so the first move is always taken up.
    } while (moves != 0 && alpha < beta);
    COUNT(e.BRANCHES, taken);
    COUNT(e.LEAVES, taken);
    best = best_square;
    return max;
}

[[gnu::always_inline]] inline int16_t NULL_TEST_1(Engine& e, int16_t t, int square) {
    COUNT(e.NODES);
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int32_t taken = 0;
    do {
        int s;
        uint8_t k;
        NEXT_MOVE(moves, square, s, k);
        ++taken;
        int16_t v = static_cast<int16_t>(-LEAF_VALUE(e, s, k));
        max = v > max ? v : max;
    } while (moves != 0 && max <= t);
    COUNT(e.BRANCHES, taken);
    COUNT(e.LEAVES, taken);
    return max;
}

}  // namespace

int16_t MINIMAX(Engine& e, uint8_t depth, int square, int& best) {
    if (depth == 1) return MINIMAX_1(e, square, best);
    COUNT(e.NODES);
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    int32_t taken = 0;
    int throw_away;
    const uint8_t child_depth = static_cast<uint8_t>(depth - 1);
    do {
        int t;
        uint8_t k;
        NEXT_MOVE(moves, square, t, k);
        ++taken;
        MAKE_MOVE(e, t, k);
        int16_t v = static_cast<int16_t>(-(child_depth == 1 ? MINIMAX_1(e, t, throw_away)
                                                            : MINIMAX(e, child_depth, t, throw_away)));
        UNMAKE_MOVE(e, t, k);
        best_square = v > max ? t : best_square;
        max = v > max ? v : max;
    } while (moves != 0);
    COUNT(e.BRANCHES, taken);
    best = best_square;
    return max;
}

int16_t ALPHA_BETA(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    if (depth == 1) return ALPHA_BETA_1(e, alpha, beta, square, best);
    COUNT(e.NODES);
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    int32_t taken = 0;
    int throw_away;
    const uint8_t child_depth = static_cast<uint8_t>(depth - 1);
    do {
        int t;
        uint8_t k;
        NEXT_MOVE(moves, square, t, k);
        ++taken;
        MAKE_MOVE(e, t, k);
        const int16_t child_alpha = static_cast<int16_t>(-beta);
        const int16_t child_beta = static_cast<int16_t>(-alpha);
        int16_t v = static_cast<int16_t>(-(child_depth == 1
                                               ? ALPHA_BETA_1(e, child_alpha, child_beta, t, throw_away)
                                               : ALPHA_BETA(e, child_alpha, child_beta, child_depth, t, throw_away)));
        UNMAKE_MOVE(e, t, k);
        best_square = v > max ? t : best_square;
        max = v > max ? v : max;
        alpha = v > alpha ? v : alpha;
        // Tested after the move, so the first move is always taken up.
    } while (moves != 0 && alpha < beta);
    COUNT(e.BRANCHES, taken);
    best = best_square;
    return max;
}

int16_t NULL_TEST(Engine& e, int16_t t, uint8_t depth, int square) {
    if (depth == 1) return NULL_TEST_1(e, t, square);
    COUNT(e.NODES);
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int32_t taken = 0;
    const uint8_t child_depth = static_cast<uint8_t>(depth - 1);
    const int16_t child_t = static_cast<int16_t>(-t - 1);
    do {
        int s;
        uint8_t k;
        NEXT_MOVE(moves, square, s, k);
        ++taken;
        MAKE_MOVE(e, s, k);
        int16_t v = static_cast<int16_t>(
            -(child_depth == 1 ? NULL_TEST_1(e, child_t, s) : NULL_TEST(e, child_t, child_depth, s)));
        UNMAKE_MOVE(e, s, k);
        max = v > max ? v : max;
    } while (moves != 0 && max <= t);
    COUNT(e.BRANCHES, taken);
    return max;
}

int16_t SCOUT(Engine& e, uint8_t depth, int square, int& best) {
    if (depth == 1) return MINIMAX_1(e, square, best);
    COUNT(e.NODES);
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    int32_t taken = 0;
    bool first = true;
    int throw_away;
    const uint8_t child_depth = static_cast<uint8_t>(depth - 1);
    do {
        int t;
        uint8_t k;
        NEXT_MOVE(moves, square, t, k);
        ++taken;
        int16_t v;
        MAKE_MOVE(e, t, k);
        if (first) {
            v = static_cast<int16_t>(-SCOUT(e, child_depth, t, throw_away));
            first = false;
        } else {
            v = static_cast<int16_t>(-NULL_TEST(e, static_cast<int16_t>(-max - 1), child_depth, t));
            // The test says the move beats the best so far: value it exactly.
            if (v > max) {
                ++taken;
                v = static_cast<int16_t>(-SCOUT(e, child_depth, t, throw_away));
            }
        }
        UNMAKE_MOVE(e, t, k);
        best_square = v > max ? t : best_square;
        max = v > max ? v : max;
    } while (moves != 0);
    COUNT(e.BRANCHES, taken);
    best = best_square;
    return max;
}

int16_t PV_SEARCH(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    if (depth == 1) return ALPHA_BETA_1(e, alpha, beta, square, best);
    COUNT(e.NODES);
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    int32_t taken = 0;
    bool first = true;
    int throw_away;
    const uint8_t child_depth = static_cast<uint8_t>(depth - 1);
    do {
        int t;
        uint8_t k;
        NEXT_MOVE(moves, square, t, k);
        ++taken;
        int16_t v;
        MAKE_MOVE(e, t, k);
        if (first) {
            v = static_cast<int16_t>(-PV_SEARCH(e, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha),
                                                child_depth, t, throw_away));
            first = false;
        } else {
            v = static_cast<int16_t>(-NULL_TEST(e, static_cast<int16_t>(-alpha - 1), child_depth, t));
            // At depth 2 the test's value is taken as it is; the re-search
            // window starts at the tested value.
            if (alpha < v && v < beta && depth > 2) {
                ++taken;
                v = static_cast<int16_t>(-PV_SEARCH(e, static_cast<int16_t>(-beta), static_cast<int16_t>(-v),
                                                    child_depth, t, throw_away));
            }
        }
        UNMAKE_MOVE(e, t, k);
        best_square = v > max ? t : best_square;
        max = v > max ? v : max;
        alpha = v > alpha ? v : alpha;
    } while (moves != 0 && alpha < beta);
    COUNT(e.BRANCHES, taken);
    best = best_square;
    return max;
}

}  // namespace coinboard
