#include "platform/system/dos_real.h"

#include <cstdlib>
#include <string>

namespace platform {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Moves `at` past a run of digits; true when there was at least one.
bool skip_digits(std::string_view text, size_t& at) {
    const size_t start = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    return at > start;
}

bool is_sign(std::string_view text, size_t at) { return at < text.size() && (text[at] == '+' || text[at] == '-'); }

}  // namespace

bool read_dos_real(std::string_view text, LeadingBlanks blanks, double& value) {
    size_t at = 0;
    if (blanks == LeadingBlanks::kSkipped)
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const size_t start = at;
    if (is_sign(text, at)) ++at;
    if (!skip_digits(text, at)) return false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!skip_digits(text, at)) return false;
    }
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (is_sign(text, at)) ++at;
        if (!skip_digits(text, at)) return false;
    }
    if (at != text.size()) return false;
    // The text is now plain decimal, which strtod reads the same way in the
    // C locale that the programs never leave; out of range it gives
    // infinity or zero.
    const std::string number(text.substr(start));
    value = std::strtod(number.c_str(), nullptr);
    return true;
}

}  // namespace platform
