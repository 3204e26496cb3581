// The radius from the command line: a decimal real number in full (optional
// sign, digits, optional fraction after ".", optional exponent after "E" or
// "e"; leading blanks skipped), or 0 for anything else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cubex {

inline constexpr double DEFAULT_RAYON = 58;

// True with the value when the whole text is such a number. A number too
// large for a double comes out infinite; the geometry copes with that.
bool read_real(std::string_view text, double& value);

// RAYON from the program's own arguments: 58 without a first argument or
// with an empty one, its value when it reads as a number, 0 otherwise.
// Further arguments are ignored.
double radius_from_arguments(const std::vector<std::string>& args);

}  // namespace cubex
