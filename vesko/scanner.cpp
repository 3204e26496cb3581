#include "vesko/scanner.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/float_chars.h"
#include "vesko/vector_value.h"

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

bool is_pov37(const Evaluator& e) { return e.dialect != Dialect::plain; }

std::string upper(std::string_view word) {
    std::string text(word);
    for (char& c : text) c = upcase(c);
    return text;
}

// The index of word in KEYWORDS, or KEYWORDS.size().
size_t keyword_index(std::string_view word) {
    size_t index = 0;
    while (index < KEYWORDS.size() && KEYWORDS[index] != word) ++index;
    return index;
}

// A POV-Ray number: digits with an optional point and digits (or a point
// and digits), then an optional exponent. Every value is a double.
void scan_pov37_number(Evaluator& e) {
    const std::string& s = e.SOURCE;
    const size_t begin = e.SCAN_POS;
    size_t p = begin;
    while (is_digit(s[p])) ++p;
    if (s[p] == '.') {
        ++p;
        while (is_digit(s[p])) ++p;
    }
    // An "e" is an exponent only when digits follow it, with or without a sign.
    if (s[p] == 'e' || s[p] == 'E') {
        size_t q = p + 1;
        if (s[q] == '+' || s[q] == '-') ++q;
        if (is_digit(s[q])) {
            while (is_digit(s[q])) ++q;
            p = q;
        }
    }
    e.SCAN_POS = p;
    e.TOKEN = 'N';
    double real = 0.0;
    if (!read_pov37_number(std::string_view(s).substr(begin, p - begin), real)) {
        EVAL_ERROR(e, message::kOverflow);
        return;
    }
    e.TOKEN_VALUE = VALUE{'R', 0, real};
}

// A word of the pov37 dialects. "mod" and "div" in lower case are POV-Ray's
// functions where a term starts and "(" follows, vesko's operators after an
// operand; POV-Ray's words count only as POV-Ray spells them, vesko's in any case.
void scan_pov37_word(Evaluator& e, char previous) {
    const std::string& s = e.SOURCE;
    const size_t begin = e.SCAN_POS;
    while (is_letter(s[e.SCAN_POS]) || is_digit(s[e.SCAN_POS]) || s[e.SCAN_POS] == '_') ++e.SCAN_POS;
    const std::string_view word = std::string_view(s).substr(begin, e.SCAN_POS - begin);
    const bool after_operand = previous == 'N' || previous == ')';
    const PovWord* pov = pov_word(word);
    if (pov != nullptr && (word == "mod" || word == "div")) {
        size_t next = e.SCAN_POS;
        while (s[next] == ' ') ++next;
        if (after_operand || s[next] != '(') pov = nullptr;
    }
    if (pov != nullptr) {
        e.TOKEN = pov->token;
        if (pov->parts > 0) {
            std::array<double, kMaxParts> part{};
            part[pov->code] = 1.0;
            e.TOKEN_VALUE = vector_value(pov->parts, part);
        } else if (pov->token == 'N') {
            e.TOKEN_VALUE = VALUE{'R', 0, pov->value};
        } else {
            e.TOKEN_VALUE = VALUE{'I', pov->token == 'K' ? pov->code : static_cast<int32_t>(pov->function), 0.0};
        }
        return;
    }
    const size_t index = keyword_index(upper(word));
    if (index == KEYWORDS.size()) {
        EVAL_ERROR(e, message::kUnknownIdentifier);
        return;
    }
    if (e.dialect == Dialect::pov37_pov_only) {
        EVAL_ERROR(e, message::kNotPovRay);
        return;
    }
    static constexpr char kOperatorTokens[] = {'A', 'O', 'M', 'D'};
    if (index == 0) {
        e.TOKEN = 'N';
        e.TOKEN_VALUE = VALUE{'R', 0, 3.14159265358979323846};
    } else if (index <= 4) {
        e.TOKEN = kOperatorTokens[index - 1];
    } else {
        e.TOKEN = 'F';
        e.TOKEN_VALUE = VALUE{'I', static_cast<int32_t>(index - 4), 0.0};
    }
}

}  // namespace

bool IS_KEYWORD(std::string_view word) {
    for (std::string_view keyword : KEYWORDS) {
        if (word == keyword) return true;
    }
    return false;
}

const PovWord* pov_word(std::string_view word) {
    for (const PovWord& entry : POV_WORDS) {
        if (entry.word == word) return &entry;
    }
    return nullptr;
}

bool read_pov37_number(std::string_view text, double& value) {
    if (platform::read_number(text, value)) return std::isfinite(value);
    // Below the doubles' range POV-Ray reads 0; beyond it no value is certain.
    const size_t e = text.find_first_of("eE");
    double mantissa = 0.0;
    if (e == std::string_view::npos || text.substr(e + 1, 1) != "-") return false;
    if (!platform::read_fixed(text.substr(0, e), mantissa) || !std::isfinite(mantissa)) return false;
    value = 0.0;
    return true;
}

bool is_pov37_word(std::string_view word) { return pov_word(word) != nullptr || IS_KEYWORD(upper(word)); }

void START_SCAN(Evaluator& e) {
    e.EVAL_FAILED = false;
    e.nesting = 0;
    e.SCAN_POS = 0;
    e.TOKEN_START = 0;
    e.TOKEN = '%';
    e.SOURCE += '%';
    NEXT_TOKEN(e);
}

void NEXT_TOKEN(Evaluator& e) {
    // The end marker stops every loop: no read goes past it.
    while (e.SOURCE[e.SCAN_POS] == ' ') ++e.SCAN_POS;
    e.TOKEN_START = e.SCAN_POS;
    const char previous = e.TOKEN;
    const char c = e.SOURCE[e.SCAN_POS];
    if (is_digit(c) || (is_pov37(e) && c == '.' && is_digit(e.SOURCE[e.SCAN_POS + 1]))) {
        SCAN_NUMBER(e);
    } else if (is_pov37(e) && c == '.' && is_letter(e.SOURCE[e.SCAN_POS + 1])) {
        // A component: ".x", ".red", ".gray".
        size_t end = e.SCAN_POS + 1;
        while (is_letter(e.SOURCE[end]) || is_digit(e.SOURCE[end]) || e.SOURCE[end] == '_') ++end;
        const int index = component_index(std::string_view(e.SOURCE).substr(e.SCAN_POS + 1, end - e.SCAN_POS - 1));
        e.TOKEN = '.';
        e.TOKEN_VALUE = VALUE{'I', index, 0.0};
        e.SCAN_POS = end;
        if (index < 0) EVAL_ERROR(e, message::kNoComponent);
    } else if (is_letter(c)) {
        if (is_pov37(e)) {
            scan_pov37_word(e, previous);
        } else {
            SCAN_WORD(e);
        }
    } else {
        e.TOKEN = c;
        const char next = e.SOURCE[e.SCAN_POS + 1];
        if (c == '^' && e.dialect == Dialect::pov37_pov_only) {
            EVAL_ERROR(e, message::kNotPovRay);
        } else if (is_pov37(e) && (c == '<' || c == '>' || c == '!') && next == '=') {
            e.TOKEN = c == '<' ? 'l' : c == '>' ? 'g' : '#';
            e.SCAN_POS += 2;
        } else if (is_operator_char(c) || (is_pov37(e) && std::string_view(",<>=!&|?:").find(c) != std::string_view::npos)) {
            ++e.SCAN_POS;
        } else if (c != '%') {
            EVAL_ERROR(e, message::kUnknownSymbol);
        }
    }
}

void SCAN_NUMBER(Evaluator& e) {
    if (is_pov37(e)) {
        scan_pov37_number(e);
        return;
    }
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
    const size_t index = keyword_index(word);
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
