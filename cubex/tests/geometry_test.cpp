/*
 * Checks the cube's geometry as plain numbers, without a screen. Most tests build an Animated,
 * whose constructor makes the start-up calls and whose frame() makes those of one frame, then
 * compare the model, the rotated cube or the page pixels. The others call DOC_LOC, TRANS_2D or
 * project_coordinate directly on chosen values.
 */
#include "cubex/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cubex {
namespace {

// A geometry with its three cubes, run through the start-up calls.
struct Animated {
    // Holds pointers to the cubes declared below it, so a copied Animated would still work on the
    // cubes of the original.
    Geometry g;
    CUBE c, c1;
    CUBE2D c2;

    // RAYON has to be set before DOC_LOC, which derives the lengths from it, and the three
    // pointers before the calls that go through them.
    explicit Animated(double rayon) {
        g.RAYON = rayon;
        g.C = &c;
        g.C1 = &c1;
        g.C2 = &c2;
        DOC_LOC(g);
        DOC_SINCOS(g);
        DOC_CUBE(g, g.C);
        ROTATION(g, g.C1);
        TRANS_2D(g.C2, *g.C1);
    }
    // Here the cube is placed before the angles advance, the reverse of the start-up order, so
    // DOC_CUBE still sees the angles of the previous step. DOC_LOC must not run again.
    void frame() {
        DOC_CUBE(g, g.C);
        DOC_SINCOS(g);
        ROTATION(g, g.C1);
        TRANS_2D(g.C2, *g.C1);
    }
};

double distance(const R3D& a, const R3D& b) { return std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z); }

TEST(Geometry, DocLocTurnsAnglesIntoDirectionsAndLengths) {
    Geometry g;
    DOC_LOC(g);
    const double expected[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_NEAR(g.LOCATION[i][1], expected[i - 1][0], 1e-12) << "row " << i;
        EXPECT_NEAR(g.LOCATION[i][2], expected[i - 1][1], 1e-12) << "row " << i;
    }
    // The two lengths of row 6 are the legs of a right triangle whose hypotenuse is the radius:
    // 47.357 and 33.486 squared add up to 58 squared.
    EXPECT_NEAR(g.LOCATION[5][1], 50.900, 5e-4);
    EXPECT_NEAR(g.LOCATION[6][1], 47.357, 5e-4);
    EXPECT_NEAR(g.LOCATION[6][2], 33.486, 5e-4);
}

TEST(Geometry, DefaultRadiusStartUpAndFirstFrame) {
    Animated run(58);
    EXPECT_EQ(run.c2[1].X, 298);
    EXPECT_EQ(run.c2[1].Y, 189);

    run.frame();
    // Corners 1 to 4, then 5 to 8. The program test looks for the same positions in its capture,
    // so both lists change together.
    const int expected[8][2] = {{296, 186}, {265, 200}, {206, 193}, {241, 181},
                                {295, 120}, {262, 125}, {202, 126}, {238, 122}};
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(run.c2[i].X, expected[i - 1][0]) << "corner " << i;
        EXPECT_EQ(run.c2[i].Y, expected[i - 1][1]) << "corner " << i;
    }
    // The angles have advanced twice by now, once in the constructor and once in frame(): ANG1
    // went from 0.01 to 0.1366.
    EXPECT_NEAR(run.g.ANG1, 0.1366, 1e-9);
    EXPECT_NEAR(run.g.ANG2, 0.1172, 1e-9);
    EXPECT_NEAR(run.g.ANG3, -0.0746, 1e-9);
}

TEST(Geometry, CornersFormACubeOnTheSphereEveryFrame) {
    Animated run(58);
    // 0.615479 is close to, not exactly, the angle of a cube's corner: the
    // edges agree to about 1e-4.
    const double edge = 2 * 58 * std::sin(0.615479);
    for (int f = 0; f < 50; ++f) {
        run.frame();
        // The mean of the eight corners follows the wander, so the distances measured from it
        // depend on the cube's shape alone.
        R3D centre;
        for (int i = 1; i <= 8; ++i) {
            centre.X += run.c1[i].X / 8;
            centre.Y += run.c1[i].Y / 8;
            centre.Z += run.c1[i].Z / 8;
        }
        for (int i = 1; i <= 8; ++i) EXPECT_NEAR(distance(run.c1[i], centre), 58, 1e-9);
        for (const auto& [a, b] : EDGES) EXPECT_NEAR(distance(run.c1[a], run.c1[b]), edge, 2e-4);
    }
}

TEST(Geometry, RadiusZeroCollapsesEverythingOntoTheCentre) {
    Animated run(0);
    // The frame runs after the checks, so the first pass sees the start-up projection and the next
    // two see a frame each.
    for (int f = 0; f < 3; ++f, run.frame()) {
        for (int i = 1; i <= 8; ++i) {
            EXPECT_EQ(run.c2[i].X, 200);
            EXPECT_EQ(run.c2[i].Y, 160);
        }
    }
}

// Both runs go through the same angles, so only the sign of the lengths differs. Pixels are not
// compared, because the perspective enlarges what is nearer and the two pictures are no mirror
// images.
TEST(Geometry, NegativeRadiusReflectsModelThroughTheOrigin) {
    Animated plus(58), minus(-58);
    for (int f = 0; f < 5; ++f) {
        plus.frame();
        minus.frame();
        for (int i = 1; i <= 8; ++i) {
            EXPECT_NEAR(minus.c[i].X, -plus.c[i].X, 1e-9);
            EXPECT_NEAR(minus.c[i].Y, -plus.c[i].Y, 1e-9);
            EXPECT_NEAR(minus.c[i].Z, -plus.c[i].Z, 1e-9);
            EXPECT_NEAR(minus.c1[i].Z, -plus.c1[i].Z, 1e-9);
        }
    }
}

TEST(Geometry, ProjectionRoundsHalvesAwayFromZero) {
    struct Case {
        R3D point;
        int x, y;
    };
    // The expected values follow a scale of 400 / (400 - Z) around (200, 160): at Z = 200 an X of
    // 1.25 doubles to 2.5, rounds to 3 and lands on 203.
    const Case cases[] = {
        {{2.5, 0, 0}, 203, 160},       {{-2.5, 0, 0}, 197, 160},      {{0, 2.5, 0}, 200, 163},
        {{0, -2.5, 0}, 200, 157},      {{2.49, -2.49, 0}, 202, 158},  {{1.25, 0, 200}, 203, 160},
        {{10, 10, 800}, 190, 150},     // beyond the eye plane: mirrored through the centre
        {{-100, 50, -400}, 150, 185},  // far away: smaller
    };
    for (const Case& c : cases) {
        CUBE p;
        for (int i = 1; i <= 8; ++i) p[i] = c.point;
        CUBE2D d;
        TRANS_2D(&d, p);
        // The last corner is the one checked, which also shows that the projection reaches the end
        // of the table.
        EXPECT_EQ(d[8].X, c.x) << c.point.X << "," << c.point.Y << "," << c.point.Z;
        EXPECT_EQ(d[8].Y, c.y) << c.point.X << "," << c.point.Y << "," << c.point.Z;
    }
}

TEST(Geometry, ProjectionStaysInSixteenBitsOnTheEyePlaneAndBeyondRange) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double quotient;
        int centre;
        int expected;
    };
    // The pairs sit on either side of the limits: 32567 + 200 is exactly 32767, while 32568 would
    // give 32768 and is pinned.
    const Case cases[] = {
        {32567, 200, 32767},  {32568, 200, INT16_MAX},  {-32968, 200, INT16_MIN}, {-32969, 200, INT16_MIN},
        {1e30, 160, INT16_MAX}, {-1e30, 160, INT16_MIN}, {inf, 200, INT16_MAX},   {-inf, 200, INT16_MIN},
        {std::nan(""), 160, 160},
    };
    for (const Case& c : cases) EXPECT_EQ(project_coordinate(c.quotient, c.centre), c.expected) << c.quotient;

    // A corner on the eye plane: a finite X becomes infinite, X = 0 is 0/0.
    CUBE p;
    p[1] = {1, 0, 400};
    CUBE2D d;
    TRANS_2D(&d, p);
    EXPECT_EQ(d[1].X, INT16_MAX);
    EXPECT_EQ(d[1].Y, 160);
}

TEST(Geometry, HugeRadiiRunWithoutUndefinedResults) {
    // No results are compared. The list starts just past the radius at which corners reach the eye
    // plane and ends with the infinity that read_real returns for 1e999.
    for (double rayon : {179.0, 400.0, 1e6, 1e300, std::numeric_limits<double>::infinity()}) {
        Animated run(rayon);
        for (int f = 0; f < 200; ++f) run.frame();
        SUCCEED() << rayon;  // the sanitizers check the conversions on the way
    }
}

}  // namespace
}  // namespace cubex
