// POV-Ray's vectors and colours as the pov37 dialects compute them: 2 to 5
// components of doubles, operated on component by component, a colour's
// five (red, green, blue, filter, transmit) kept in single precision.
#pragma once

#include <array>
#include <string_view>

#include "vesko/evaluator.h"

namespace vesko {

inline constexpr int kMaxParts = 5;

// A VALUE of KIND 'V' with the given components.
VALUE vector_value(int parts, const std::array<double, kMaxParts>& part);

// x promoted to n components as POV-Ray promotes an operand: a number to
// n copies of itself, a shorter vector with zeros after its own.
VALUE promoted(const VALUE& x, int n);

// The component a ".x", ".red"... names: 0 to 4, 5 for ".gray", or -1.
int component_index(std::string_view word);

// The component index of v (a vector); false where POV-Ray has none
// (".t" of a three-component vector, any of a number).
bool component_of(const VALUE& v, int index, double& result);

// The colour keywords a declaration may start with, as TOKEN 'K' carries
// them in TOKEN_VALUE.INT.
enum class ColourWord : int {
    colour, rgb, rgbf, rgbt, rgbft, red, green, blue, filter, transmit,
};

// The colour of "rgb EXPRESSION" (or rgbf, rgbt, rgbft) as POV-Ray builds
// it from the expression's value; false for a form whose colour POV-Ray
// was not seen to give.
bool colour_from(ColourWord word, const VALUE& x, VALUE& colour);

// A colour's five components in single precision, as POV-Ray keeps them:
// false where one leaves the single range.
bool in_single_precision(VALUE& colour);

// The three components a vector function works on: a number as three
// copies, two components with a zero; false for four or five (a colour).
bool as_three(const VALUE& x, std::array<double, 3>& v);

std::array<double, 3> cross(const std::array<double, 3>& a, const std::array<double, 3>& b);
double dot(const std::array<double, 3>& a, const std::array<double, 3>& b);
// v rotated about x, then y, then z by the degrees of angles.
std::array<double, 3> rotated(const std::array<double, 3>& v, const std::array<double, 3>& angles);
// v rotated about axis (normalised first) by angle degrees.
std::array<double, 3> axis_rotated(const std::array<double, 3>& v, std::array<double, 3> axis, double angle);

}  // namespace vesko
