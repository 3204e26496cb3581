// The cube's geometry: eight corners on a sphere of radius RAYON, a wander
// that moves the cube about in the X-Z plane, three angles that advance every
// frame, the rotation about X, then Y, then Z, and the perspective projection
// onto pixel positions of the page. Nothing here draws.
#pragma once

#include <array>
#include <cstdint>

namespace cubex {

// A fixed table indexed from 1, as the procedures count their corners and rows.
template <typename T, int N>
struct OneBased {
    std::array<T, N> cells{};
    T& operator[](int i) { return cells[i - 1]; }
    const T& operator[](int i) const { return cells[i - 1]; }
};

struct R3D {
    double X = 0, Y = 0, Z = 0;
};
struct I2D {
    int16_t X = 0, Y = 0;
};
using CUBE = OneBased<R3D, 8>;
using CUBE2D = OneBased<I2D, 8>;
using C3DP = CUBE*;
using C2DP = CUBE2D*;

// Rows 1 to 4: the directions of corners 1 to 4 around the Y axis (angles,
// then their cosine and sine once DOC_LOC has run); row 5: the wander
// amplitude; row 6: a corner's distance from the axis and half the height.
using LocationTable = OneBased<OneBased<double, 2>, 6>;

struct Geometry {
    LocationTable LOCATION = initial_location();
    double ANG1 = 0.01;
    double ANG2 = 0.01;
    double ANG3 = -0.01;
    double SIX = 0, COX = 0;
    double SIY = 0, COY = 0;
    double SIZ = 0, COZ = 0;
    double RAYON = 58;
    C3DP C = nullptr;   // the model cube, wander included, unrotated
    C3DP C1 = nullptr;  // the rotated cube
    C2DP C2 = nullptr;  // the projected cube

    static LocationTable initial_location();
};

// The twelve edges, as pairs of corner numbers, in drawing order.
inline constexpr std::array<std::array<int, 2>, 12> EDGES = {{
    {1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8},
}};

// Turns the corner angles into cosines and sines and derives the lengths
// from RAYON. Runs once: a second call would take the cosine of a cosine.
void DOC_LOC(Geometry& g);
// Advances the three angles and takes their sines and cosines.
void DOC_SINCOS(Geometry& g);
// Places the eight corners of the unrotated cube, wander included, at D.
void DOC_CUBE(Geometry& g, C3DP D);
// Turns the cube at C about X, then Y, then Z into D.
void ROTATION(Geometry& g, C3DP D);
// Projects P onto page pixels into D.
void TRANS_2D(C2DP D, CUBE P);

// The nearest integer, halves away from zero, offset by `centre` and kept
// within the 16-bit range: past the eye plane or on huge radii the quotient
// can be infinite or far out of range, and such a corner is simply pinned to
// the edge of the coordinate range (a quotient that is not a number, 0/0 on
// the eye plane, lands on the centre). Drawing clips what falls off the page.
int16_t project_coordinate(double quotient, int centre);

}  // namespace cubex
