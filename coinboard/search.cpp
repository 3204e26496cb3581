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
// Most positions of a search lie at the last few depths (half at depth 1,
// a quarter at depth 2...). MINIMAX, ALPHA_BETA and NULL_TEST are written
// once as templates on LEVEL, the depth when it is known when compiling
// (1 to INLINE_LEVELS) or 0 when it is not, so that positions at those
// depths are searched inline in their parent without a call. Each still
// counts as a node.
//
// A search that is asked to stop (STOP) looks at it at its nodes above the
// inline depths: such a node returns at once on entry and leaves its loop
// after a child, so the whole search unwinds, each level unmaking its move.
// The root (the only node on the marker's square, which is empty) records
// each better move as ROOT_BEST once its value is exact, and stops before
// a value that the stop has cut short can count.

namespace {

// The public procedures below dispatch depths 1 to 5 to their templates.
constexpr int INLINE_LEVELS = 5;

template <int LEVEL>
[[gnu::always_inline]] inline int16_t MINIMAX_AT(Engine& e, uint8_t depth, int square, int& best);
template <int LEVEL>
[[gnu::always_inline]] inline int16_t ALPHA_BETA_AT(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square,
                                                    int& best);
template <int LEVEL>
[[gnu::always_inline]] inline int16_t NULL_TEST_AT(Engine& e, int16_t t, uint8_t depth, int square);

template <int LEVEL>
inline int16_t MINIMAX_AT(Engine& e, uint8_t depth, int square, int& best) {
    COUNT(e.NODES);
    if constexpr (LEVEL == 0)
        if (STOPPED(e)) return 0;
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    uint64_t taken = 0;
    int throw_away;
    const uint8_t child_depth = static_cast<uint8_t>(depth - 1);
    do {
        int t;
        uint8_t k;
        NEXT_MOVE(moves, square, t, k);
        ++taken;
        int16_t v;
        if constexpr (LEVEL == 1) {
            v = static_cast<int16_t>(-LEAF_VALUE(e, t, k));
        } else {
            MAKE_MOVE(e, t, k);
            if constexpr (LEVEL >= 2)
                v = static_cast<int16_t>(-MINIMAX_AT<LEVEL - 1>(e, child_depth, t, throw_away));
            else
                v = static_cast<int16_t>(-(child_depth == INLINE_LEVELS
                                               ? MINIMAX_AT<INLINE_LEVELS>(e, child_depth, t, throw_away)
                                               : MINIMAX(e, child_depth, t, throw_away)));
            UNMAKE_MOVE(e, t, k);
            if constexpr (LEVEL == 0) {
                if (STOPPED(e)) break;
                if (v > max && square == e.MARKER) e.ROOT_BEST = t;
            }
        }
        best_square = v > max ? t : best_square;
        max = v > max ? v : max;
    } while (moves != 0);
    COUNT(e.BRANCHES, taken);
    if constexpr (LEVEL == 1) COUNT(e.LEAVES, taken);
    best = best_square;
    return max;
}

template <int LEVEL>
inline int16_t ALPHA_BETA_AT(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    COUNT(e.NODES);
    if constexpr (LEVEL == 0)
        if (STOPPED(e)) return 0;
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    uint64_t taken = 0;
    int throw_away;
    const uint8_t child_depth = static_cast<uint8_t>(depth - 1);
    do {
        int t;
        uint8_t k;
        NEXT_MOVE(moves, square, t, k);
        ++taken;
        int16_t v;
        if constexpr (LEVEL == 1) {
            v = static_cast<int16_t>(-LEAF_VALUE(e, t, k));
        } else {
            MAKE_MOVE(e, t, k);
            const int16_t child_alpha = static_cast<int16_t>(-beta);
            const int16_t child_beta = static_cast<int16_t>(-alpha);
            if constexpr (LEVEL >= 2)
                v = static_cast<int16_t>(
                    -ALPHA_BETA_AT<LEVEL - 1>(e, child_alpha, child_beta, child_depth, t, throw_away));
            else
                v = static_cast<int16_t>(
                    -(child_depth == INLINE_LEVELS
                          ? ALPHA_BETA_AT<INLINE_LEVELS>(e, child_alpha, child_beta, child_depth, t, throw_away)
                          : ALPHA_BETA(e, child_alpha, child_beta, child_depth, t, throw_away)));
            UNMAKE_MOVE(e, t, k);
            if constexpr (LEVEL == 0) {
                if (STOPPED(e)) break;
                if (v > max && square == e.MARKER) e.ROOT_BEST = t;
            }
        }
        best_square = v > max ? t : best_square;
        max = v > max ? v : max;
        alpha = v > alpha ? v : alpha;
        // Tested after the move, so the first move is always taken up.
    } while ((moves != 0) & (alpha < beta));
    COUNT(e.BRANCHES, taken);
    if constexpr (LEVEL == 1) COUNT(e.LEAVES, taken);
    best = best_square;
    return max;
}

template <int LEVEL>
inline int16_t NULL_TEST_AT(Engine& e, int16_t t, uint8_t depth, int square) {
    COUNT(e.NODES);
    if constexpr (LEVEL == 0)
        if (STOPPED(e)) return 0;
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    uint64_t taken = 0;
    const uint8_t child_depth = static_cast<uint8_t>(depth - 1);
    const int16_t child_t = static_cast<int16_t>(-t - 1);
    do {
        int s;
        uint8_t k;
        NEXT_MOVE(moves, square, s, k);
        ++taken;
        int16_t v;
        if constexpr (LEVEL == 1) {
            v = static_cast<int16_t>(-LEAF_VALUE(e, s, k));
        } else {
            MAKE_MOVE(e, s, k);
            if constexpr (LEVEL >= 2)
                v = static_cast<int16_t>(-NULL_TEST_AT<LEVEL - 1>(e, child_t, child_depth, s));
            else
                v = static_cast<int16_t>(-(child_depth == INLINE_LEVELS
                                               ? NULL_TEST_AT<INLINE_LEVELS>(e, child_t, child_depth, s)
                                               : NULL_TEST(e, child_t, child_depth, s)));
            UNMAKE_MOVE(e, s, k);
            if constexpr (LEVEL == 0)
                if (STOPPED(e)) break;
        }
        max = v > max ? v : max;
    } while (moves != 0 && max <= t);
    COUNT(e.BRANCHES, taken);
    if constexpr (LEVEL == 1) COUNT(e.LEAVES, taken);
    return max;
}

}  // namespace

int16_t MINIMAX(Engine& e, uint8_t depth, int square, int& best) {
    switch (depth) {
        case 1: return MINIMAX_AT<1>(e, depth, square, best);
        case 2: return MINIMAX_AT<2>(e, depth, square, best);
        case 3: return MINIMAX_AT<3>(e, depth, square, best);
        case 4: return MINIMAX_AT<4>(e, depth, square, best);
        case 5: return MINIMAX_AT<5>(e, depth, square, best);
        default: return MINIMAX_AT<0>(e, depth, square, best);
    }
}

int16_t ALPHA_BETA(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    switch (depth) {
        case 1: return ALPHA_BETA_AT<1>(e, alpha, beta, depth, square, best);
        case 2: return ALPHA_BETA_AT<2>(e, alpha, beta, depth, square, best);
        case 3: return ALPHA_BETA_AT<3>(e, alpha, beta, depth, square, best);
        case 4: return ALPHA_BETA_AT<4>(e, alpha, beta, depth, square, best);
        case 5: return ALPHA_BETA_AT<5>(e, alpha, beta, depth, square, best);
        default: return ALPHA_BETA_AT<0>(e, alpha, beta, depth, square, best);
    }
}

int16_t NULL_TEST(Engine& e, int16_t t, uint8_t depth, int square) {
    switch (depth) {
        case 1: return NULL_TEST_AT<1>(e, t, depth, square);
        case 2: return NULL_TEST_AT<2>(e, t, depth, square);
        case 3: return NULL_TEST_AT<3>(e, t, depth, square);
        case 4: return NULL_TEST_AT<4>(e, t, depth, square);
        case 5: return NULL_TEST_AT<5>(e, t, depth, square);
        default: return NULL_TEST_AT<0>(e, t, depth, square);
    }
}

int16_t SCOUT(Engine& e, uint8_t depth, int square, int& best) {
    // At depth 1 the first flag plays no part: every move is valued by its
    // leaf evaluation, as in MINIMAX.
    if (depth == 1) return MINIMAX_AT<1>(e, depth, square, best);
    COUNT(e.NODES);
    if (depth > INLINE_LEVELS && STOPPED(e)) return 0;
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    uint64_t taken = 0;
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
        if (depth > INLINE_LEVELS) {
            if (STOPPED(e)) break;
            if (v > max && square == e.MARKER) e.ROOT_BEST = t;
        }
        best_square = v > max ? t : best_square;
        max = v > max ? v : max;
    } while (moves != 0);
    COUNT(e.BRANCHES, taken);
    best = best_square;
    return max;
}

int16_t PV_SEARCH(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    // At depth 1 the first flag plays no part: as ALPHA_BETA.
    if (depth == 1) return ALPHA_BETA_AT<1>(e, alpha, beta, depth, square, best);
    COUNT(e.NODES);
    if (depth > INLINE_LEVELS && STOPPED(e)) return 0;
    MoveSet moves = MOVE_SET(e, square);
    if (moves == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    uint64_t taken = 0;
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
        if (depth > INLINE_LEVELS) {
            if (STOPPED(e)) break;
            if (v > max && square == e.MARKER) e.ROOT_BEST = t;
        }
        best_square = v > max ? t : best_square;
        max = v > max ? v : max;
        alpha = v > alpha ? v : alpha;
    } while ((moves != 0) & (alpha < beta));
    COUNT(e.BRANCHES, taken);
    best = best_square;
    return max;
}

}  // namespace coinboard
