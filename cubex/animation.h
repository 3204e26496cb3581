// The animation of cubex on the Mode X kit: the grey field, the frames that
// erase the last wireframe in black and draw the new one, until a key is
// waiting, then the text screen with the closing message and the grey lines.
#pragma once

#include <cstdint>
#include <string>

#include "cubex/geometry.h"
#include "platform/video/display.h"
#include "platform/video/modex.h"
#include "platform/terminal/text_out.h"

namespace cubex {

inline constexpr int16_t FIELD_COLOUR = 7;
inline constexpr int16_t CUBE_COLOUR = 29;
inline constexpr int16_t ERASE_COLOUR = 0;

// One frame's drawing of the cube at C2: waits for a retrace to begin, then
// draws the twelve edges in `colour`.
void AFFICHE(Geometry& g, platform::ModeX& kit, int16_t colour);

// Everything after the radius is read: the mode switch, the field, the frame
// loop until the display reports a key, the closing message and the 25 grey
// lines on `out`. Returns the exit status: 0, also when the kit refuses the
// mode; 1 when the capture asked for could not be written, and 1 with the
// reason in `error` when the display could not switch (no window).
int run_animation(Geometry& g, platform::ModeX& kit, platform::Display& display, platform::TextOut& out,
                  std::string& error);

}  // namespace cubex
