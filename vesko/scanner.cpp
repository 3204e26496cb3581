#include "vesko/scanner.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/float_chars.h"

namespace vesko {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Only "a" to "z" change: accented letters are no letters here.
char upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_letter(char c) {
    c = upcase(c);
    return c >= 'A' && c <= 'Z';
}

bool is_operator_char(char c) {
    return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == '^';
}

}  // namespace

bool IS_KEYWORD(std::string_view word) {
    for (std::string_view keyword : KEYWORDS) {
        if (word == keyword) return true;
    }
    return false;
}

void START_SCAN(Evaluator& e) {
    e.EVAL_FAILED = false;
    e.nesting = 0;
    e.SCAN_POS = 0;
    e.TOKEN_START = 0;
    e.SOURCE += '%';
    NEXT_TOKEN(e);
}

void NEXT_TOKEN(Evaluator& e) {
    // The end marker stops every loop: no read goes past it.
    while (e.SOURCE[e.SCAN_POS] == ' ') ++e.SCAN_POS;
    e.TOKEN_START = e.SCAN_POS;
    const char c = e.SOURCE[e.SCAN_POS];
    if (is_digit(c)) {
        SCAN_NUMBER(e);
    } else if (is_letter(c)) {
        SCAN_WORD(e);
    } else {
        e.TOKEN = c;
        if (is_operator_char(c)) {
            ++e.SCAN_POS;
        } else if (c != '%') {
            EVAL_ERROR(e, message::kUnknownSymbol);
        }
    }
}

void SCAN_NUMBER(Evaluator& e) {
    const std::string& s = e.SOURCE;
    const size_t begin = e.SCAN_POS;
    while (is_digit(s[e.SCAN_POS])) ++e.SCAN_POS;
    e.TOKEN = 'N';
    if (s[e.SCAN_POS] != '.') {
        uint64_t value = 0;
        for (size_t i = begin; i < e.SCAN_POS; ++i) {
            value = value * 10 + static_cast<uint64_t>(s[i] - '0');
            if (value > INT32_MAX) {
                EVAL_ERROR(e, message::kIntegerTooLarge);
                return;
            }
        }
        e.TOKEN_VALUE = VALUE{'I', static_cast<int32_t>(value), 0.0};
        return;
    }
    ++e.SCAN_POS;
    const size_t fraction = e.SCAN_POS;
    while (is_digit(s[e.SCAN_POS])) ++e.SCAN_POS;
    // The fraction is read as f / 10^k with 10^k a 32-bit integer.
    if (e.SCAN_POS - fraction > 9) {
        EVAL_ERROR(e, message::kTooManyDecimals);
        return;
    }
    // Integer part + fraction / 10^k, read as one decimal so that it comes
    // out correctly rounded; "12." reads as 12.0.
    std::string digits = s.substr(begin, e.SCAN_POS - begin) + "0";
    double real = 0.0;
    if (!platform::read_fixed(digits, real) || !std::isfinite(real)) {
        EVAL_ERROR(e, message::kOverflow);
        return;
    }
    e.TOKEN_VALUE = VALUE{'R', 0, real};
}

void SCAN_WORD(Evaluator& e) {
    std::string word;
    while (is_letter(e.SOURCE[e.SCAN_POS])) word += upcase(e.SOURCE[e.SCAN_POS++]);
    size_t index = 0;
    while (index < KEYWORDS.size() && KEYWORDS[index] != word) ++index;
    if (index == KEYWORDS.size()) {
        EVAL_ERROR(e, message::kUnknownIdentifier);
        return;
    }
    // index counts from 0 here: PI, then AND, OR, MOD, DIV, then the functions.
    static constexpr char kOperatorTokens[] = {'A', 'O', 'M', 'D'};
    if (index == 0) {
        e.TOKEN = 'N';
        e.TOKEN_VALUE = VALUE{'R', 0, 4.0 * std::atan(1.0)};
    } else if (index <= 4) {
        e.TOKEN = kOperatorTokens[index - 1];
    } else {
        e.TOKEN = 'F';
        e.TOKEN_VALUE = VALUE{'I', static_cast<int32_t>(index - 4), 0.0};
    }
}

}  // namespace vesko
