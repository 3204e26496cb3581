/*
 * Works out one frame of a turning cube as screen points. The state lives in Geometry: DOC_SINCOS
 * advances the three angles and keeps their sines and cosines, DOC_CUBE places the eight corners
 * in C, ROTATION writes them turned into another cube, and TRANS_2D projects the cube it is given.
 * DOC_LOC must have run once, with RAYON set, before the first DOC_CUBE.
 */
#include "cubex/geometry.h"

#include <cmath>
#include <numbers>

namespace cubex {

LocationTable Geometry::initial_location() {
    constexpr double pi = std::numbers::pi;
    LocationTable t;
    t[1] = {{0, 0}};
    t[2] = {{pi / 2, pi / 2}};
    t[3] = {{pi, pi}};
    t[4] = {{3 * pi / 2, 3 * pi / 2}};
    t[5] = {{0, 0}};
    t[6] = {{0, 0}};
    return t;
}

// Replaces the angles in rows 1 to 4 by their cosine and sine in place, so a second call would
// take the cosine of a cosine.
void DOC_LOC(Geometry& g) {
    for (int i = 1; i <= 4; ++i) {
        g.LOCATION[i][1] = std::cos(g.LOCATION[i][1]);
        g.LOCATION[i][2] = std::sin(g.LOCATION[i][2]);
    }
    g.LOCATION[5][1] = std::cos(0.5) * g.RAYON;
    // For RAYON 50 these two are about 40.8 and 28.9: corners 40.8 from the axis make a square of
    // side 57.7, which equals the height, twice 28.9.
    g.LOCATION[6][1] = std::cos(0.615479) * g.RAYON;
    g.LOCATION[6][2] = std::sin(0.615479) * g.RAYON;
}

void DOC_SINCOS(Geometry& g) {
    g.ANG1 = g.ANG1 + 0.0633;
    g.ANG2 = g.ANG2 + 0.0536;
    g.ANG3 = g.ANG3 - 0.0323;
    g.SIX = std::sin(g.ANG1);
    g.SIY = std::sin(g.ANG2);
    g.SIZ = std::sin(-g.ANG3);
    g.COX = std::cos(g.ANG1);
    g.COY = std::cos(g.ANG2);
    g.COZ = std::cos(-g.ANG3);
}

void DOC_CUBE(Geometry& g, C3DP D) {
    const auto& L = g.LOCATION;
    for (int i = 1; i <= 4; ++i) {
        R3D& top = (*D)[i];
        top.X = L[i][1] * L[6][1] + std::cos(g.ANG1 * g.ANG2 / g.ANG3) * L[5][1];
        top.Z = L[i][2] * L[6][1] + std::sin(g.ANG1) * L[5][1];
        top.Y = L[6][2];
        R3D& bottom = (*D)[i + 4];
        bottom.X = top.X;
        bottom.Z = top.Z;
        bottom.Y = -top.Y;
    }
}

void ROTATION(Geometry& g, C3DP D) {
    for (int i = 1; i <= 8; ++i) {
        const R3D p = (*g.C)[i];
        const double y1 = p.Y * g.COX + p.Z * g.SIX;
        const double z1 = -p.Y * g.SIX + p.Z * g.COX;
        const double x2 = p.X * g.COY + z1 * g.SIY;
        const double z2 = -p.X * g.SIY + z1 * g.COY;
        const double x3 = x2 * g.COZ + y1 * g.SIZ;
        const double y3 = -x2 * g.SIZ + y1 * g.COZ;
        (*D)[i] = R3D{x3, y3, z2};
    }
}

int16_t project_coordinate(double quotient, int centre) {
    if (std::isnan(quotient)) return static_cast<int16_t>(centre);
    const double low = INT16_MIN - centre;
    const double high = INT16_MAX - centre;
    const double rounded = std::round(quotient);  // halves away from zero
    // The limits are compared as doubles before the cast, since converting a double outside the
    // range of int is undefined.
    if (rounded <= low) return INT16_MIN;
    if (rounded >= high) return INT16_MAX;
    return static_cast<int16_t>(static_cast<int>(rounded) + centre);
}

void TRANS_2D(C2DP D, CUBE P) {
    for (int i = 1; i <= 8; ++i) {
        // At Z = 200 F is 0.5 and distances from the centre double; at Z = 400 it is 0, and
        // project_coordinate takes the infinite or NaN quotient.
        const double F = 1 - P[i].Z / 400;
        (*D)[i].X = project_coordinate(P[i].X / F, 200);
        (*D)[i].Y = project_coordinate(P[i].Y / F, 160);
    }
}

}  // namespace cubex
