// The scale of the searches' values, seen from the side to move: the
// score difference in tenths of a franc, moved past the bonus once a
// finished game decides it.
#pragma once

#include <cstdint>

namespace coinboard {

// Every maximum in a search starts at kMinValue, below any value a
// position can have; a search with the whole range for its window gets
// (kMinValue, kMaxValue).
inline constexpr int16_t kMinValue = -32000;
inline constexpr int16_t kMaxValue = 32000;
// Added to the difference of a won game, taken from that of a lost one:
// a value this far from 0 says that the game is decided.
inline constexpr int16_t kWinBonus = 16500;

}  // namespace coinboard
