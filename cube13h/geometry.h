// The cube of cube13h: eight vertices in floating point, one constant step
// matrix, the step applied to the stored vertices once per frame, and the
// perspective projection to screen points.
#pragma once

#include <array>
#include <cstdint>

namespace cube13h {

// The sines and cosines of the step angles a = 0.0533, b = 0.0555 and
// c = 0.08 radians, cut off after 6, 7 and 9 decimals: the program's own
// constants, so that no sine is evaluated at run time.
inline constexpr double SIN_A = 0.053274, COS_A = 0.998579;
inline constexpr double SIN_B = 0.0554715, COS_B = 0.9984602;
inline constexpr double SIN_C = 0.079914693, COS_C = 0.996801706;
// A vertex's distance from the vertical axis and its height, per unit of RADIUS.
inline constexpr double RADIAL = 0.81649699;
inline constexpr double HEIGHT = 0.57734969;
inline constexpr double EYE_DISTANCE = 200.0;
inline constexpr double HORIZONTAL_SCALE = 1.2;
inline constexpr int CENTRE_X = 160, CENTRE_Y = 100;

struct R3D {
    double x, y, z;
};

struct I2D {
    int16_t X, Y;
};

// Vertex i of the description is entry i - 1.
struct Geometry {
    double RADIUS = 50.0;
    bool FORM_A = true;
    double MATRIX[3][3] = {};  // MATRIX[r - 1][c - 1] is Mrc
    std::array<R3D, 8> VERTICES{};
    std::array<I2D, 8> SCREEN_POINTS{};
};

void BUILD_MATRIX(Geometry& g);
void BUILD_CUBE(Geometry& g);
void TURN_CUBE(Geometry& g);
void PROJECT_CUBE(Geometry& g);

// A projected coordinate as a 16-bit screen coordinate: rounded half away
// from zero; beyond the 16-bit range, or not a number at all, it is held at
// the nearest end of the range, which lies far off the 320x200 screen.
int16_t screen_coordinate(double value, int centre);

}  // namespace cube13h
