#include "coinboard/engine/computer.h"

#include "coinboard/engine/values.h"
#include "coinboard/engine/move_tree.h"
#include "coinboard/engine/parallel_minimax.h"
#include "coinboard/engine/search.h"
#include "coinboard/engine/speculative_search.h"

namespace coinboard {

int16_t run_search(Engine& e, char letter, uint8_t depth, int& best) {
    switch (letter) {
        case kMinimaxLetter: return parallel_minimax(e, depth, e.MARKER, best, e.threads);
        case kScoutLetter: return parallel_scout(e, depth, e.MARKER, best, e.threads);
        case kPvSearchLetter: return parallel_pv_search(e, kMinValue, kMaxValue, depth, e.MARKER, best, e.threads);
        case kIterPvsLetter: return parallel_iter_pvs(e, depth, e.MARKER, best, e.threads);
        case kAlphaBetaLetter:
        default: return parallel_alpha_beta(e, kMinValue, kMaxValue, depth, e.MARKER, best, e.threads);
    }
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
    col = e.MARKER_COL;
    row = e.MARKER_ROW;
}

}  // namespace coinboard
