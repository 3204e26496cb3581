// The searches' steps, each written once: Minimax, AlphaBeta, the
// null-window test, Scout and PVSearch, as templates run by an executor X
// that knows the position and how a child is searched:
//   Inline<Level>, search.cpp       in the parent itself down to the last
//                                   ply (position.h), deeper by call
//   SplitExecutor, split_search.cpp on several threads: the later moves
//                                   handed out to the pool with the window
//                                   they would get; with a tree node,
//                                   IterPVS's second pass there
//   TreeBuilder, TreeExecutor,      IterPVS's two passes, the moves taken
//   move_tree.cpp                   from the move tree
//   HandOut, PutTogether,           Minimax's top plies on threads: the
//   parallel_minimax.cpp            subtrees listed, then their values
//
// An executor offers:
//   enter()        the stop poll where the executor polls, then NODES += 1;
//                  false when stopped
//   has_moves()    generates the moves in order; false when there is none
//   end_score()    END_SCORE of the position
//   next()         takes the next move, makes it where the executor makes
//                  moves itself, and gives its square; more(): one is left
//   branch()       BRANCHES += 1
//   search(call)   the value of the position after the move, searched as
//                  call says, as the move's place in the order gives it
//                  (on threads: the first here, a later one handed out)
//   search_here(call)  the same, always in the position itself: Scout's
//                  and PVSearch's first move and their re-searches, these
//                  after drop_later(): the results of the later moves still
//                  out will not be wanted
//   undo()         unmakes the move; stopped(): the move's search was stopped
//   improved(t, v) a strict improvement: at the root, what a stopped
//                  search plays
//   raised(v)      what alpha rises by for a move worth v: v, or in a
//                  walk a value the move's search knew before its value
//                  (a last ply's full value, a position's alpha after its
//                  moves), which ends the loop at the same move and gives
//                  the next moves the same windows, without waiting for
//                  the cuts below
//   settled(a)     a position's alpha after its moves, for raised()
//   researches()   whether PVSearch re-searches a move whose test falls
//                  inside the window: not at depth 2 (in the tree: at
//                  every depth but the last)
//   keep(v), finish()  the first pass of IterPVS: the tree keeps each
//                  move's value in order, and the position's list
// An executor has what the searches it runs use, no more. The calls below
// say which search a child gets and with what window.
#pragma once

#include <cstdint>

#include "coinboard/engine/values.h"

namespace coinboard {

struct MinimaxCall {};
struct AlphaBetaCall {
    int16_t alpha, beta;
};
struct NullTestCall {
    int16_t t;
};
struct ScoutCall {};
struct PvSearchCall {
    int16_t alpha, beta;
};

inline int16_t negated(int16_t v) { return static_cast<int16_t>(-v); }

// Every move taken up; the exact value.
template <class X>
[[gnu::always_inline]] inline int16_t minimax_steps(X& x, int& best) {
    // 1. NODES += 1 (after the stop poll).
    if (!x.enter()) return 0;
    // 2. The moves, highest coin first, ties in direction order.
    // 3. None: END_SCORE, best not written.
    if (!x.has_moves()) return x.end_score();
    // 4. max := -32000.
    int16_t max = kMinValue;
    int best_square = 0;
    // 5. Each move t in order:
    do {
        const int t = x.next();
        // 5.1 BRANCHES += 1.
        x.branch();
        // 5.2 v := -(the search after t, one ply less deep).
        const int16_t v = negated(x.search(MinimaxCall{}));
        x.undo();
        if (x.stopped()) return max;
        // 5.3 A strict improvement: max := v, best := t.
        if (v > max) {
            max = v;
            best_square = t;
            x.improved(t, v);
        }
    } while (x.more());
    // 6. Return max.
    best = best_square;
    return max;
}

// Fail-soft: the exact value inside (alpha, beta), at most alpha when
// every move fails low, at least beta after a cut-off.
template <class X>
[[gnu::always_inline]] inline int16_t alpha_beta_steps(X& x, int16_t alpha, int16_t beta, int& best) {
    // 1. NODES += 1 (after the stop poll).
    if (!x.enter()) return 0;
    // 2. The moves in order. 3. None: END_SCORE.
    if (!x.has_moves()) return x.end_score();
    // 4. max := -32000.
    int16_t max = kMinValue;
    int best_square = 0;
    // 5. Each move t in order:
    do {
        const int t = x.next();
        // 5.1 BRANCHES += 1.
        x.branch();
        // 5.2 v := -ALPHA_BETA(-beta, -alpha, depth - 1, t).
        const int16_t v = negated(x.search(AlphaBetaCall{negated(beta), negated(alpha)}));
        x.undo();
        if (x.stopped()) return max;
        // 5.3 A strict improvement: max := v, best := t.
        if (v > max) {
            max = v;
            best_square = t;
            x.improved(t, v);
        }
        // 5.4 v > alpha: alpha := v.
        const int16_t raise = x.raised(v);
        if (raise > alpha) alpha = raise;
        // In IterPVS's first pass the tree keeps v as the move's value and
        // REORDER_CHILD puts the move in order, moving on to the next.
        x.keep(v);
        // 5.5 Until the last move, or alpha >= beta: tested after the
        // move, so the first move is always taken up. (Both tests at once:
        // one branch, where the loop's end is hard to foresee.)
    } while (x.more() & (alpha < beta));
    x.settled(alpha);
    // (IterPVS's first pass: node's children := the list.)
    x.finish();
    // 6. Return max.
    best = best_square;
    return max;
}

// Greater than t exactly when the position is worth more than t: then a
// lower bound of its value, else an upper bound.
template <class X>
[[gnu::always_inline]] inline int16_t null_test_steps(X& x, int16_t t) {
    // 1. NODES += 1 (after the stop poll).
    if (!x.enter()) return 0;
    // 2. The moves in order. 3. None: END_SCORE.
    if (!x.has_moves()) return x.end_score();
    // 4. max := -32000.
    int16_t max = kMinValue;
    const int16_t child_t = static_cast<int16_t>(-t - 1);
    // 5. Each move in order:
    do {
        x.next();
        // 5.1 BRANCHES += 1.
        x.branch();
        // 5.2 v := -NULL_TEST(-t - 1, depth - 1, s).
        const int16_t v = negated(x.search(NullTestCall{child_t}));
        x.undo();
        if (x.stopped()) return max;
        // 5.3 v > max: max := v.
        if (v > max) max = v;
        // 5.4 Until the last move, or max > t.
    } while (x.more() && max <= t);
    // 6. Return max.
    return max;
}

// The exact value; moves after the first are tested with NULL_TEST and
// searched only when the test says they beat the best so far.
template <class X>
[[gnu::always_inline]] inline int16_t scout_steps(X& x, int& best) {
    // 1. NODES += 1 (after the stop poll).
    if (!x.enter()) return 0;
    // 2. The moves in order. 3. None: END_SCORE.
    if (!x.has_moves()) return x.end_score();
    // 4. max := -32000; first := true.
    int16_t max = kMinValue;
    int best_square = 0;
    bool first = true;
    // 5. Each move t in order:
    do {
        const int t = x.next();
        // 5.1 BRANCHES += 1.
        x.branch();
        // 5.2 The first move: v := -SCOUT(depth - 1, t). A later one:
        // v := -NULL_TEST(-max - 1, depth - 1, t), and when v > max,
        // BRANCHES += 1 and v := -SCOUT(depth - 1, t). (One place for
        // the exact search, which is inlined.)
        int16_t v = 0;
        bool exact = first;
        if (!first) {
            v = negated(x.search(NullTestCall{static_cast<int16_t>(-max - 1)}));
            if (!x.stopped() && v > max) {
                x.drop_later();
                x.branch();
                exact = true;
            }
        }
        if (exact) v = negated(x.search_here(ScoutCall{}));
        first = false;
        x.undo();
        if (x.stopped()) return max;
        // 5.3 A strict improvement: max := v, best := t.
        if (v > max) {
            max = v;
            best_square = t;
            x.improved(t, v);
        }
        // 5.4 Every move is taken up.
    } while (x.more());
    // 6. Return max.
    best = best_square;
    return max;
}

// As AlphaBeta; moves after the first are tested with NULL_TEST against
// alpha and searched again only when the test puts them inside the window.
template <class X>
[[gnu::always_inline]] inline int16_t pv_search_steps(X& x, int16_t alpha, int16_t beta, int& best) {
    // 1. NODES += 1 (after the stop poll).
    if (!x.enter()) return 0;
    // 2. The moves in order. 3. None: END_SCORE.
    if (!x.has_moves()) return x.end_score();
    // 4. max := -32000; first := true.
    int16_t max = kMinValue;
    int best_square = 0;
    bool first = true;
    // 5. Each move t in order:
    do {
        const int t = x.next();
        // 5.1 BRANCHES += 1.
        x.branch();
        // 5.2 The first move: v := -PV_SEARCH(-beta, -alpha, depth - 1, t).
        // A later one: v := -NULL_TEST(-alpha - 1, depth - 1, t), and when
        // alpha < v < beta (and depth > 2: at depth 2 the test's value is
        // taken as it is), BRANCHES += 1 and v := -PV_SEARCH(-beta, -v,
        // depth - 1, t), the window starting at the tested value. (One
        // place for the full search, which is inlined.)
        int16_t v = 0;
        bool full = first;
        int16_t top = negated(alpha);
        if (!first) {
            v = negated(x.search(NullTestCall{static_cast<int16_t>(-alpha - 1)}));
            if (!x.stopped() && alpha < v && v < beta && x.researches()) {
                x.drop_later();
                x.branch();
                top = negated(v);
                full = true;
            }
        }
        if (full) v = negated(x.search_here(PvSearchCall{negated(beta), top}));
        first = false;
        x.undo();
        if (x.stopped()) return max;
        // 5.3 A strict improvement: max := v, best := t.
        if (v > max) {
            max = v;
            best_square = t;
            x.improved(t, v);
        }
        // 5.4 v > alpha: alpha := v.
        if (v > alpha) alpha = v;
        // 5.5 Until the last move, or alpha >= beta (tested after the move).
    } while (x.more() && alpha < beta);
    // 6. Return max.
    best = best_square;
    return max;
}

}  // namespace coinboard
