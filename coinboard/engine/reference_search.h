// The searches written the plain way, step by step, on the game's own
// board, with a move list sorted by insertion: what the engine's searches
// must count and choose exactly alike, and the measure of their speed
// (`coinboard bench --reference`).
#pragma once

#include <cstdint>

#include "coinboard/engine/board.h"

namespace coinboard::reference {

int minimax(Engine& e, int depth, int s, int& best);
int alpha_beta(Engine& e, int alpha, int beta, int depth, int s, int& best);
int null_test(Engine& e, int t, int depth, int s);
int scout(Engine& e, int depth, int s, int& best);
int pv_search(Engine& e, int alpha, int beta, int depth, int s, int& best);
int iter_pvs(Engine& e, int depth, int s, int& best);

}  // namespace coinboard::reference
