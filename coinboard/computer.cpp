#include "coinboard/computer.h"

#include "coinboard/evaluation.h"
#include "coinboard/move_tree.h"
#include "coinboard/parallel_search.h"
#include "coinboard/search.h"

namespace coinboard {

int16_t RUN_SEARCH(Engine& e, char letter, uint8_t depth, int& best) {
    switch (letter) {
        case MINIMAX_LETTER: return PARALLEL_MINIMAX(e, depth, e.MARKER, best, e.THREADS);
        case SCOUT_LETTER: return PARALLEL_SCOUT(e, depth, e.MARKER, best, e.THREADS);
        case PV_SEARCH_LETTER: return PARALLEL_PV_SEARCH(e, MIN_VALUE, MAX_VALUE, depth, e.MARKER, best, e.THREADS);
        case ITER_PVS_LETTER: return PARALLEL_ITER_PVS(e, depth, e.MARKER, best, e.THREADS);
        case ALPHA_BETA_LETTER:
        default: return PARALLEL_ALPHA_BETA(e, MIN_VALUE, MAX_VALUE, depth, e.MARKER, best, e.THREADS);
    }
}

void COMPUTER_MOVE(Engine& e, uint8_t depth, int& col, int& row) {
    e.NODES = 0;
    e.BRANCHES = 0;
    e.LEAVES = 0;
    e.ROOT_BEST = 0;
    e.DIFF = static_cast<int16_t>(e.SCORE[e.SIDE] - e.SCORE[OTHER_SIDE[e.SIDE]]);
    // The tree pass is fixed at depth 6; below 8 it would not pay, and the
    // side keeps AlphaBeta until the dialogue chooses IterPVS again.
    if (depth < 8 && e.ALGORITHM[e.SIDE] == ITER_PVS_LETTER) e.ALGORITHM[e.SIDE] = ALPHA_BETA_LETTER;
    int best = 0;
    const int16_t value = RUN_SEARCH(e, e.ALGORITHM[e.SIDE], depth, best);
    // A stopped search plays the best move whose value its root has
    // established, or, before the first, the first move of the list.
    e.LAST_EVAL = value;
    best = e.ROOT_BEST;
    if (best == 0) {
        MoveList moves;
        GEN_MOVES(e, e.MARKER, moves);
        if (moves.count > 0) {
            best = moves.square[0];
            e.LAST_EVAL = 0;
        }
    }
    // A finished game has no move; there is nothing to play then.
    if (best != 0) PLAY_MOVE(e, best);
    col = e.MARKER_COL;
    row = e.MARKER_ROW;
}

}  // namespace coinboard
