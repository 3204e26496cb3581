#include "coinboard/engine/computer.h"

#include "coinboard/engine/values.h"
#include "coinboard/engine/expert.h"
#include "coinboard/engine/move_tree.h"
#ifndef __EMSCRIPTEN__
#include "coinboard/engine/parallel_minimax.h"
#include "coinboard/engine/split_search.h"
#endif
#include "coinboard/engine/search.h"

namespace coinboard {

namespace {

int16_t search_for(Engine& e, char letter, uint8_t depth, double seconds, int& best) {
    if (letter == kExpertLetter) {
        ExpertOptions o;
        o.seconds = seconds;
        return EXPERT(e, depth, o, best);
    }
    return run_search(e, letter, depth, best);
}

// The square a search that ended without one plays: the first move of the
// list, or none on a finished game.
int first_move(const Engine& e) {
    MoveList moves;
    GEN_MOVES(e, e.MARKER, moves);
    return moves.count > 0 ? moves.square[0] : 0;
}

MoveRequest request_for_side(const Engine& e, uint8_t depth, double seconds) {
    return MoveRequest{e.ALGORITHM[e.SIDE], depth, seconds, e.threads};
}

// The tree pass is fixed at depth 6; below 8 it would not pay, and the
// side keeps AlphaBeta until the dialogue chooses IterPVS again.
char algorithm_at(char letter, uint8_t depth) {
    return depth < 8 && letter == kIterPvsLetter ? kAlphaBetaLetter : letter;
}

}  // namespace

int16_t run_search(Engine& e, char letter, uint8_t depth, int& best) {
    if (letter == kExpertLetter) return EXPERT(e, depth, ExpertOptions{}, best);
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

MoveResult search_move(Engine& e, const MoveRequest& request) {
    // The engine's counters and root_best are the search's scratch.
    e.NODES = 0;
    e.BRANCHES = 0;
    e.LEAVES = 0;
    e.root_best = 0;
    e.DIFF = static_cast<int16_t>(e.SCORE[e.SIDE] - e.SCORE[kOtherSide[e.SIDE]]);
    e.threads = request.threads;
    MoveResult result;
    result.algorithm = algorithm_at(request.algorithm, request.depth);
    int best = 0;
    result.figures.LAST_EVAL = search_for(e, result.algorithm, request.depth, request.seconds, best);
    result.figures.LAST_STOPPED = e.stop != nullptr && e.stop->load(std::memory_order_relaxed);
    // A stopped search plays the best move whose value its root has
    // established, or, before the first, the first move of the list.
    result.square = e.root_best;
    result.established = result.square != 0;
    if (!result.established) {
        result.square = first_move(e);
        if (result.square != 0) result.figures.LAST_EVAL = 0;
    }
    result.figures.NODES = e.NODES;
    result.figures.BRANCHES = e.BRANCHES;
    result.figures.LEAVES = e.LEAVES;
    // Expert has said how deep it got.
    result.figures.LAST_DEPTH = result.algorithm == kExpertLetter ? e.LAST_DEPTH : request.depth;
    return result;
}

void take_move(Engine& e, const MoveResult& result, int& col, int& row) {
    static_cast<SearchFigures&>(e) = result.figures;
    e.root_best = result.established ? result.square : 0;
    e.ALGORITHM[e.SIDE] = result.algorithm;
    // A finished game has no move; there is nothing to play then.
    if (result.square != 0) play_move(e, result.square);
    col = e.MARKER_COL;
    row = e.MARKER_ROW;
}

void COMPUTER_MOVE(Engine& e, uint8_t depth, int& col, int& row) {
    take_move(e, search_move(e, request_for_side(e, depth, 0)), col, row);
}

void timed_move(Engine& e, uint8_t depth, int& col, int& row) {
    // As COMPUTER_MOVE would at the set depth, for good; the depths below
    // 8 search IterPVS as AlphaBeta for that depth only.
    MoveRequest request = request_for_side(e, depth, 0);
    request.algorithm = algorithm_at(request.algorithm, depth);
    MoveResult kept;
    bool searched = false;
    bool completed = false;
    for (int d = 1; d <= depth; ++d) {
        request.depth = static_cast<uint8_t>(d);
        const MoveResult trial = search_move(e, request);
        const bool stopped = e.stop != nullptr && e.stop->load(std::memory_order_relaxed);
        if (stopped && completed) break;
        kept = trial;
        searched = true;
        completed = !stopped;
        if (stopped) break;
    }
    if (searched) {
        kept.algorithm = request.algorithm;
        take_move(e, kept, col, row);
    } else {
        e.ALGORITHM[e.SIDE] = request.algorithm;
        col = e.MARKER_COL;
        row = e.MARKER_ROW;
    }
}

void move_within(Engine& e, uint8_t depth, double seconds, int& col, int& row) {
    if (e.ALGORITHM[e.SIDE] == kExpertLetter)
        take_move(e, search_move(e, request_for_side(e, depth, seconds)), col, row);
    else
        timed_move(e, depth, col, row);
}

void move_for_side(Engine& e, int& col, int& row) {
    if (e.TIME_LIMIT[e.SIDE] != 0)
        move_within(e, e.DEPTH[e.SIDE], e.TIME_LIMIT[e.SIDE], col, row);
    else
        COMPUTER_MOVE(e, e.DEPTH[e.SIDE], col, row);
}

}  // namespace coinboard
