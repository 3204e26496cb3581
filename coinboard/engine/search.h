// The searches: Minimax, AlphaBeta, the null-window test, Scout and
// PVSearch on a Position (position.h), and their entries from a
// SearchState (board.h).
//
// Each search's steps are written once, in search_steps.h, and run by
// every executor: inline in the parent down to the last ply (search.cpp),
// on several threads (split_search.cpp), and over IterPVS's move tree
// (move_tree.cpp). Besides the tests' own transcription
// (reference_search.cpp), each declaration below lists where else its
// steps are written, so that a change to a step reaches all of them:
//   search_steps.h          the steps (*_steps), at every depth but the last
//   position.h              the last ply (last_ply_*), valued at once
#pragma once

#include <array>
#include <cstdint>

#include "coinboard/engine/board.h"
#include "coinboard/engine/position.h"

namespace coinboard {

// The searches on a Position. Every one counts NODES, BRANCHES and LEAVES,
// runs on cells and DIFF and hands them back as it found them, writes best
// only when the position has a move, and returns at once (with a value
// that means nothing) once stopped is set. Values are seen from the side to
// move.
struct SearchProcedures {
    // The exact value of the position to depth (0: to the end of the game).
    // Steps: search_steps.h minimax_steps (also the top plies on threads,
    // parallel_minimax.cpp), position.h last_ply_minimax.
    int16_t (*MINIMAX)(Position& p, uint8_t depth, int square, int& best);
    // Fail-soft: the exact value when it lies inside (alpha, beta); at most
    // alpha when every move fails low, at least beta after a cut-off.
    // Steps: search_steps.h alpha_beta_steps (also IterPVS's first pass,
    // TREE_ALPHA_BETA), position.h last_ply_alpha_beta.
    int16_t (*ALPHA_BETA)(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);
    // Greater than t exactly when the position is worth more than t: then a
    // lower bound of its value, else an upper bound.
    // Steps: search_steps.h null_test_steps (also TREE_TEST in IterPVS's
    // tree), position.h last_ply_null_test (last_ply_cut).
    int16_t (*NULL_TEST)(Position& p, int16_t t, uint8_t depth, int square);
    // The exact value, other moves than the first tested with NULL_TEST.
    // Steps: search_steps.h scout_steps (its last ply is Minimax's).
    int16_t (*SCOUT)(Position& p, uint8_t depth, int square, int& best);
    // As ALPHA_BETA, other moves than the first tested with NULL_TEST.
    // Steps: search_steps.h pv_search_steps (also TREE_PVS in IterPVS's
    // tree; its last ply is AlphaBeta's).
    int16_t (*PV_SEARCH)(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);
};

// The searches built for any processor, those that use SSE4.1 and POPCNT,
// and those that use AVX2, BMI1 and BMI2 as well (the last two x86-64
// only, with null procedures elsewhere).
extern const SearchProcedures kPlainSearch;
extern const SearchProcedures kSse41Search;
extern const SearchProcedures kAvx2Search;

// One build of the searches, by the name that chooses it, and whether this
// processor runs it.
struct SearchBuild {
    const char* name;
    const SearchProcedures* procedures;
    bool runs;
};

// The builds, plainest first: "plain", "sse4.1", "avx2".
const std::array<SearchBuild, 3>& search_builds();

// The build the engine searches with, chosen once: the one that the
// environment variable COINBOARD_SEARCH_BUILD names when it is set to a
// build that this processor runs (so that tests and benchmarks can force
// each), else the fastest that it runs.
const SearchProcedures& fastest_search();

// Runs `search` on a Position made from the state's BOARD and DIFF, with
// depth as the root's, and hands the counts back. root_best becomes what
// the search wrote to best when it finished (best is the caller's, and
// stays as the caller set it for a position without moves), or the root's
// last established improvement when it was stopped.
template <typename Search>
int16_t search_from(SearchState& state, uint8_t depth, const int& best, Search search) {
    Position p = position_of(state);
    p.root_depth = depth;
    const int16_t v = search(p);
    state.NODES += p.NODES;
    state.BRANCHES += p.BRANCHES;
    state.LEAVES += p.LEAVES;
    state.root_best = p.stopped ? p.root_best : best;
    return v;
}

// The searches from the state's BOARD and DIFF: each adds its counts to
// the state's counters and leaves in root_best the root's best move whose
// value it established (0 when stopped before the first).
int16_t MINIMAX(SearchState& state, uint8_t depth, int square, int& best);
int16_t ALPHA_BETA(SearchState& state, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);
int16_t NULL_TEST(SearchState& state, int16_t t, uint8_t depth, int square);
int16_t SCOUT(SearchState& state, uint8_t depth, int square, int& best);
int16_t PV_SEARCH(SearchState& state, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);

}  // namespace coinboard
