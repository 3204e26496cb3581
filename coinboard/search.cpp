#include "coinboard/search.h"

#include "coinboard/evaluation.h"

namespace coinboard {

int16_t MINIMAX(Engine& e, uint8_t depth, int square, int& best) {
    COUNT(e.NODES);
    MoveList moves;
    GEN_MOVES(e, square, moves);
    if (moves.count == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int throw_away;
    for (int i = 0; i < moves.count; ++i) {
        COUNT(e.BRANCHES);
        int t = moves.square[i];
        int16_t v;
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(e, t));
        } else {
            MAKE_MOVE(e, t, moves.coin[i]);
            v = static_cast<int16_t>(-MINIMAX(e, static_cast<uint8_t>(depth - 1), t, throw_away));
            UNMAKE_MOVE(e, t, moves.coin[i]);
        }
        if (v > max) {
            max = v;
            best = t;
        }
    }
    return max;
}

int16_t ALPHA_BETA(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    COUNT(e.NODES);
    MoveList moves;
    GEN_MOVES(e, square, moves);
    if (moves.count == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    int throw_away;
    for (int i = 0; i < moves.count; ++i) {
        COUNT(e.BRANCHES);
        int t = moves.square[i];
        int16_t v;
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(e, t));
        } else {
            MAKE_MOVE(e, t, moves.coin[i]);
            v = static_cast<int16_t>(-ALPHA_BETA(e, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha),
                                                 static_cast<uint8_t>(depth - 1), t, throw_away));
            UNMAKE_MOVE(e, t, moves.coin[i]);
        }
        if (v > max) {
            max = v;
            best = t;
        }
        if (v > alpha) alpha = v;
        // Tested after the move, so the first move is always taken up.
        if (alpha >= beta) break;
    }
    return max;
}

int16_t NULL_TEST(Engine& e, int16_t t, uint8_t depth, int square) {
    COUNT(e.NODES);
    MoveList moves;
    GEN_MOVES(e, square, moves);
    if (moves.count == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    for (int i = 0; i < moves.count; ++i) {
        COUNT(e.BRANCHES);
        int s = moves.square[i];
        int16_t v;
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(e, s));
        } else {
            MAKE_MOVE(e, s, moves.coin[i]);
            v = static_cast<int16_t>(-NULL_TEST(e, static_cast<int16_t>(-t - 1), static_cast<uint8_t>(depth - 1), s));
            UNMAKE_MOVE(e, s, moves.coin[i]);
        }
        if (v > max) max = v;
        if (max > t) break;
    }
    return max;
}

int16_t SCOUT(Engine& e, uint8_t depth, int square, int& best) {
    COUNT(e.NODES);
    MoveList moves;
    GEN_MOVES(e, square, moves);
    if (moves.count == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    bool first = true;
    int throw_away;
    for (int i = 0; i < moves.count; ++i) {
        COUNT(e.BRANCHES);
        int t = moves.square[i];
        uint8_t child_depth = static_cast<uint8_t>(depth - 1);
        int16_t v;
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(e, t));
        } else {
            MAKE_MOVE(e, t, moves.coin[i]);
            if (first) {
                v = static_cast<int16_t>(-SCOUT(e, child_depth, t, throw_away));
                first = false;
            } else {
                v = static_cast<int16_t>(-NULL_TEST(e, static_cast<int16_t>(-max - 1), child_depth, t));
                // The test says the move beats the best so far: value it exactly.
                if (v > max) {
                    COUNT(e.BRANCHES);
                    v = static_cast<int16_t>(-SCOUT(e, child_depth, t, throw_away));
                }
            }
            UNMAKE_MOVE(e, t, moves.coin[i]);
        }
        if (v > max) {
            max = v;
            best = t;
        }
    }
    return max;
}

int16_t PV_SEARCH(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    COUNT(e.NODES);
    MoveList moves;
    GEN_MOVES(e, square, moves);
    if (moves.count == 0) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    bool first = true;
    int throw_away;
    for (int i = 0; i < moves.count; ++i) {
        COUNT(e.BRANCHES);
        int t = moves.square[i];
        uint8_t child_depth = static_cast<uint8_t>(depth - 1);
        int16_t v;
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(e, t));
        } else {
            MAKE_MOVE(e, t, moves.coin[i]);
            if (first) {
                v = static_cast<int16_t>(-PV_SEARCH(e, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha),
                                                    child_depth, t, throw_away));
                first = false;
            } else {
                v = static_cast<int16_t>(-NULL_TEST(e, static_cast<int16_t>(-alpha - 1), child_depth, t));
                // At depth 2 the test's value is taken as it is; the re-search
                // window starts at the tested value.
                if (alpha < v && v < beta && depth > 2) {
                    COUNT(e.BRANCHES);
                    v = static_cast<int16_t>(-PV_SEARCH(e, static_cast<int16_t>(-beta), static_cast<int16_t>(-v),
                                                        child_depth, t, throw_away));
                }
            }
            UNMAKE_MOVE(e, t, moves.coin[i]);
        }
        if (v > max) {
            max = v;
            best = t;
        }
        if (v > alpha) alpha = v;
        if (alpha >= beta) break;
    }
    return max;
}

}  // namespace coinboard
