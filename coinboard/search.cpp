// The searches' steps. This file is compiled once for every processor
// kind (plain, SSE4.1); position.h holds what differs between them.
//
// Each search's steps are written once, in a template on LEVEL: 2 for
// positions at depth 2, whose children are last plies, 3 and 4 (Minimax,
// AlphaBeta and the null-window test) for depths 3 and 4, 0 for every
// deeper position. Positions at depths 2 to 4 are searched inline in their
// parent, without a call: together with the last ply, which the
// representation values at once, they are more than nine in ten of a
// search's positions.
#include "coinboard/search.h"

namespace coinboard {

namespace {

// The procedures and their steps call each other: at LEVEL 0 the steps hand a deeper child to its
// procedure, and the procedure picks the steps by depth. The templates need these names before the
// definitions further down. Values are from the view of the side to move, so a parent negates what
// a child returns, and a window is passed down negated and swapped.
int16_t MINIMAX(Position& p, uint8_t depth, int square, int& best);
int16_t ALPHA_BETA(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);
int16_t NULL_TEST(Position& p, int16_t t, uint8_t depth, int square);
int16_t SCOUT(Position& p, uint8_t depth, int square, int& best);
int16_t PV_SEARCH(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);

// The root's improvements, established exactly, are what a stopped search
// plays. Only positions at STOP_DEPTH or deeper poll the stop flag, so a
// root searched inline (LEVEL 2 to 4) always finishes and its improvements
// need no record.
static_assert(STOP_DEPTH > 4, "the inline levels never poll");

// Keeps the root's latest improvement in p, because a stopped search returns without writing best.
// Every child is searched at a smaller depth than its parent, so depth == ROOT_DEPTH singles out
// the root.
template <int LEVEL>
inline void improved(Position& p, uint8_t depth, int t, int16_t v) {
    if (LEVEL == 0 && depth == p.ROOT_DEPTH) {
        p.ROOT_BEST = t;
        p.ROOT_VALUE = v;
    }
}

// Values every move in full and keeps the largest value. The comparison is strict, so the earliest
// of equal moves stays best: children returning -3, 2 and -3 give 3, -2 and 3, and the first move
// is kept. LEVEL and depth must agree, since the inline levels take the child's depth from LEVEL
// alone.
template <int LEVEL>
[[gnu::always_inline]] inline int16_t MINIMAX_STEPS(Position& p, uint8_t depth, int square, int& best) {
    // The poll comes before any move is made, so leaving here needs no undoing. The 0 is only a
    // filler: the parent sees STOPPED and drops it.
    if (LEVEL == 0 && polls(depth) && POLL_STOP(p)) return 0;
    ++p.NODES;
    Moves moves = MOVES(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    int ignored;
    const uint8_t child = LEVEL != 0 ? LEVEL - 1 : static_cast<uint8_t>(depth - 1);
    do {
        const int t = NEXT_MOVE(p, moves, square);
        ++p.BRANCHES;
        const uint8_t k = MAKE_MOVE(p, t, child);
        int16_t v;
        // With if constexpr the branches not taken are never instantiated, which ends the
        // recursion: LEVEL 4 pulls in 3, 3 pulls in 2, and 2 asks for no MINIMAX_STEPS<1>.
        if constexpr (LEVEL == 2)
            v = static_cast<int16_t>(-LAST_PLY_MINIMAX(p, t, square, ignored));
        else if constexpr (LEVEL > 2)
            v = static_cast<int16_t>(-MINIMAX_STEPS<LEVEL - 1>(p, child, t, ignored));
        else
            v = static_cast<int16_t>(-(child == 4   ? MINIMAX_STEPS<4>(p, child, t, ignored)
                                       : child == 3 ? MINIMAX_STEPS<3>(p, child, t, ignored)
                                       : child == 2 ? MINIMAX_STEPS<2>(p, child, t, ignored)
                                                    : MINIMAX(p, child, t, ignored)));
        // The move is undone before the stop is looked at, so the board is restored at each level
        // while a stopped search unwinds.
        UNMAKE_MOVE(p, t, k, child);
        // This must precede the comparison below, or a value cut short could be recorded as the
        // root's improvement. A child too shallow to poll has run to its end, so its value still
        // counts.
        if (LEVEL == 0 && polls(child) && p.STOPPED) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved<LEVEL>(p, depth, t, v);
        }
    } while (moves != 0);
    best = best_square;
    return max;
}

// Like MINIMAX_STEPS, but leaves the loop once a move reaches beta. The result is not clipped to
// the window. With alpha 3 and beta 7, a move worth 9 ends the loop and 9 is returned; if no move
// is worth more than 1, the result is 1, below alpha, and best still names that move.
template <int LEVEL>
[[gnu::always_inline]] inline int16_t ALPHA_BETA_STEPS(Position& p, int16_t alpha, int16_t beta, uint8_t depth,
                                                       int square, int& best) {
    if (LEVEL == 0 && polls(depth) && POLL_STOP(p)) return 0;
    ++p.NODES;
    Moves moves = MOVES(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    int ignored;
    const uint8_t child = LEVEL != 0 ? LEVEL - 1 : static_cast<uint8_t>(depth - 1);
    do {
        const int t = NEXT_MOVE(p, moves, square);
        ++p.BRANCHES;
        const uint8_t k = MAKE_MOVE(p, t, child);
        // The child's window is this one seen from the other side: (3, 7) becomes (-7, -3). It is
        // taken anew for each move because alpha may have risen since the last one.
        const int16_t a = static_cast<int16_t>(-beta);
        const int16_t b = static_cast<int16_t>(-alpha);
        int16_t v;
        if constexpr (LEVEL == 2)
            v = static_cast<int16_t>(-LAST_PLY_ALPHA_BETA(p, a, b, t, square, ignored));
        else if constexpr (LEVEL > 2)
            v = static_cast<int16_t>(-ALPHA_BETA_STEPS<LEVEL - 1>(p, a, b, child, t, ignored));
        else
            v = static_cast<int16_t>(-(child == 4   ? ALPHA_BETA_STEPS<4>(p, a, b, child, t, ignored)
                                       : child == 3 ? ALPHA_BETA_STEPS<3>(p, a, b, child, t, ignored)
                                       : child == 2 ? ALPHA_BETA_STEPS<2>(p, a, b, child, t, ignored)
                                                    : ALPHA_BETA(p, a, b, child, t, ignored)));
        UNMAKE_MOVE(p, t, k, child);
        if (LEVEL == 0 && polls(child) && p.STOPPED) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved<LEVEL>(p, depth, t, v);
        }
        // Raising alpha narrows the window for the remaining moves; max is kept apart because it
        // may stay below alpha.
        if (v > alpha) alpha = v;
        // Tested after the move, so the first move is always taken up.
    } while (moves != 0 && alpha < beta);
    best = best_square;
    return max;
}

// Answers only whether the position is worth more than t, and stops at the first move that proves
// it. A result above t is a lower bound on the true value, one at or below t an upper bound. No
// best move is reported, and nothing is recorded for the root.
template <int LEVEL>
[[gnu::always_inline]] inline int16_t NULL_TEST_STEPS(Position& p, int16_t t, uint8_t depth, int square) {
    if (LEVEL == 0 && polls(depth) && POLL_STOP(p)) return 0;
    ++p.NODES;
    Moves moves = MOVES(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = MIN_VALUE;
    const uint8_t child = LEVEL != 0 ? LEVEL - 1 : static_cast<uint8_t>(depth - 1);
    // For whole numbers, v > t is the same as -v <= -t - 1, so the child is tested against -t - 1.
    // With t = 5 the child gets -6: if it returns -6, v is 6 and the test succeeds; if it returns
    // -5, v is 5 and the loop goes on.
    const int16_t child_t = static_cast<int16_t>(-t - 1);
    do {
        const int s = NEXT_MOVE(p, moves, square);
        ++p.BRANCHES;
        const uint8_t k = MAKE_MOVE(p, s, child);
        int16_t v;
        if constexpr (LEVEL == 2)
            v = static_cast<int16_t>(-LAST_PLY_NULL_TEST(p, child_t, s, square));
        else if constexpr (LEVEL > 2)
            v = static_cast<int16_t>(-NULL_TEST_STEPS<LEVEL - 1>(p, child_t, child, s));
        else
            v = static_cast<int16_t>(-(child == 4   ? NULL_TEST_STEPS<4>(p, child_t, child, s)
                                       : child == 3 ? NULL_TEST_STEPS<3>(p, child_t, child, s)
                                       : child == 2 ? NULL_TEST_STEPS<2>(p, child_t, child, s)
                                                    : NULL_TEST(p, child_t, child, s)));
        UNMAKE_MOVE(p, s, k, child);
        if (LEVEL == 0 && polls(child) && p.STOPPED) return max;
        if (v > max) max = v;
    } while (moves != 0 && max <= t);
    return max;
}

// Values the first move exactly, then asks of each later one only whether it beats max, and
// searches it again when it does. LEVEL is 2 or 0 here, so depths 3 and 4 also run the LEVEL 0
// steps.
template <int LEVEL>
[[gnu::always_inline]] inline int16_t SCOUT_STEPS(Position& p, uint8_t depth, int square, int& best) {
    if (LEVEL == 0 && polls(depth) && POLL_STOP(p)) return 0;
    ++p.NODES;
    Moves moves = MOVES(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    bool first = true;
    int ignored;
    const uint8_t child = LEVEL != 0 ? LEVEL - 1 : static_cast<uint8_t>(depth - 1);
    // Exact value of the move already made to t, from this side's view. It neither makes nor
    // undoes the move, so it can be called twice between MAKE_MOVE and UNMAKE_MOVE.
    auto scout = [&](int t) {
        if constexpr (LEVEL == 2)
            return static_cast<int16_t>(-LAST_PLY_MINIMAX(p, t, square, ignored));
        else
            return static_cast<int16_t>(
                -(child == 2 ? SCOUT_STEPS<2>(p, child, t, ignored) : SCOUT(p, child, t, ignored)));
    };
    do {
        const int t = NEXT_MOVE(p, moves, square);
        ++p.BRANCHES;
        const uint8_t k = MAKE_MOVE(p, t, child);
        int16_t v;
        if (first) {
            v = scout(t);
            first = false;
        } else {
            // The test is put to the child, hence the negated bound: with max = 5 it gets -6, and
            // only a move worth 6 or more comes back above max.
            const int16_t test = static_cast<int16_t>(-max - 1);
            if constexpr (LEVEL == 2)
                v = static_cast<int16_t>(-LAST_PLY_NULL_TEST(p, test, t, square));
            else
                v = static_cast<int16_t>(
                    -(child == 2 ? NULL_TEST_STEPS<2>(p, test, child, t) : NULL_TEST(p, test, child, t)));
            // The test says the move beats the best so far: value it exactly.
            if (v > max) {
                // The second search of the same move counts as another branch, so BRANCHES can
                // exceed the number of moves made.
                ++p.BRANCHES;
                v = scout(t);
            }
        }
        UNMAKE_MOVE(p, t, k, child);
        if (LEVEL == 0 && polls(child) && p.STOPPED) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved<LEVEL>(p, depth, t, v);
        }
    } while (moves != 0);
    best = best_square;
    return max;
}

// Searches the first move with the full window and tests the others against alpha. Unlike
// SCOUT_STEPS, it tests against alpha, not max, since max may lie below the window, and it leaves
// the loop once alpha reaches beta.
template <int LEVEL>
[[gnu::always_inline]] inline int16_t PV_SEARCH_STEPS(Position& p, int16_t alpha, int16_t beta, uint8_t depth,
                                                      int square, int& best) {
    if (LEVEL == 0 && polls(depth) && POLL_STOP(p)) return 0;
    ++p.NODES;
    Moves moves = MOVES(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    bool first = true;
    int ignored;
    const uint8_t child = LEVEL != 0 ? LEVEL - 1 : static_cast<uint8_t>(depth - 1);
    // The bounds a and b are already the child's, negated and swapped by the caller; only the
    // result is negated here.
    auto pv_search = [&](int16_t a, int16_t b, int t) {
        if constexpr (LEVEL == 2)
            return static_cast<int16_t>(-LAST_PLY_ALPHA_BETA(p, a, b, t, square, ignored));
        else
            return static_cast<int16_t>(
                -(child == 2 ? PV_SEARCH_STEPS<2>(p, a, b, child, t, ignored) : PV_SEARCH(p, a, b, child, t, ignored)));
    };
    do {
        const int t = NEXT_MOVE(p, moves, square);
        ++p.BRANCHES;
        const uint8_t k = MAKE_MOVE(p, t, child);
        int16_t v;
        if (first) {
            v = pv_search(static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha), t);
            first = false;
        } else {
            // The first move may already have raised alpha, so the test uses its current value.
            // With alpha = 3 the child is tested against -4.
            const int16_t test = static_cast<int16_t>(-alpha - 1);
            if constexpr (LEVEL == 2)
                v = static_cast<int16_t>(-LAST_PLY_NULL_TEST(p, test, t, square));
            else
                v = static_cast<int16_t>(
                    -(child == 2 ? NULL_TEST_STEPS<2>(p, test, child, t) : NULL_TEST(p, test, child, t)));
            // At depth 2 the test's value is taken as it is; the re-search
            // window starts at the tested value.
            if (alpha < v && v < beta && depth > 2) {
                // A value at or above beta ends the loop anyway, so only one inside the window is
                // searched again. With alpha 3, beta 10 and a tested value of 6, the child's
                // window is (-10, -6).
                ++p.BRANCHES;
                v = pv_search(static_cast<int16_t>(-beta), static_cast<int16_t>(-v), t);
            }
        }
        UNMAKE_MOVE(p, t, k, child);
        if (LEVEL == 0 && polls(child) && p.STOPPED) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved<LEVEL>(p, depth, t, v);
        }
        if (v > alpha) alpha = v;
    } while (moves != 0 && alpha < beta);
    best = best_square;
    return max;
}

// The procedures at any depth.

int16_t MINIMAX(Position& p, uint8_t depth, int square, int& best) {
    // The depth must be at least 1; a 0 would reach the LEVEL 0 steps, where depth - 1 wraps to
    // 255. A search starting at depth 1 has no parent's square to pass, so its own goes in twice.
    if (depth == 1) return LAST_PLY_MINIMAX(p, square, square, best);
    if (depth == 2) return MINIMAX_STEPS<2>(p, depth, square, best);
    if (depth == 3) return MINIMAX_STEPS<3>(p, depth, square, best);
    if (depth == 4) return MINIMAX_STEPS<4>(p, depth, square, best);
    return MINIMAX_STEPS<0>(p, depth, square, best);
}

int16_t ALPHA_BETA(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    if (depth == 1) return LAST_PLY_ALPHA_BETA(p, alpha, beta, square, square, best);
    if (depth == 2) return ALPHA_BETA_STEPS<2>(p, alpha, beta, depth, square, best);
    if (depth == 3) return ALPHA_BETA_STEPS<3>(p, alpha, beta, depth, square, best);
    if (depth == 4) return ALPHA_BETA_STEPS<4>(p, alpha, beta, depth, square, best);
    return ALPHA_BETA_STEPS<0>(p, alpha, beta, depth, square, best);
}

int16_t NULL_TEST(Position& p, int16_t t, uint8_t depth, int square) {
    if (depth == 1) return LAST_PLY_NULL_TEST(p, t, square, square);
    if (depth == 2) return NULL_TEST_STEPS<2>(p, t, depth, square);
    if (depth == 3) return NULL_TEST_STEPS<3>(p, t, depth, square);
    if (depth == 4) return NULL_TEST_STEPS<4>(p, t, depth, square);
    return NULL_TEST_STEPS<0>(p, t, depth, square);
}

// At depth 1 the first flag of SCOUT and PV_SEARCH plays no part: every
// move is valued by its leaf evaluation, as in MINIMAX and ALPHA_BETA.
int16_t SCOUT(Position& p, uint8_t depth, int square, int& best) {
    if (depth == 1) return LAST_PLY_MINIMAX(p, square, square, best);
    if (depth == 2) return SCOUT_STEPS<2>(p, depth, square, best);
    // SCOUT has no LEVEL 3 or 4, so every depth above 2 goes through here.
    return SCOUT_STEPS<0>(p, depth, square, best);
}

int16_t PV_SEARCH(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    if (depth == 1) return LAST_PLY_ALPHA_BETA(p, alpha, beta, square, square, best);
    if (depth == 2) return PV_SEARCH_STEPS<2>(p, alpha, beta, depth, square, best);
    return PV_SEARCH_STEPS<0>(p, alpha, beta, depth, square, best);
}

}  // namespace

#if defined(__SSE4_1__)
// The entries are matched by position, and the order matters: MINIMAX and SCOUT have the same
// signature, as do ALPHA_BETA and PV_SEARCH, so swapping either pair would still compile. Each
// build of this file defines a table under its own name, while the unnamed namespace keeps the
// procedures of the builds apart.
const SearchProcedures SSE41_SEARCH = {MINIMAX, ALPHA_BETA, NULL_TEST, SCOUT, PV_SEARCH};
#else
const SearchProcedures PLAIN_SEARCH = {MINIMAX, ALPHA_BETA, NULL_TEST, SCOUT, PV_SEARCH};
#endif

}  // namespace coinboard
