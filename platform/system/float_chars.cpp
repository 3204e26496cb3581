#include "platform/system/float_chars.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

// The C library's strtod rounds correctly, and the shortest digits are those
// of the fewest significant digits whose correctly rounded form reads back
// (of those, the nearest: a whole number is written exactly).
namespace c_library {

bool read_fixed(std::string_view text, double& value) {
    bool digit = false, point = false;
    for (char c : text.substr(text.starts_with('-') ? 1 : 0)) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digit) return false;
    const std::string copy(text);
    value = std::strtod(copy.c_str(), nullptr);
    return true;
}

bool read_number(std::string_view text, double& value) {
    // The mantissa as read_fixed takes it, then e, a sign and digits.
    const size_t e = text.find_first_of("eE");
    double mantissa = 0;
    if (!read_fixed(text.substr(0, e), mantissa)) return false;
    if (e != std::string_view::npos) {
        std::string_view exponent = text.substr(e + 1);
        if (exponent.starts_with('+') || exponent.starts_with('-')) exponent.remove_prefix(1);
        if (exponent.empty() || exponent.find_first_not_of("0123456789") != std::string_view::npos) return false;
    }
    const std::string copy(text);
    errno = 0;
    const double read = std::strtod(copy.c_str(), nullptr);
    // Out of range only where the value is lost (0 or infinite), not for a
    // subnormal one.
    if (errno == ERANGE && (read == 0 || std::isinf(read))) return false;
    value = read;
    return true;
}

std::string shortest_fixed(double value) {
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buffer[400];  // a whole double has up to 309 digits
    for (int precision = 0; precision <= 16; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    // d.ddde[+-]X: the digits and the power of ten of the first.
    std::string text(buffer);
    const bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : "");
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int count = static_cast<int>(digits.size());
    std::string out;
    if (exponent >= count - 1) {
        // A whole number: of the decimals of this length that read back,
        // the exact value is the nearest.
        std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(value));
        out = buffer;
    } else if (exponent < 0) {
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        out = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return negative ? "-" + out : out;
}

std::string shortest_number(double value) {
    const std::string fixed = shortest_fixed(value);
    if (value == 0) return fixed;
    char buffer[400];
    for (int precision = 0; precision <= 16; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    // printf's d.ddde[+-]XX with the mantissa's trailing zeros dropped.
    std::string text(buffer);
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    const std::string scientific = mantissa + text.substr(e);
    // The shorter; on a tie the fixed notation.
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace c_library

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
// This C++ library has no floating-point charconv (the web build's).

bool read_fixed(std::string_view text, double& value) { return c_library::read_fixed(text, value); }

bool read_number(std::string_view text, double& value) { return c_library::read_number(text, value); }

std::string shortest_number(double value) { return c_library::shortest_number(value); }

std::string shortest_fixed(double value) { return c_library::shortest_fixed(value); }

#else

bool read_fixed(std::string_view text, double& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return ec == std::errc() && end == text.data() + text.size();
}

bool read_number(std::string_view text, double& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string shortest_fixed(double value) {
    // 309 digits at most for a finite double, and a sign.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string shortest_number(double value) {
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

#endif

}  // namespace platform
