// Decimal text of doubles in the fixed notation, exactly as std::from_chars
// and std::to_chars give it. Some C++ libraries (the web build's) lack their
// floating-point forms; there these read and write through the C library,
// with the same results.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The double nearest to the decimal `text` (digits, at most one point);
// false when it is no such decimal.
bool read_fixed(std::string_view text, double& value);

// The same with an optional exponent ("2.5E+4", "1e-3"), as from_chars reads
// the general form; false also when the value is beyond a double's range
// (1e400, 1e-400).
bool read_number(std::string_view text, double& value);

// The shortest fixed-notation decimal that reads back as `value` (finite).
std::string shortest_fixed(double value);

// The shortest decimal that reads back as `value` (finite), in the fixed or
// the exponent notation, whichever is shorter ("1e-05", "0.001"), as
// to_chars writes it without a format.
std::string shortest_number(double value);

// The same through the C library, which the functions above use where the
// C++ library lacks them; here for the tests, which hold the two to the
// same results.
namespace c_library {
bool read_fixed(std::string_view text, double& value);
bool read_number(std::string_view text, double& value);
std::string shortest_fixed(double value);
std::string shortest_number(double value);
}  // namespace c_library

}  // namespace platform
