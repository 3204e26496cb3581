/*
 * Builds vector and colour values, reads single components out of them, and does the cross, dot
 * and rotation arithmetic. Operands arrive as a VALUE, and promoted widens them before colour_from
 * and as_three read fixed positions. The geometry works on plain arrays of three doubles, with
 * both rotations ending in moved. Nothing is kept between calls, and a false return leaves the
 * output argument untouched except in in_single_precision.
 */
#include "vesko/vector_value.h"

#include <cmath>
#include <limits>

namespace vesko {
namespace {

// POV-Ray's factor between degrees and radians, as it writes it.
constexpr double kPi180 = 0.01745329251994329576;

using Matrix = std::array<std::array<double, 4>, 4>;

Matrix identity() {
    Matrix m{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
    return m;
}

// a times b, each sum taken in the order of its terms.
Matrix times(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    }
    return r;
}

// The point v moved by m, v as a row.
std::array<double, 3> moved(const std::array<double, 3>& v, const Matrix& m) {
    std::array<double, 3> r{};
    // Row 3 is added unscaled, as if v had a fourth component of 1; it stays zero in matrices
    // built up from identity.
    for (int i = 0; i < 3; ++i) r[i] = v[0] * m[0][i] + v[1] * m[1][i] + v[2] * m[2][i] + m[3][i];
    return r;
}

}  // namespace

VALUE vector_value(int parts, const std::array<double, kMaxParts>& part) {
    VALUE v{'V', 0, 0.0};
    v.PARTS = parts;
    v.PART = part;
    return v;
}

// Widens but never cuts: a vector longer than n keeps its own length. With n = 3, 0.5 gives <0.5,
// 0.5, 0.5> and <1, 2> gives <1, 2, 0>. n may not exceed kMaxParts, the size of part.
VALUE promoted(const VALUE& x, int n) {
    std::array<double, kMaxParts> part{};
    if (x.KIND != 'V') {
        const double s = x.KIND == 'I' ? static_cast<double>(x.INT) : x.REAL;
        for (int i = 0; i < n; ++i) part[i] = s;
    } else {
        for (int i = 0; i < x.PARTS; ++i) part[i] = x.PART[i];
    }
    return vector_value(x.KIND == 'V' && x.PARTS > n ? x.PARTS : n, part);
}

int component_index(std::string_view word) {
    if (word == "x" || word == "u" || word == "red") return 0;
    if (word == "y" || word == "v" || word == "green") return 1;
    if (word == "z" || word == "blue") return 2;
    if (word == "t" || word == "filter") return 3;
    if (word == "transmit") return 4;
    if (word == "gray") return 5;
    return -1;
}

bool component_of(const VALUE& v, int index, double& result) {
    if (v.KIND != 'V') return false;
    // Gray is computed, not stored, so it must be handled before the range check, which would
    // refuse 5 for any length.
    if (index == 5) {
        // The weights POV-Ray gives red, green and blue.
        if (v.PARTS < 3) return false;
        result = 0.297 * v.PART[0] + 0.589 * v.PART[1] + 0.114 * v.PART[2];
        return true;
    }
    if (index < 0 || index >= v.PARTS) return false;
    result = v.PART[index];
    return true;
}

bool colour_from(ColourWord word, const VALUE& x, VALUE& colour) {
    const int n = x.KIND == 'V' ? x.PARTS : 1;
    std::array<double, kMaxParts> part{};
    switch (word) {
        case ColourWord::rgb:
            // A fourth component is the filter.
            if (n == 5) return false;
            // A four-component x keeps its length here, so its last component lands in the filter
            // place.
            part = promoted(x, 3).PART;
            break;
        case ColourWord::rgbf: part = promoted(x, 4).PART; break;
        case ColourWord::rgbt: {
            if (n == 5) return false;
            const VALUE p = promoted(x, 4);
            part = p.PART;
            // Its fourth component is the transmit.
            part[4] = part[3];
            // Cleared only after the copy to place 4: <1, 0, 0, 0.5> becomes <1, 0, 0, 0, 0.5>.
            part[3] = 0.0;
            break;
        }
        case ColourWord::rgbft: part = promoted(x, 5).PART; break;
        default: return false;
    }
    colour = vector_value(kMaxParts, part);
    return true;
}

// The range test comes before the cast and is written negated so that NaN fails too. On false, the
// components ahead of the failing one are already rounded.
bool in_single_precision(VALUE& colour) {
    for (int i = 0; i < colour.PARTS; ++i) {
        // Beyond the largest single POV-Ray's component is infinite.
        if (!(std::fabs(colour.PART[i]) <= std::numeric_limits<float>::max())) return false;
        colour.PART[i] = static_cast<float>(colour.PART[i]);
    }
    return true;
}

bool as_three(const VALUE& x, std::array<double, 3>& v) {
    // Tested first because promoted would keep the extra components and the copy below would
    // silently drop them.
    if (x.KIND == 'V' && x.PARTS > 3) return false;
    const VALUE p = promoted(x, 3);
    v = {p.PART[0], p.PART[1], p.PART[2]};
    return true;
}

// Order matters, as swapping a and b flips the sign: <1, 0, 0> and <0, 1, 0> give <0, 0, 1>.
std::array<double, 3> cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::array<double, 3> rotated(const std::array<double, 3>& v, const std::array<double, 3>& angles) {
    const double rx = angles[0] * kPi180;
    const double ry = angles[1] * kPi180;
    const double rz = angles[2] * kPi180;
    Matrix m = identity();
    m[1][1] = std::cos(rx);
    m[2][2] = std::cos(rx);
    m[1][2] = std::sin(rx);
    m[2][1] = 0.0 - std::sin(rx);
    Matrix r = identity();
    r[0][0] = std::cos(ry);
    r[2][2] = std::cos(ry);
    r[0][2] = 0.0 - std::sin(ry);
    r[2][0] = std::sin(ry);
    // With v as a row, the left factor acts first, so each later turn is multiplied on the right.
    m = times(m, r);
    r = identity();
    r[0][0] = std::cos(rz);
    r[1][1] = std::cos(rz);
    r[0][1] = std::sin(rz);
    r[1][0] = 0.0 - std::sin(rz);
    m = times(m, r);
    return moved(v, m);
}

std::array<double, 3> axis_rotated(const std::array<double, 3>& v, std::array<double, 3> axis, double angle) {
    // The axis needs a non-zero length, since the scale divides by it.
    const double scale = 1.0 / std::sqrt(dot(axis, axis));
    for (double& a : axis) a *= scale;
    const double c = std::cos(angle * kPi180);
    const double s = std::sin(angle * kPi180);
    const double x = axis[0];
    const double y = axis[1];
    const double z = axis[2];
    Matrix m = identity();
    // Axis <0, 0, 2> scales to z = 1, and 90 degrees then takes <1, 0, 0> to <0, 1, 0> within
    // rounding, the same direction of turn as in rotated.
    m[0][0] = x * x + c * (1.0 - x * x);
    m[0][1] = x * y * (1.0 - c) + z * s;
    m[0][2] = x * z * (1.0 - c) - y * s;
    m[1][0] = x * y * (1.0 - c) - z * s;
    m[1][1] = y * y + c * (1.0 - y * y);
    m[1][2] = y * z * (1.0 - c) + x * s;
    m[2][0] = x * z * (1.0 - c) + y * s;
    m[2][1] = y * z * (1.0 - c) - x * s;
    m[2][2] = z * z + c * (1.0 - z * z);
    return moved(v, m);
}

}  // namespace vesko
