#include "coinboard/engine/computer.h"

#include "coinboard/engine/values.h"
#include "coinboard/engine/move_tree.h"
#ifndef __EMSCRIPTEN__
#include "coinboard/engine/parallel_minimax.h"
#include "coinboard/engine/split_search.h"
#endif
#include "coinboard/engine/search.h"

namespace coinboard {

int16_t run_search(Engine& e, char letter, uint8_t depth, int& best) {
#ifdef __EMSCRIPTEN__
    // A web page has no threads: the sequential searches.
    switch (letter) {
        case kMinimaxLetter: return MINIMAX(e, depth, e.MARKER, best);
        case kScoutLetter: return SCOUT(e, depth, e.MARKER, best);
        case kPvSearchLetter: return PV_SEARCH(e, kMinValue, kMaxValue, depth, e.MARKER, best);
        case kIterPvsLetter: return ITER_PVS(e, depth, e.MARKER, best);
        case kAlphaBetaLetter:
        default: return ALPHA_BETA(e, kMinValue, kMaxValue, depth, e.MARKER, best);
    }
#else
    switch (letter) {
        case kMinimaxLetter: return parallel_minimax(e, depth, e.MARKER, best, e.threads);
        case kScoutLetter: return parallel_scout(e, depth, e.MARKER, best, e.threads);
        case kPvSearchLetter: return parallel_pv_search(e, kMinValue, kMaxValue, depth, e.MARKER, best, e.threads);
        case kIterPvsLetter: return parallel_iter_pvs(e, depth, e.MARKER, best, e.threads);
        case kAlphaBetaLetter:
        default: return parallel_alpha_beta(e, kMinValue, kMaxValue, depth, e.MARKER, best, e.threads);
    }
#endif
}

void COMPUTER_MOVE(Engine& e, uint8_t depth, int& col, int& row) {
    e.NODES = 0;
    e.BRANCHES = 0;
    e.LEAVES = 0;
    e.root_best = 0;
    e.DIFF = static_cast<int16_t>(e.SCORE[e.SIDE] - e.SCORE[kOtherSide[e.SIDE]]);
    // The tree pass is fixed at depth 6; below 8 it would not pay, and the
    // side keeps AlphaBeta until the dialogue chooses IterPVS again.
    if (depth < 8 && e.ALGORITHM[e.SIDE] == kIterPvsLetter) e.ALGORITHM[e.SIDE] = kAlphaBetaLetter;
    int best = 0;
    const int16_t value = run_search(e, e.ALGORITHM[e.SIDE], depth, best);
    // A stopped search plays the best move whose value its root has
    // established, or, before the first, the first move of the list.
    e.LAST_EVAL = value;
    e.LAST_STOPPED = e.stop != nullptr && e.stop->load(std::memory_order_relaxed);
    best = e.root_best;
    if (best == 0) {
        MoveList moves;
        GEN_MOVES(e, e.MARKER, moves);
        if (moves.count > 0) {
            best = moves.square[0];
            e.LAST_EVAL = 0;
        }
    }
    // A finished game has no move; there is nothing to play then.
    if (best != 0) play_move(e, best);
    e.LAST_DEPTH = depth;
    col = e.MARKER_COL;
    row = e.MARKER_ROW;
}

void timed_move(Engine& e, uint8_t depth, int& col, int& row) {
    // As COMPUTER_MOVE would at the set depth, for good.
    if (depth < 8 && e.ALGORITHM[e.SIDE] == kIterPvsLetter) e.ALGORITHM[e.SIDE] = kAlphaBetaLetter;
    const auto algorithm = e.ALGORITHM;
    // Each depth searches the position as it stands, on a copy; the one
    // kept is the game after the deepest completed depth's move.
    Engine kept = e;
    bool completed = false;
    for (int d = 1; d <= depth; ++d) {
        Engine trial = e;
        COMPUTER_MOVE(trial, static_cast<uint8_t>(d), col, row);
        const bool stopped = e.stop != nullptr && e.stop->load(std::memory_order_relaxed);
        if (stopped && completed) break;
        kept = trial;
        completed = !stopped;
        if (stopped) break;
    }
    e = kept;
    e.ALGORITHM = algorithm;
    col = e.MARKER_COL;
    row = e.MARKER_ROW;
}

void move_for_side(Engine& e, int& col, int& row) {
    if (e.TIME_LIMIT[e.SIDE] != 0)
        timed_move(e, e.DEPTH[e.SIDE], col, row);
    else
        COMPUTER_MOVE(e, e.DEPTH[e.SIDE], col, row);
}

}  // namespace coinboard
