// The searches written the plain way, step by step, with a move list sorted
// by insertion: the engine's faster code must count and choose exactly the
// same.
#pragma once

#include <algorithm>
#include <cstdint>

#include "coinboard/board.h"
#include "coinboard/evaluation.h"

namespace coinboard::reference {

// The first count entries are valid, with the highest coin code first. square and coin run in
// parallel, and eight places are enough because a square has eight neighbours.
struct Moves {
    int count = 0;
    int square[8];
    uint8_t coin[8];
};

// Codes from 8 up, empty and border, are no moves. The strict comparison keeps equal coins in the
// order of DIRECTION: codes 2, 5, 5 become 5, 5, 2 with the earlier 5 in front. That order decides
// ties and cut-offs in the searches.
inline Moves moves(const Engine& e, int s) {
    Moves list;
    for (int d = 1; d <= 8; ++d) {
        int t = s + DIRECTION[d];
        uint8_t k = e.BOARD[t];
        if (k >= 8) continue;
        int i = list.count++;
        while (i > 0 && list.coin[i - 1] < k) {
            list.square[i] = list.square[i - 1];
            list.coin[i] = list.coin[i - 1];
            --i;
        }
        list.square[i] = t;
        list.coin[i] = k;
    }
    return list;
}

// Scores the taking of the coin on s without making the move: the lead as the opponent sees it,
// plus the best coin next to s. With DIFF 10, a coin worth 5 and a best neighbour worth 20 it
// gives 20 - 10 - 5 = 5, which the caller negates.
inline int leaf(Engine& e, int s) {
    e.LEAVES++;
    int m = 0;
    for (int d = 1; d <= 8; ++d) m = std::max<int>(m, COIN_VALUE[e.BOARD[s + DIRECTION[d]]]);
    return m - e.DIFF - COIN_VALUE[e.BOARD[s]];
}

// The offset lifts a decided game above ordinary scores while the margin still counts: a lead of
// 30 gives 16530, one of -30 gives -16530.
inline int end_score(const Engine& e) { return e.DIFF > 0 ? e.DIFF + 16500 : e.DIFF < 0 ? e.DIFF - 16500 : 0; }

// DIFF is the lead of the side to move, so it changes sign with the turn: a lead of 10 and a coin
// worth 5 give -15.
inline void make(Engine& e, int s, uint8_t k) {
    e.BOARD[s] = 8;
    e.DIFF = static_cast<int16_t>(-e.DIFF - COIN_VALUE[k]);
}

// The same formula undoes make: from -15 and the coin worth 5 it gets back to 10. It needs the k
// that make was given.
inline void unmake(Engine& e, int s, uint8_t k) {
    e.BOARD[s] = k;
    e.DIFF = static_cast<int16_t>(-e.DIFF - COIN_VALUE[k]);
}

// best is written only when there is a move; at a dead end it keeps its old value. Of equal scores
// the first in the list wins.
inline int minimax(Engine& e, int depth, int s, int& best) {
    e.NODES++;
    Moves list = moves(e, s);
    if (list.count == 0) return end_score(e);
    int max = -32000, ignored;
    for (int i = 0; i < list.count; ++i) {
        e.BRANCHES++;
        int t = list.square[i], v;
        if (depth == 1) {
            v = -leaf(e, t);
        } else {
            make(e, t, list.coin[i]);
            v = -minimax(e, (depth - 1) & 255, t, ignored);
            unmake(e, t, list.coin[i]);
        }
        if (v > max) max = v, best = t;
    }
    return max;
}

inline int alpha_beta(Engine& e, int alpha, int beta, int depth, int s, int& best) {
    e.NODES++;
    Moves list = moves(e, s);
    if (list.count == 0) return end_score(e);
    int max = -32000, ignored;
    for (int i = 0; i < list.count; ++i) {
        e.BRANCHES++;
        int t = list.square[i], v;
        if (depth == 1) {
            v = -leaf(e, t);
        } else {
            make(e, t, list.coin[i]);
            // The child sees the window from the other side: 10 to 20 becomes -20 to -10.
            v = -alpha_beta(e, -beta, -alpha, (depth - 1) & 255, t, ignored);
            unmake(e, t, list.coin[i]);
        }
        if (v > max) max = v, best = t;
        if (v > alpha) alpha = v;
        if (alpha >= beta) break;
    }
    return max;
}

// Only tells whether the score is above t, and stops at the first move that proves it. For t = 10
// the child is tested against -11: a child score of -11 or less means at least 11 here.
inline int null_test(Engine& e, int t, int depth, int s) {
    e.NODES++;
    Moves list = moves(e, s);
    if (list.count == 0) return end_score(e);
    int max = -32000;
    for (int i = 0; i < list.count; ++i) {
        e.BRANCHES++;
        int m = list.square[i], v;
        if (depth == 1) {
            v = -leaf(e, m);
        } else {
            make(e, m, list.coin[i]);
            v = -null_test(e, -t - 1, (depth - 1) & 255, m);
            unmake(e, m, list.coin[i]);
        }
        if (v > max) max = v;
        if (max > t) break;
    }
    return max;
}

inline int scout(Engine& e, int depth, int s, int& best) {
    e.NODES++;
    Moves list = moves(e, s);
    if (list.count == 0) return end_score(e);
    int max = -32000, ignored;
    bool first = true;
    for (int i = 0; i < list.count; ++i) {
        e.BRANCHES++;
        int t = list.square[i], v;
        if (depth == 1) {
            v = -leaf(e, t);
        } else {
            make(e, t, list.coin[i]);
            if (first) {
                v = -scout(e, depth - 1, t, ignored);
                first = false;
            } else {
                v = -null_test(e, -max - 1, depth - 1, t);
                // The null test gives just a bound, so a move that beats max is searched again in
                // full and counted as a second branch.
                if (v > max) {
                    e.BRANCHES++;
                    v = -scout(e, depth - 1, t, ignored);
                }
            }
            unmake(e, t, list.coin[i]);
        }
        if (v > max) max = v, best = t;
    }
    return max;
}

inline int pv_search(Engine& e, int alpha, int beta, int depth, int s, int& best) {
    e.NODES++;
    Moves list = moves(e, s);
    if (list.count == 0) return end_score(e);
    int max = -32000, ignored;
    bool first = true;
    for (int i = 0; i < list.count; ++i) {
        e.BRANCHES++;
        int t = list.square[i], v;
        if (depth == 1) {
            v = -leaf(e, t);
        } else {
            make(e, t, list.coin[i]);
            if (first) {
                v = -pv_search(e, -beta, -alpha, depth - 1, t, ignored);
                first = false;
            } else {
                v = -null_test(e, -alpha - 1, depth - 1, t);
                // A score at or above beta cuts off anyway and needs no second search. At depth 2
                // the result of the null test is taken as it stands.
                if (alpha < v && v < beta && depth > 2) {
                    e.BRANCHES++;
                    v = -pv_search(e, -beta, -v, depth - 1, t, ignored);
                }
            }
            unmake(e, t, list.coin[i]);
        }
        if (v > max) max = v, best = t;
        if (v > alpha) alpha = v;
        if (alpha >= beta) break;
    }
    return max;
}

}  // namespace coinboard::reference
