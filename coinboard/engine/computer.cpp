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

int16_t search_for(SearchState& state, char letter, uint8_t depth, double seconds, int& best) {
    if (letter == kExpertLetter) {
        ExpertOptions o;
        o.seconds = seconds;
        return EXPERT(state, depth, o, best);
    }
    return run_search(state, letter, depth, best);
}

// The square a search that ended without one plays: the first move of the
// list, or none on a finished game.
int first_move(const Game& game) {
    MoveList moves;
    GEN_MOVES(game.BOARD, game.MARKER, moves);
    return moves.count > 0 ? moves.square[0] : 0;
}

// The tree pass is fixed at depth 6; below 8 it would not pay, and the
// side keeps AlphaBeta until the dialogue chooses IterPVS again.
char algorithm_at(char letter, uint8_t depth) {
    return depth < 8 && letter == kIterPvsLetter ? kAlphaBetaLetter : letter;
}

bool stopped(const SearchControl& control) {
    return control.stop != nullptr && control.stop->load(std::memory_order_relaxed);
}

}  // namespace

int16_t run_search(SearchState& state, char letter, uint8_t depth, int& best) {
    if (letter == kExpertLetter) return EXPERT(state, depth, ExpertOptions{}, best);
    const int m = state.MARKER;
#ifdef __EMSCRIPTEN__
    // A web page has no threads: the sequential searches.
    switch (letter) {
        case kMinimaxLetter: return MINIMAX(state, depth, m, best);
        case kScoutLetter: return SCOUT(state, depth, m, best);
        case kPvSearchLetter: return PV_SEARCH(state, kMinValue, kMaxValue, depth, m, best);
        case kIterPvsLetter: return ITER_PVS(state, depth, m, best);
        case kAlphaBetaLetter:
        default: return ALPHA_BETA(state, kMinValue, kMaxValue, depth, m, best);
    }
#else
    const unsigned t = state.threads;
    switch (letter) {
        case kMinimaxLetter: return parallel_minimax(state, depth, m, best, t);
        case kScoutLetter: return parallel_scout(state, depth, m, best, t);
        case kPvSearchLetter: return parallel_pv_search(state, kMinValue, kMaxValue, depth, m, best, t);
        case kIterPvsLetter: return parallel_iter_pvs(state, depth, m, best, t);
        case kAlphaBetaLetter:
        default: return parallel_alpha_beta(state, kMinValue, kMaxValue, depth, m, best, t);
    }
#endif
}

MoveRequest request_for_side(const Engine& e, uint8_t depth, double seconds) {
    return MoveRequest{e.ALGORITHM[e.SIDE], depth, seconds, e.threads};
}

MoveRequest side_request(const Engine& e) { return request_for_side(e, e.DEPTH[e.SIDE], e.TIME_LIMIT[e.SIDE]); }

MoveResult search_move(const Game& game, const MoveRequest& request, SearchControl& control) {
    SearchState state = search_state(game, control, request.threads);
    MoveResult result;
    result.searched = true;
    result.algorithm = algorithm_at(request.algorithm, request.depth);
    int best = 0;
    result.figures.LAST_EVAL = search_for(state, result.algorithm, request.depth, request.seconds, best);
    result.figures.LAST_STOPPED = stopped(control);
    control.expert_table = state.expert_table;
    // A stopped search plays the best move whose value its root has
    // established, or, before the first, the first move of the list.
    result.square = state.root_best;
    result.established = result.square != 0;
    if (!result.established) {
        result.square = first_move(game);
        if (result.square != 0) result.figures.LAST_EVAL = 0;
    }
    result.figures.NODES = state.NODES;
    result.figures.BRANCHES = state.BRANCHES;
    result.figures.LEAVES = state.LEAVES;
    // Expert has said how deep it got.
    result.figures.LAST_DEPTH = result.algorithm == kExpertLetter ? state.reached : request.depth;
    return result;
}

MoveResult deepening_move(const Game& game, const MoveRequest& request, SearchControl& control) {
    // As a search at the set depth would, for good; the depths below 8
    // search IterPVS as AlphaBeta for that depth only.
    const char algorithm = algorithm_at(request.algorithm, request.depth);
    MoveRequest trial_request = request;
    trial_request.algorithm = algorithm;
    MoveResult kept;
    bool completed = false;
    for (int d = 1; d <= request.depth; ++d) {
        trial_request.depth = static_cast<uint8_t>(d);
        const MoveResult trial = search_move(game, trial_request, control);
        const bool ended_early = stopped(control);
        if (ended_early && completed) break;
        kept = trial;
        completed = !ended_early;
        if (ended_early) break;
    }
    kept.algorithm = algorithm;
    return kept;
}

MoveResult answer_move(const Game& game, const MoveRequest& request, SearchControl& control) {
    if (request.seconds > 0 && request.algorithm != kExpertLetter) return deepening_move(game, request, control);
    return search_move(game, request, control);
}

void take_move(Engine& e, const MoveResult& result, int& col, int& row) {
    e.ALGORITHM[e.SIDE] = result.algorithm;
    // A finished game has no move; there is nothing to play then.
    if (result.searched) {
        static_cast<SearchFigures&>(e) = result.figures;
        if (result.square != 0) play_move(e, result.square);
    }
    col = e.MARKER_COL;
    row = e.MARKER_ROW;
}

void COMPUTER_MOVE(Engine& e, uint8_t depth, int& col, int& row) {
    take_move(e, search_move(e, request_for_side(e, depth, 0), e), col, row);
}

void timed_move(Engine& e, uint8_t depth, int& col, int& row) {
    take_move(e, deepening_move(e, request_for_side(e, depth, 0), e), col, row);
}

void move_within(Engine& e, uint8_t depth, double seconds, int& col, int& row) {
    const MoveRequest request = request_for_side(e, depth, seconds);
    take_move(e, request.algorithm == kExpertLetter ? search_move(e, request, e) : deepening_move(e, request, e),
              col, row);
}

void move_for_side(Engine& e, int& col, int& row) {
    take_move(e, answer_move(e, side_request(e), e), col, row);
}

}  // namespace coinboard
