// The game as a person plays it on the text console.
#pragma once

#include <cstdint>

namespace coinboard {

// Deals from the given seed and plays on the text console until the player
// leaves; returns the process's exit status.
int run_console(uint32_t seed);

}  // namespace coinboard
