// The searches' steps. This file is compiled once for every processor
// kind (plain, SSE4.1); position.h holds what differs between them.
#include "coinboard/search.h"

namespace coinboard {

namespace {

int16_t MINIMAX(Position& p, uint8_t depth, int square, int& best);
int16_t ALPHA_BETA(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);
int16_t NULL_TEST(Position& p, int16_t t, uint8_t depth, int square);
int16_t SCOUT(Position& p, uint8_t depth, int square, int& best);
int16_t PV_SEARCH(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);

// The root's improvements, established exactly, are what a stopped search
// plays.
inline void improved(Position& p, uint8_t depth, int t, int16_t v) {
    if (depth == p.ROOT_DEPTH) {
        p.ROOT_BEST = t;
        p.ROOT_VALUE = v;
    }
}

int16_t MINIMAX(Position& p, uint8_t depth, int square, int& best) {
    if (depth == 1) return LAST_PLY_MINIMAX(p, square, best);
    if (polls(depth) && POLL_STOP(p)) return 0;
    ++p.NODES;
    Moves moves = MOVES(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    int ignored;
    const uint8_t child = static_cast<uint8_t>(depth - 1);
    do {
        const int t = NEXT_MOVE(p, moves, square);
        ++p.BRANCHES;
        const uint8_t k = MAKE_MOVE(p, t, child);
        const int16_t v = static_cast<int16_t>(
            -(child == 1 ? LAST_PLY_MINIMAX(p, t, ignored) : MINIMAX(p, child, t, ignored)));
        UNMAKE_MOVE(p, t, k, child);
        if (polls(child) && p.STOPPED) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved(p, depth, t, v);
        }
    } while (moves != 0);
    best = best_square;
    return max;
}

int16_t ALPHA_BETA(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    if (depth == 1) return LAST_PLY_ALPHA_BETA(p, alpha, beta, square, best);
    if (polls(depth) && POLL_STOP(p)) return 0;
    ++p.NODES;
    Moves moves = MOVES(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    int ignored;
    const uint8_t child = static_cast<uint8_t>(depth - 1);
    do {
        const int t = NEXT_MOVE(p, moves, square);
        ++p.BRANCHES;
        const uint8_t k = MAKE_MOVE(p, t, child);
        const int16_t a = static_cast<int16_t>(-beta);
        const int16_t b = static_cast<int16_t>(-alpha);
        const int16_t v = static_cast<int16_t>(
            -(child == 1 ? LAST_PLY_ALPHA_BETA(p, a, b, t, ignored) : ALPHA_BETA(p, a, b, child, t, ignored)));
        UNMAKE_MOVE(p, t, k, child);
        if (polls(child) && p.STOPPED) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved(p, depth, t, v);
        }
        if (v > alpha) alpha = v;
        // Tested after the move, so the first move is always taken up.
    } while (moves != 0 && alpha < beta);
    best = best_square;
    return max;
}

int16_t NULL_TEST(Position& p, int16_t t, uint8_t depth, int square) {
    if (depth == 1) return LAST_PLY_NULL_TEST(p, t, square);
    if (polls(depth) && POLL_STOP(p)) return 0;
    ++p.NODES;
    Moves moves = MOVES(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = MIN_VALUE;
    const uint8_t child = static_cast<uint8_t>(depth - 1);
    const int16_t child_t = static_cast<int16_t>(-t - 1);
    do {
        const int s = NEXT_MOVE(p, moves, square);
        ++p.BRANCHES;
        const uint8_t k = MAKE_MOVE(p, s, child);
        const int16_t v = static_cast<int16_t>(
            -(child == 1 ? LAST_PLY_NULL_TEST(p, child_t, s) : NULL_TEST(p, child_t, child, s)));
        UNMAKE_MOVE(p, s, k, child);
        if (polls(child) && p.STOPPED) return max;
        if (v > max) max = v;
    } while (moves != 0 && max <= t);
    return max;
}

int16_t SCOUT(Position& p, uint8_t depth, int square, int& best) {
    // At depth 1 the first flag plays no part: every move is valued by its
    // leaf evaluation, as in MINIMAX.
    if (depth == 1) return LAST_PLY_MINIMAX(p, square, best);
    if (polls(depth) && POLL_STOP(p)) return 0;
    ++p.NODES;
    Moves moves = MOVES(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    bool first = true;
    int ignored;
    const uint8_t child = static_cast<uint8_t>(depth - 1);
    auto scout = [&](int t) {
        return static_cast<int16_t>(-(child == 1 ? LAST_PLY_MINIMAX(p, t, ignored) : SCOUT(p, child, t, ignored)));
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
            const int16_t test = static_cast<int16_t>(-max - 1);
            v = static_cast<int16_t>(-(child == 1 ? LAST_PLY_NULL_TEST(p, test, t) : NULL_TEST(p, test, child, t)));
            // The test says the move beats the best so far: value it exactly.
            if (v > max) {
                ++p.BRANCHES;
                v = scout(t);
            }
        }
        UNMAKE_MOVE(p, t, k, child);
        if (polls(child) && p.STOPPED) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved(p, depth, t, v);
        }
    } while (moves != 0);
    best = best_square;
    return max;
}

int16_t PV_SEARCH(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    // At depth 1 the first flag plays no part: as ALPHA_BETA.
    if (depth == 1) return LAST_PLY_ALPHA_BETA(p, alpha, beta, square, best);
    if (polls(depth) && POLL_STOP(p)) return 0;
    ++p.NODES;
    Moves moves = MOVES(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = MIN_VALUE;
    int best_square = 0;
    bool first = true;
    int ignored;
    const uint8_t child = static_cast<uint8_t>(depth - 1);
    auto pv_search = [&](int16_t a, int16_t b, int t) {
        return static_cast<int16_t>(
            -(child == 1 ? LAST_PLY_ALPHA_BETA(p, a, b, t, ignored) : PV_SEARCH(p, a, b, child, t, ignored)));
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
            const int16_t test = static_cast<int16_t>(-alpha - 1);
            v = static_cast<int16_t>(-(child == 1 ? LAST_PLY_NULL_TEST(p, test, t) : NULL_TEST(p, test, child, t)));
            // At depth 2 the test's value is taken as it is; the re-search
            // window starts at the tested value.
            if (alpha < v && v < beta && depth > 2) {
                ++p.BRANCHES;
                v = pv_search(static_cast<int16_t>(-beta), static_cast<int16_t>(-v), t);
            }
        }
        UNMAKE_MOVE(p, t, k, child);
        if (polls(child) && p.STOPPED) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved(p, depth, t, v);
        }
        if (v > alpha) alpha = v;
    } while (moves != 0 && alpha < beta);
    best = best_square;
    return max;
}

}  // namespace

#if defined(__SSE4_1__)
const SearchProcedures SSE41_SEARCH = {MINIMAX, ALPHA_BETA, NULL_TEST, SCOUT, PV_SEARCH};
#else
const SearchProcedures PLAIN_SEARCH = {MINIMAX, ALPHA_BETA, NULL_TEST, SCOUT, PV_SEARCH};
#endif

}  // namespace coinboard
