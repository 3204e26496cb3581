// The VGA's 256-colour palette and the one the BIOS loads with mode 13h.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// One palette entry in the VGA's 6-bit DAC levels (0 to 63).
struct Rgb6 {
    uint8_t r, g, b;
};
using Palette = std::array<Rgb6, 256>;

// The palette that the BIOS loads with mode 13h: the 16 text colours, the
// grey ramp at 16 to 31, the hue ramps at 32 to 247, black at 248 to 255.
const Palette& default_palette();

}  // namespace platform
