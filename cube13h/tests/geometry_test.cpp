/*
 * Checks the cube's numbers without a display: the projected points, the turn of each form, the
 * bounds the points keep, the slow shrinking and the limits of a coordinate. All tests but the
 * last take a Geometry with its matrix and cube already built, then call TURN_CUBE once for each
 * step and PROJECT_CUBE when they need screen points. TURN_CUBE changes VERTICES in place, so the
 * steps accumulate.
 */
#include "cube13h/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace cube13h {
namespace {

using Points = std::vector<std::pair<int, int>>;

// The form is set before BUILD_MATRIX and the radius before BUILD_CUBE. Nothing is projected here,
// so a caller that reads SCREEN_POINTS must run PROJECT_CUBE first.
Geometry cube(double radius, bool form_a) {
    Geometry g;
    g.FORM_A = form_a;
    BUILD_MATRIX(g);
    g.RADIUS = radius;
    BUILD_CUBE(g);
    return g;
}

Points points(const Geometry& g) {
    Points result;
    for (const I2D& p : g.SCREEN_POINTS) result.emplace_back(p.X, p.Y);
    return result;
}

TEST(Geometry, ProjectsTheListedScreenPoints) {
    Geometry start = cube(50, true);
    PROJECT_CUBE(start);
    // Unturned, the corners mirror each other about the centre (160, 100): 209 and 111 lie 49
    // either side of 160, 129 and 71 lie 29 either side of 100.
    EXPECT_EQ(points(start)[0], std::make_pair(209, 129));
    EXPECT_EQ(points(start)[1], std::make_pair(160, 136));
    EXPECT_EQ(points(start)[2], std::make_pair(111, 129));
    EXPECT_EQ(points(start)[4], std::make_pair(209, 71));

    struct Case {
        bool form_a;
        int steps;
        Points expected;
    };
    // After two steps form B's points are form A's mirrored in y with the two faces swapped: A's
    // fifth point (203, 65) gives B's first, (203, 200 - 65) = (203, 135).
    const Case cases[] = {
        {true, 1, {{210, 125}, {167, 138}, {114, 132}, {160, 122}, {206, 68}, {160, 66}, {108, 74}, {155, 74}}},
        {true, 2, {{211, 121}, {174, 139}, {117, 135}, {159, 120}, {203, 65}, {161, 69}, {105, 77}, {151, 73}}},
        {false, 2, {{203, 135}, {161, 131}, {105, 123}, {151, 127}, {211, 79}, {174, 61}, {117, 65}, {159, 80}}},
    };
    for (const Case& c : cases) {
        Geometry g = cube(50, c.form_a);
        for (int i = 0; i < c.steps; ++i) TURN_CUBE(g);
        PROJECT_CUBE(g);
        EXPECT_EQ(points(g), c.expected) << (c.form_a ? "A" : "B") << " after " << c.steps;
    }
}

// The three turns of the description, applied one after the other.
R3D turned(R3D v, double sa, double sb, double sc) {
    // Each braced value is worked out in full before it is assigned, so its three parts read the
    // same old v.
    v = {v.x, v.y * COS_A - v.z * sa, v.y * sa + v.z * COS_A};
    v = {v.x * COS_B + v.z * sb, v.y, -v.x * sb + v.z * COS_B};
    v = {v.x * COS_C - v.y * sc, v.x * sc + v.y * COS_C, v.z};
    return v;
}

TEST(Geometry, EachFormIsItsThreeTurnsInOrder) {
    for (bool form_a : {true, false}) {
        Geometry g = cube(1, form_a);
        // Uneven values without symmetry let a swapped axis or a wrong sign show.
        g.VERTICES[0] = {0.3, -0.7, 0.5};
        g.VERTICES[1] = {-1.0, 0.2, 0.9};
        const std::array<R3D, 8> before = g.VERTICES;
        TURN_CUBE(g);
        for (int i = 0; i < 2; ++i) {
            // Form A turns by -a about x, +b about y and -c about z; form B by +a, +b, +c.
            R3D expected = form_a ? turned(before[i], -SIN_A, SIN_B, -SIN_C) : turned(before[i], SIN_A, SIN_B, SIN_C);
            EXPECT_NEAR(g.VERTICES[i].x, expected.x, 1e-14) << form_a;
            EXPECT_NEAR(g.VERTICES[i].y, expected.y, 1e-14) << form_a;
            EXPECT_NEAR(g.VERTICES[i].z, expected.z, 1e-14) << form_a;
        }
    }
}

TEST(Geometry, PointsStayInTheirBoundsInEveryOrientation) {
    struct Case {
        double radius;
        int min_x, max_x, min_y, max_y;
    };
    // Size 50 keeps x within 62 of 160 and y within 52 of 100; size 89 of either sign still fits
    // the 320 by 200 screen.
    const Case cases[] = {
        {0, 160, 160, 100, 100}, {50, 98, 222, 48, 152}, {89, 0, 319, 0, 199}, {-89, 0, 319, 0, 199},
    };
    for (const Case& c : cases) {
        for (bool form_a : {true, false}) {
            Geometry g = cube(c.radius, form_a);
            for (int step = 0; step < 3000; ++step) {
                TURN_CUBE(g);
                PROJECT_CUBE(g);
                for (const I2D& p : g.SCREEN_POINTS) {
                    ASSERT_TRUE(p.X >= c.min_x && p.X <= c.max_x && p.Y >= c.min_y && p.Y <= c.max_y)
                        << "radius " << c.radius << " step " << step << ": (" << p.X << ", " << p.Y << ")";
                }
            }
        }
    }
}

double edge_length(const Geometry& g, int a, int b) {
    const R3D& p = g.VERTICES[a - 1];
    const R3D& q = g.VERTICES[b - 1];
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
}

TEST(Geometry, CubeShrinksOnlySlowlyAsTheStepsAccumulate) {
    const int edges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                              {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    struct Case {
        int steps;
        double low, high;
    };
    // A loss of about 0.7% in 10000 steps is about 0.07% in 1000, hence ratios near 0.993 and
    // 0.9993. The steps done carry over, so the second case adds 9000.
    const Case cases[] = {{1000, 0.999, 1.0}, {10000, 0.992, 0.994}};
    for (bool form_a : {true, false}) {
        const Geometry start = cube(50, form_a);
        Geometry g = start;
        int done = 0;
        for (const Case& c : cases) {
            for (; done < c.steps; ++done) TURN_CUBE(g);
            for (const auto& e : edges) {
                double ratio = edge_length(g, e[0], e[1]) / edge_length(start, e[0], e[1]);
                EXPECT_GE(ratio, c.low) << form_a << " " << c.steps << " edge " << e[0] << "-" << e[1];
                EXPECT_LE(ratio, c.high) << form_a << " " << c.steps << " edge " << e[0] << "-" << e[1];
            }
        }
    }
}

TEST(Geometry, ScreenCoordinateRoundsHalvesAwayAndHoldsExtremesOffScreen) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int expected;
    };
    // With centre 160, 32607 gives exactly 32767 and 32608 is held there; -32928 gives exactly
    // -32768. NaN is expected at the low end.
    const Case cases[] = {
        {0.5, 161},        {-0.5, 159},      {2.5, 163},   {-2.5, 157},     {49.4999, 209},
        {32607.0, 32767},  {32608.0, 32767}, {1e300, 32767}, {inf, 32767},  {-32928.0, -32768},
        {-1e300, -32768},  {-inf, -32768},   {std::nan(""), -32768},
    };
    for (const Case& c : cases) EXPECT_EQ(screen_coordinate(c.value, 160), c.expected) << c.value;
}

}  // namespace
}  // namespace cube13h
