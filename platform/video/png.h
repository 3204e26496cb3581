// The screen capture: an 8-bit indexed PNG with the palette of the screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video/palette.h"

namespace platform {

// Writes an 8-bit indexed PNG with the palette (6-bit levels widened to 8)
// through the replacement of platform/files/replacement.h, as every written file is.
// False with the reason in `error`; an older file is then left as it was.
bool write_indexed_png(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                       const Palette& palette, std::string& error);

}  // namespace platform
