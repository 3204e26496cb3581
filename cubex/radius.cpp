#include "cubex/radius.h"

#include <cstdlib>

namespace cubex {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Moves `at` past a run of digits; true when there was at least one.
bool skip_digits(std::string_view text, size_t& at) {
    const size_t start = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    return at > start;
}

}  // namespace

bool read_real(std::string_view text, double& value) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const size_t start = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!skip_digits(text, at)) return false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!skip_digits(text, at)) return false;
    }
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (!skip_digits(text, at)) return false;
    }
    if (at != text.size()) return false;
    // The text is now plain decimal, which strtod reads the same way in the
    // C locale that the program never leaves.
    const std::string number(text.substr(start));
    value = std::strtod(number.c_str(), nullptr);
    return true;
}

double radius_from_arguments(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty()) return DEFAULT_RAYON;
    double value = 0;
    return read_real(args[0], value) ? value : 0;
}

}  // namespace cubex
