// The searches inline: the steps of search_steps.h on the Inline executor.
// This file is compiled once for every processor kind (plain, SSE4.1,
// AVX2); position.h holds what differs between them.
//
// The executor is a template on Level: 2 for positions at depth 2, whose
// children are last plies, 3 to 5 for depths 3 to 5, 0 for every deeper
// position. Positions at depths 2 to 5 are searched inline in their
// parent, without a call: together with the last ply, which the
// representation values at once, they are more than nine in ten of a
// search's positions. Each procedure walks its Position (Walk in
// position.h), with DIFF and the counters in registers; everything of the
// executor is inlined, so that its members live in registers too.
#include "coinboard/engine/search.h"
#include "coinboard/engine/search_steps.h"

#include <type_traits>

namespace coinboard {

namespace {

int16_t MINIMAX(Position& p, uint8_t depth, int square, int& best);
int16_t ALPHA_BETA(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);
int16_t NULL_TEST(Position& p, int16_t t, uint8_t depth, int square);
int16_t SCOUT(Position& p, uint8_t depth, int square, int& best);
int16_t PV_SEARCH(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);

// The root's improvements, established exactly, are what a stopped search
// plays. Only positions at kStopDepth or deeper poll the stop flag, so a
// root searched inline (Level 2 to 5) always finishes and its improvements
// need no record.
static_assert(kStopDepth > 5, "the inline levels never poll");

// Every procedure starts as at a root, its square and the one it was
// reached from empty on the board: so the positions that the inline levels
// call (6 or more deep) must be reached by stored moves.
static_assert(stores(6) && stores(7), "called positions are reached by stored moves");

// Lambdas that hand a search's steps to the helpers below are inlined as
// the steps themselves are.
#define INLINE_STEPS __attribute__((always_inline))

// The inline levels in one place: a position `depth` deep is searched by
// `steps` with its Level (2 to 5) when it is searched inline, else by
// `deeper`.
template <class Steps, class Deeper>
[[gnu::always_inline]] inline int16_t at_level(uint8_t depth, Steps steps, Deeper deeper) {
    using std::integral_constant;
    return depth == 5   ? steps(integral_constant<int, 5>{})
           : depth == 4 ? steps(integral_constant<int, 4>{})
           : depth == 3 ? steps(integral_constant<int, 3>{})
           : depth == 2 ? steps(integral_constant<int, 2>{})
                        : deeper();
}

// A procedure called from a walk finds DIFF in the Position.
template <class Call>
[[gnu::always_inline]] inline int16_t called(Walk& w, Call call) {
    w.p.DIFF = w.DIFF;
    return call();
}

// The executor of the steps (search_steps.h) in one walk: a position at
// Level, its children searched in it, as the last ply below Level 2, at
// the next level down below Levels 3 to 5, and below a deeper position
// (Level 0) at the level of the child's depth or by call.
template <int Level>
struct Inline {
    Walk& w;
    uint8_t depth;
    int square;
    Reached r;
    Moves moves = 0;
    Reached next_r{};
    int t = 0;
    uint8_t k = 0;
    // The last AlphaBeta child's value for raised(), from the child's side:
    // a last ply's full value, an inline position's alpha after its moves
    // (or its END_SCORE), a called one's value.
    int16_t child_alpha = 0;
    int16_t alpha_after = 0;  // this position's, for its parent's child_alpha

    [[gnu::always_inline]] uint8_t child() const { return Level != 0 ? Level - 1 : static_cast<uint8_t>(depth - 1); }

    [[gnu::always_inline]] bool enter() {
        if (Level == 0 && polls(depth) && poll_stop(w.p)) return false;
        ++w.NODES;
        return true;
    }
    [[gnu::always_inline]] bool has_moves() {
        moves = moves_of(w.p, square, r);
        return moves != 0;
    }
    [[gnu::always_inline]] int16_t end_score() { return alpha_after = END_SCORE(w.DIFF); }
    [[gnu::always_inline]] int next() {
        t = next_move(w.p, moves, square, next_r);
        k = make_move(w, t, child());
        return t;
    }
    [[gnu::always_inline]] bool more() const { return moves != 0; }
    [[gnu::always_inline]] void branch() { ++w.BRANCHES; }
    [[gnu::always_inline]] void undo() { unmake_move(w, t, k, child()); }
    [[gnu::always_inline]] bool stopped() const { return Level == 0 && polls(child()) && w.p.stopped; }
    [[gnu::always_inline]] void improved(int square_moved, int16_t v) {
        if (Level == 0 && depth == w.p.root_depth) {
            w.p.root_best = square_moved;
            w.p.root_value = v;
        }
    }
    [[gnu::always_inline]] int16_t raised(int16_t) const { return negated(child_alpha); }
    [[gnu::always_inline]] void settled(int16_t alpha) { alpha_after = alpha; }
    [[gnu::always_inline]] bool researches() const { return Level != 2; }
    [[gnu::always_inline]] void drop_later() {}
    [[gnu::always_inline]] void keep(int16_t) {}
    [[gnu::always_inline]] void finish() {}

    // The child's value: `last` below Level 2, `steps` on the child's
    // executor at the inline levels, else `deeper`, the procedure's call.
    template <class Last, class Steps, class Deeper>
    [[gnu::always_inline]] int16_t value(Last last, Steps steps, Deeper deeper) {
        const uint8_t c = child();
        if constexpr (Level == 2) {
            return last();
        } else if constexpr (Level > 2) {
            Inline<Level - 1> x{w, c, t, next_r};
            return steps(x);
        } else {
            return at_level(
                c,
                [&](auto level) INLINE_STEPS {
                    Inline<decltype(level)::value> x{w, c, t, next_r};
                    return steps(x);
                },
                [&]() INLINE_STEPS { return called(w, deeper); });
        }
    }

    // Each search its own throw-away best: the address of a member would
    // keep the executor out of registers once a call is given it.
    [[gnu::always_inline]] int16_t search(MinimaxCall) {
        int ignored;
        return value([&]() INLINE_STEPS { return last_ply_minimax(w, t, next_r, r, ignored); },
                     [&](auto& x) INLINE_STEPS { return minimax_steps(x, ignored); },
                     [&]() INLINE_STEPS { return MINIMAX(w.p, child(), t, ignored); });
    }
    [[gnu::always_inline]] int16_t search(AlphaBetaCall c) {
        int ignored;
        return value(
            [&]() INLINE_STEPS { return last_ply_alpha_beta(w, c.alpha, c.beta, t, next_r, r, ignored, child_alpha); },
            [&](auto& x) INLINE_STEPS {
                const int16_t v = alpha_beta_steps(x, c.alpha, c.beta, ignored);
                child_alpha = x.alpha_after;
                return v;
            },
            [&]() INLINE_STEPS { return child_alpha = ALPHA_BETA(w.p, c.alpha, c.beta, child(), t, ignored); });
    }
    [[gnu::always_inline]] int16_t search(NullTestCall c) {
        return value([&]() INLINE_STEPS { return last_ply_null_test(w, c.t, t, next_r, r); },
                     [&](auto& x) INLINE_STEPS { return null_test_steps(x, c.t); },
                     [&]() INLINE_STEPS { return NULL_TEST(w.p, c.t, child(), t); });
    }
    [[gnu::always_inline]] int16_t search(ScoutCall) {
        int ignored;
        return value([&]() INLINE_STEPS { return last_ply_minimax(w, t, next_r, r, ignored); },
                     [&](auto& x) INLINE_STEPS { return scout_steps(x, ignored); },
                     [&]() INLINE_STEPS { return SCOUT(w.p, child(), t, ignored); });
    }
    [[gnu::always_inline]] int16_t search(PvSearchCall c) {
        int ignored;
        return value([&]() INLINE_STEPS { return last_ply_alpha_beta(w, c.alpha, c.beta, t, next_r, r, ignored); },
                     [&](auto& x) INLINE_STEPS { return pv_search_steps(x, c.alpha, c.beta, ignored); },
                     [&]() INLINE_STEPS { return PV_SEARCH(w.p, c.alpha, c.beta, child(), t, ignored); });
    }
    template <class Call>
    [[gnu::always_inline]] int16_t search_here(Call c) {
        return search(c);
    }
};

// The procedures at any depth, on a position whose square is empty: the
// last ply at depth 1, else the steps on the executor of the position's
// level.
template <class Last, class Steps>
[[gnu::always_inline]] inline int16_t from_root(Position& p, uint8_t depth, int square, Last last, Steps steps) {
    Walk w = walk_of(p);
    const Reached r = root_of(square);
    const int16_t v = depth == 1 ? last(w, r)
                                 : at_level(
                                       depth,
                                       [&](auto level) INLINE_STEPS {
                                           Inline<decltype(level)::value> x{w, depth, square, r};
                                           return steps(x);
                                       },
                                       [&]() INLINE_STEPS {
                                           Inline<0> x{w, depth, square, r};
                                           return steps(x);
                                       });
    end_walk(w);
    return v;
}

int16_t MINIMAX(Position& p, uint8_t depth, int square, int& best) {
    return from_root(
        p, depth, square, [&](Walk& w, Reached r) INLINE_STEPS { return last_ply_minimax(w, square, r, r, best); },
        [&](auto& x) INLINE_STEPS { return minimax_steps(x, best); });
}

int16_t ALPHA_BETA(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    return from_root(
        p, depth, square,
        [&](Walk& w, Reached r) INLINE_STEPS { return last_ply_alpha_beta(w, alpha, beta, square, r, r, best); },
        [&](auto& x) INLINE_STEPS { return alpha_beta_steps(x, alpha, beta, best); });
}

int16_t NULL_TEST(Position& p, int16_t t, uint8_t depth, int square) {
    return from_root(
        p, depth, square, [&](Walk& w, Reached r) INLINE_STEPS { return last_ply_null_test(w, t, square, r, r); },
        [&](auto& x) INLINE_STEPS { return null_test_steps(x, t); });
}

// At depth 1 the first flag of SCOUT and PV_SEARCH plays no part: every
// move is valued by its leaf evaluation, as in MINIMAX and ALPHA_BETA.
int16_t SCOUT(Position& p, uint8_t depth, int square, int& best) {
    return from_root(
        p, depth, square, [&](Walk& w, Reached r) INLINE_STEPS { return last_ply_minimax(w, square, r, r, best); },
        [&](auto& x) INLINE_STEPS { return scout_steps(x, best); });
}

int16_t PV_SEARCH(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    return from_root(
        p, depth, square,
        [&](Walk& w, Reached r) INLINE_STEPS { return last_ply_alpha_beta(w, alpha, beta, square, r, r, best); },
        [&](auto& x) INLINE_STEPS { return pv_search_steps(x, alpha, beta, best); });
}

}  // namespace

#if defined(__AVX2__)
const SearchProcedures kAvx2Search = {MINIMAX, ALPHA_BETA, NULL_TEST, SCOUT, PV_SEARCH};
#elif defined(__SSE4_1__)
const SearchProcedures kSse41Search = {MINIMAX, ALPHA_BETA, NULL_TEST, SCOUT, PV_SEARCH};
#else
const SearchProcedures kPlainSearch = {MINIMAX, ALPHA_BETA, NULL_TEST, SCOUT, PV_SEARCH};
#endif

}  // namespace coinboard
