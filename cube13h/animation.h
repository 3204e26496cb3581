// The frame loop of cube13h in mode 13h: each frame erases the cube by
// redrawing its edges in colour 0, turns and projects it, and draws it in
// colour 29, each pass after a retrace, until a keystroke is waiting.
#pragma once

#include <string>

#include "cube13h/geometry.h"
#include "platform/video/mode13h.h"

namespace cube13h {

// The keystroke test: true when no keystroke is waiting; removes nothing.
bool NO_KEY_WAITING(platform::Mode13h& vga);

// Everything after the matrix and the size are set: the mode switch, the
// first turn and projection, the frame loop until a keystroke is waiting,
// and the text mode. Returns the exit status: 0; 1 when the capture asked for
// could not be written, and 1 with the reason in `error` when the display
// could not switch (no window).
int run_animation(Geometry& g, platform::Mode13h& vga, std::string& error);

}  // namespace cube13h
