// The raster side of cube13h: pixels and lines straight into the mode 13h
// framebuffer, and the wireframe drawn at a vertical retrace.
#pragma once

#include <cstdint>

#include "cube13h/geometry.h"
#include "platform/video/mode13h.h"

namespace cube13h {

inline constexpr int16_t ERASE_COLOUR = 0;
inline constexpr int16_t CUBE_COLOUR = 29;
inline constexpr int SCREEN_WIDTH = 320, SCREEN_HEIGHT = 200;

// The twelve edges in drawing order, by vertex number: the face of vertices
// 1 to 4, the opposite face, then each vertex i to vertex i + 4.
inline constexpr int EDGES[12][2] = {
    {1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8},
};

// Stores the low byte of colour at offset 320 * y + x; the caller keeps
// (x, y) on the screen.
void PUT_PIXEL(uint8_t* framebuffer, uint16_t x, uint16_t y, uint16_t colour);

// Draws the line from (x1, y1) towards (x2, y2), leaving out (x2, y2): exactly
// max(|dx|, |dy|) pixels, of which those on the 320x200 screen are written.
void PLOT_LINE(uint8_t* framebuffer, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);

// Returns once the display is in vertical retrace.
void WAIT_RETRACE(platform::Mode13h& vga);

// WAIT_RETRACE, then the twelve edges between the SCREEN_POINTS in colour.
void DRAW_CUBE(platform::Mode13h& vga, const Geometry& g, int16_t colour);

}  // namespace cube13h
