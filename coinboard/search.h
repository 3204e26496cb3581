// The four searches over fresh move lists: Minimax, AlphaBeta, the
// null-window test, Scout and PVSearch. Each runs on the shared BOARD and
// DIFF and hands them back as it found them; best is written only when the
// position has a move.
#pragma once

#include <cstdint>

#include "coinboard/board.h"

namespace coinboard {

int16_t MINIMAX(Engine& e, uint8_t depth, int square, int& best);
int16_t ALPHA_BETA(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);
int16_t NULL_TEST(Engine& e, int16_t t, uint8_t depth, int square);
int16_t SCOUT(Engine& e, uint8_t depth, int square, int& best);
int16_t PV_SEARCH(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best);

}  // namespace coinboard
