/*
 * Builds a cube's corners, turns them by a fixed step and projects them to the screen, all within
 * one Geometry. FORM_A must be set before BUILD_MATRIX, and RADIUS before BUILD_CUBE. TURN_CUBE
 * overwrites VERTICES, so turns add up from call to call, and SCREEN_POINTS follow only when
 * PROJECT_CUBE runs again.
 */
#include "cube13h/geometry.h"

#include <cmath>

namespace cube13h {

void BUILD_MATRIX(Geometry& g) {
    const double sa = SIN_A, ca = COS_A, sb = SIN_B, cb = COS_B, sc = SIN_C, cc = COS_C;
    auto& m = g.MATRIX;
    if (g.FORM_A) {
        // Turns by -a about x, +b about y, -c about z.
        m[0][0] = cb * cc;
        m[0][1] = -cb * sc;
        m[0][2] = -sb;
        m[1][0] = ca * sc - sa * sb * cc;
        m[1][1] = ca * cc + sa * sb * sc;
        m[1][2] = -sa * cb;
        m[2][0] = sa * sc + ca * sb * cc;
        m[2][1] = sa * cc - ca * sb * sc;
        m[2][2] = ca * cb;
    } else {
        // Turns by +a, +b and +c.
        m[0][0] = cc * cb;
        m[0][1] = sc * cb;
        m[0][2] = -sb;
        m[1][0] = cc * sb * sa - sc * ca;
        m[1][1] = cc * ca + sc * sb * sa;
        m[1][2] = cb * sa;
        m[2][0] = sc * sa + cc * sb * ca;
        m[2][1] = sc * sb * ca - cc * sa;
        m[2][2] = cb * ca;
    }
}

// RADIUS is the distance from the centre to a corner: for 50 the corners lie about 40.8 from the
// axis and 28.9 above or below.
void BUILD_CUBE(Geometry& g) {
    static constexpr int CORNERS[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        const double u = CORNERS[i][0], w = CORNERS[i][1];
        const double x = u * RADIAL * g.RADIUS;
        const double z = w * RADIAL * g.RADIUS;
        const double y = HEIGHT * g.RADIUS;
        g.VERTICES[i] = {x, y, z};
        g.VERTICES[i + 4] = {x, -y, z};
    }
}

void TURN_CUBE(Geometry& g) {
    const auto& m = g.MATRIX;
    for (R3D& v : g.VERTICES) {
        const double x = (v.x * m[0][0] + v.y * m[1][0]) + v.z * m[2][0];
        const double y = (v.x * m[0][1] + v.y * m[1][1]) + v.z * m[2][1];
        const double z = (v.x * m[0][2] + v.y * m[1][2]) + v.z * m[2][2];
        // Stored only now, since x, y and z must all come from the old vertex.
        v = {x, y, z};
    }
}

int16_t screen_coordinate(double value, int centre) {
    // Rounded as a real, so that a huge value never meets an integer conversion.
    const double rounded = std::round(value) + centre;
    // NaN would fail both range tests below and reach the cast.
    if (std::isnan(rounded)) return INT16_MIN;
    if (rounded <= INT16_MIN) return INT16_MIN;
    if (rounded >= INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(rounded);
}

void PROJECT_CUBE(Geometry& g) {
    for (int i = 0; i < 8; ++i) {
        const R3D& v = g.VERTICES[i];
        // A corner nearer the eye is enlarged: z = 50 gives q = 0.75, so x = 30 becomes 40, then
        // 48 after the horizontal scale, and lands in column 208.
        const double q = 1 - v.z / EYE_DISTANCE;
        g.SCREEN_POINTS[i].X = screen_coordinate((v.x / q) * HORIZONTAL_SCALE, CENTRE_X);
        g.SCREEN_POINTS[i].Y = screen_coordinate(v.y / q, CENTRE_Y);
    }
}

}  // namespace cube13h
