// The searches' steps. This file is compiled once for every processor
// kind (plain, SSE4.1, AVX2); position.h holds what differs between them.
//
// Each search's steps are written once, in a template on Level: 2 for
// positions at depth 2, whose children are last plies, 3 to 5 for depths
// 3 to 5, 0 for every deeper position. Positions at depths 2 to 5 are
// searched inline in their parent, without a call: together with the last
// ply, which the representation values at once, they are more than nine in
// ten of a search's positions. Each procedure walks its Position (Walk in
// position.h), with DIFF and the counters in registers.
#include "coinboard/engine/search.h"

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

// The value of a child `child` deep of a position at Level: the last ply
// below Level 2, the next level down below Levels 3 to 5, and below a
// deeper position the level of the child's depth, or for a child deeper
// than the inline levels the call of the procedure (`deeper`).
template <int Level, class Last, class Steps, class Deeper>
[[gnu::always_inline]] inline int16_t child_value(uint8_t child, Last last, Steps steps, Deeper deeper) {
    if constexpr (Level == 2)
        return last();
    else if constexpr (Level > 2)
        return steps(std::integral_constant<int, Level - 1>{});
    else
        return at_level(child, steps, deeper);
}

// A procedure called from a walk finds DIFF in the Position.
template <class Call>
[[gnu::always_inline]] inline int16_t called(Walk& w, Call call) {
    w.p.DIFF = w.DIFF;
    return call();
}

template <int Level>
inline void improved(Position& p, uint8_t depth, int t, int16_t v) {
    if (Level == 0 && depth == p.root_depth) {
        p.root_best = t;
        p.root_value = v;
    }
}

template <int Level>
[[gnu::always_inline]] inline int16_t minimax_steps(Walk& w, uint8_t depth, int square, Reached r, int& best) {
    Position& p = w.p;
    if (Level == 0 && polls(depth) && poll_stop(p)) return 0;
    ++w.NODES;
    Moves moves = moves_of(p, square, r);
    Reached next;
    if (moves == 0) return END_SCORE(w.DIFF);
    int16_t max = kMinValue;
    int best_square = 0;
    int ignored;
    const uint8_t child = Level != 0 ? Level - 1 : static_cast<uint8_t>(depth - 1);
    do {
        const int t = next_move(p, moves, square, next);
        ++w.BRANCHES;
        const uint8_t k = make_move(w, t, child);
        const int16_t v = static_cast<int16_t>(-child_value<Level>(
            child, [&]() INLINE_STEPS { return last_ply_minimax(w, t, next, r, ignored); },
            [&](auto level) INLINE_STEPS { return minimax_steps<decltype(level)::value>(w, child, t, next, ignored); },
            [&]() INLINE_STEPS { return called(w, [&] { return MINIMAX(p, child, t, ignored); }); }));
        unmake_move(w, t, k, child);
        if (Level == 0 && polls(child) && p.stopped) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved<Level>(p, depth, t, v);
        }
    } while (moves != 0);
    best = best_square;
    return max;
}

template <int Level>
[[gnu::always_inline]] inline int16_t alpha_beta_steps(Walk& w, int16_t alpha, int16_t beta, uint8_t depth,
                                                       int square, Reached r, int& best) {
    Position& p = w.p;
    if (Level == 0 && polls(depth) && poll_stop(p)) return 0;
    ++w.NODES;
    Moves moves = moves_of(p, square, r);
    Reached next;
    if (moves == 0) return END_SCORE(w.DIFF);
    int16_t max = kMinValue;
    int best_square = 0;
    int ignored;
    const uint8_t child = Level != 0 ? Level - 1 : static_cast<uint8_t>(depth - 1);
    do {
        const int t = next_move(p, moves, square, next);
        ++w.BRANCHES;
        const uint8_t k = make_move(w, t, child);
        const int16_t a = static_cast<int16_t>(-beta);
        const int16_t b = static_cast<int16_t>(-alpha);
        const int16_t v = static_cast<int16_t>(-child_value<Level>(
            child, [&]() INLINE_STEPS { return last_ply_alpha_beta(w, a, b, t, next, r, ignored); },
            [&](auto level) INLINE_STEPS { return alpha_beta_steps<decltype(level)::value>(w, a, b, child, t, next, ignored); },
            [&]() INLINE_STEPS { return called(w, [&] { return ALPHA_BETA(p, a, b, child, t, ignored); }); }));
        unmake_move(w, t, k, child);
        if (Level == 0 && polls(child) && p.stopped) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved<Level>(p, depth, t, v);
        }
        if (v > alpha) alpha = v;
        // Tested after the move, so the first move is always taken up.
    } while (moves != 0 && alpha < beta);
    best = best_square;
    return max;
}

template <int Level>
[[gnu::always_inline]] inline int16_t null_test_steps(Walk& w, int16_t t, uint8_t depth, int square, Reached r) {
    Position& p = w.p;
    if (Level == 0 && polls(depth) && poll_stop(p)) return 0;
    ++w.NODES;
    Moves moves = moves_of(p, square, r);
    Reached next;
    if (moves == 0) return END_SCORE(w.DIFF);
    int16_t max = kMinValue;
    const uint8_t child = Level != 0 ? Level - 1 : static_cast<uint8_t>(depth - 1);
    const int16_t child_t = static_cast<int16_t>(-t - 1);
    do {
        const int s = next_move(p, moves, square, next);
        ++w.BRANCHES;
        const uint8_t k = make_move(w, s, child);
        const int16_t v = static_cast<int16_t>(-child_value<Level>(
            child, [&]() INLINE_STEPS { return last_ply_null_test(w, child_t, s, next, r); },
            [&](auto level) INLINE_STEPS { return null_test_steps<decltype(level)::value>(w, child_t, child, s, next); },
            [&]() INLINE_STEPS { return called(w, [&] { return NULL_TEST(p, child_t, child, s); }); }));
        unmake_move(w, s, k, child);
        if (Level == 0 && polls(child) && p.stopped) return max;
        if (v > max) max = v;
    } while (moves != 0 && max <= t);
    return max;
}

template <int Level>
[[gnu::always_inline]] inline int16_t scout_steps(Walk& w, uint8_t depth, int square, Reached r, int& best) {
    Position& p = w.p;
    if (Level == 0 && polls(depth) && poll_stop(p)) return 0;
    ++w.NODES;
    Moves moves = moves_of(p, square, r);
    Reached next;
    if (moves == 0) return END_SCORE(w.DIFF);
    int16_t max = kMinValue;
    int best_square = 0;
    bool first = true;
    int ignored;
    const uint8_t child = Level != 0 ? Level - 1 : static_cast<uint8_t>(depth - 1);
    auto scout = [&](int t) INLINE_STEPS {
        return static_cast<int16_t>(-child_value<Level>(
            child, [&]() INLINE_STEPS { return last_ply_minimax(w, t, next, r, ignored); },
            [&](auto level) INLINE_STEPS { return scout_steps<decltype(level)::value>(w, child, t, next, ignored); },
            [&]() INLINE_STEPS { return called(w, [&] { return SCOUT(p, child, t, ignored); }); }));
    };
    do {
        const int t = next_move(p, moves, square, next);
        ++w.BRANCHES;
        const uint8_t k = make_move(w, t, child);
        // The first move is valued exactly, a later one after the test
        // and only when it says the move beats the best so far: one place
        // for the exact search, which is inlined.
        int16_t v = 0;
        bool exact = first;
        if (!first) {
            const int16_t test = static_cast<int16_t>(-max - 1);
            v = static_cast<int16_t>(-child_value<Level>(
                child, [&]() INLINE_STEPS { return last_ply_null_test(w, test, t, next, r); },
                [&](auto level) INLINE_STEPS { return null_test_steps<decltype(level)::value>(w, test, child, t, next); },
                [&]() INLINE_STEPS { return called(w, [&] { return NULL_TEST(p, test, child, t); }); }));
            if (v > max) {
                ++w.BRANCHES;
                exact = true;
            }
        }
        if (exact) v = scout(t);
        first = false;
        unmake_move(w, t, k, child);
        if (Level == 0 && polls(child) && p.stopped) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved<Level>(p, depth, t, v);
        }
    } while (moves != 0);
    best = best_square;
    return max;
}

template <int Level>
[[gnu::always_inline]] inline int16_t pv_search_steps(Walk& w, int16_t alpha, int16_t beta, uint8_t depth,
                                                      int square, Reached r, int& best) {
    Position& p = w.p;
    if (Level == 0 && polls(depth) && poll_stop(p)) return 0;
    ++w.NODES;
    Moves moves = moves_of(p, square, r);
    Reached next;
    if (moves == 0) return END_SCORE(w.DIFF);
    int16_t max = kMinValue;
    int best_square = 0;
    bool first = true;
    int ignored;
    const uint8_t child = Level != 0 ? Level - 1 : static_cast<uint8_t>(depth - 1);
    auto pv_search = [&](int16_t a, int16_t b, int t) INLINE_STEPS {
        return static_cast<int16_t>(-child_value<Level>(
            child, [&]() INLINE_STEPS { return last_ply_alpha_beta(w, a, b, t, next, r, ignored); },
            [&](auto level) INLINE_STEPS { return pv_search_steps<decltype(level)::value>(w, a, b, child, t, next, ignored); },
            [&]() INLINE_STEPS { return called(w, [&] { return PV_SEARCH(p, a, b, child, t, ignored); }); }));
    };
    do {
        const int t = next_move(p, moves, square, next);
        ++w.BRANCHES;
        const uint8_t k = make_move(w, t, child);
        // The first move is searched with the window, a later one after
        // the test and again only when the test puts it inside: one place
        // for the full search, which is inlined.
        int16_t v = 0;
        bool full = first;
        int16_t top = static_cast<int16_t>(-alpha);
        if (!first) {
            const int16_t test = static_cast<int16_t>(-alpha - 1);
            v = static_cast<int16_t>(-child_value<Level>(
                child, [&]() INLINE_STEPS { return last_ply_null_test(w, test, t, next, r); },
                [&](auto level) INLINE_STEPS { return null_test_steps<decltype(level)::value>(w, test, child, t, next); },
                [&]() INLINE_STEPS { return called(w, [&] { return NULL_TEST(p, test, child, t); }); }));
            // At depth 2 the test's value is taken as it is; the re-search
            // window starts at the tested value.
            if (alpha < v && v < beta && depth > 2) {
                ++w.BRANCHES;
                top = static_cast<int16_t>(-v);
                full = true;
            }
        }
        if (full) v = pv_search(static_cast<int16_t>(-beta), top, t);
        first = false;
        unmake_move(w, t, k, child);
        if (Level == 0 && polls(child) && p.stopped) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved<Level>(p, depth, t, v);
        }
        if (v > alpha) alpha = v;
    } while (moves != 0 && alpha < beta);
    best = best_square;
    return max;
}

// The procedures at any depth, on a position whose square is empty.

int16_t MINIMAX(Position& p, uint8_t depth, int square, int& best) {
    Walk w = walk_of(p);
    const Reached r = root_of(square);
    const int16_t v =
        depth == 1 ? last_ply_minimax(w, square, r, r, best)
                   : at_level(
                         depth, [&](auto level) INLINE_STEPS { return minimax_steps<decltype(level)::value>(w, depth, square, r, best); },
                         [&]() INLINE_STEPS { return minimax_steps<0>(w, depth, square, r, best); });
    end_walk(w);
    return v;
}

int16_t ALPHA_BETA(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    Walk w = walk_of(p);
    const Reached r = root_of(square);
    const int16_t v =
        depth == 1 ? last_ply_alpha_beta(w, alpha, beta, square, r, r, best)
                   : at_level(
                         depth, [&](auto level) INLINE_STEPS { return alpha_beta_steps<decltype(level)::value>(w, alpha, beta, depth, square, r, best); },
                         [&]() INLINE_STEPS { return alpha_beta_steps<0>(w, alpha, beta, depth, square, r, best); });
    end_walk(w);
    return v;
}

int16_t NULL_TEST(Position& p, int16_t t, uint8_t depth, int square) {
    Walk w = walk_of(p);
    const Reached r = root_of(square);
    const int16_t v =
        depth == 1 ? last_ply_null_test(w, t, square, r, r)
                   : at_level(
                         depth, [&](auto level) INLINE_STEPS { return null_test_steps<decltype(level)::value>(w, t, depth, square, r); },
                         [&]() INLINE_STEPS { return null_test_steps<0>(w, t, depth, square, r); });
    end_walk(w);
    return v;
}

// At depth 1 the first flag of SCOUT and PV_SEARCH plays no part: every
// move is valued by its leaf evaluation, as in MINIMAX and ALPHA_BETA.
int16_t SCOUT(Position& p, uint8_t depth, int square, int& best) {
    Walk w = walk_of(p);
    const Reached r = root_of(square);
    const int16_t v =
        depth == 1 ? last_ply_minimax(w, square, r, r, best)
                   : at_level(
                         depth, [&](auto level) INLINE_STEPS { return scout_steps<decltype(level)::value>(w, depth, square, r, best); },
                         [&]() INLINE_STEPS { return scout_steps<0>(w, depth, square, r, best); });
    end_walk(w);
    return v;
}

int16_t PV_SEARCH(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    Walk w = walk_of(p);
    const Reached r = root_of(square);
    const int16_t v =
        depth == 1 ? last_ply_alpha_beta(w, alpha, beta, square, r, r, best)
                   : at_level(
                         depth, [&](auto level) INLINE_STEPS { return pv_search_steps<decltype(level)::value>(w, alpha, beta, depth, square, r, best); },
                         [&]() INLINE_STEPS { return pv_search_steps<0>(w, alpha, beta, depth, square, r, best); });
    end_walk(w);
    return v;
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
