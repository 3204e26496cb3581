/*
 * Replaces the names in an expression by their value texts, in one pass from left to right.
 * substitute_words finds the words by the given syntax, asks the lookup about each and edits the
 * text in place, after substitution_fits has checked the new length. SUBSTITUTE_VARIABLES supplies
 * the plain mode's lookup, whose values pass through substituted_text. A failure shows in one of
 * two ways, so a caller has to look at both: false when the lookup stops the run, or true with
 * EVAL_FAILED set.
 */
#include "vesko/substitution.h"

#include <algorithm>
#include <string_view>

#include "vesko/evaluator.h"
#include "vesko/scanner.h"
#include "vesko/var_table.h"
#include "vesko/vesko.h"

namespace vesko {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_start(char c) { return is_letter(c) || c == '_'; }

bool is_word_char(WordSyntax syntax, char c) {
    // In the plain syntax A.B is one name; under pov37 the word ends before the point.
    return is_word_start(c) || is_digit(c) || (syntax == WordSyntax::plain && c == '.');
}

// Where the number that starts at p ends, with its exponent and anything
// glued to it.
size_t number_end(const std::string& s, size_t p) {
    while (p < s.size() && (is_digit(s[p]) || s[p] == '.')) ++p;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        // The sign belongs to the number only if a digit follows: 1e-3 is taken whole, while in
        // 2e-x the number ends after the e and x is read as a name.
        size_t q = p + 1;
        if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
        if (q < s.size() && is_digit(s[q])) p = q;
    }
    while (p < s.size() && (is_word_start(s[p]) || is_digit(s[p]) || s[p] == '.')) ++p;
    return p;
}

}  // namespace

bool substitute_words(Evaluator& e, std::string& text, WordSyntax syntax, const Lookup& lookup) {
    e.EVAL_FAILED = false;
    size_t p = 0;
    while (p < text.size()) {
        const char c = text[p];
        if (syntax == WordSyntax::pov37 &&
            (is_digit(c) || (c == '.' && p + 1 < text.size() && is_digit(text[p + 1])))) {
            p = number_end(text, p);
            continue;
        }
        if (syntax == WordSyntax::pov37 && c == '.' && p + 1 < text.size() && is_word_start(text[p + 1])) {
            // A component, ".x" or ".red": no name.
            ++p;
            while (p < text.size() && is_word_char(syntax, text[p])) ++p;
            continue;
        }
        if (!is_word_start(c)) {
            ++p;
            continue;
        }
        const size_t start = p;
        while (p < text.size() && is_word_char(syntax, text[p])) ++p;
        const std::string word = text.substr(start, p - start);
        std::string value;
        switch (lookup(word, value)) {
            case Found::kept: continue;
            case Found::stop: return false;
            case Found::replaced: break;
        }
        if (!substitution_fits(e, text, start, p, value)) return true;
        text.replace(start, word.size(), value);
        // Scanning resumes after the inserted value, so names inside it are not looked up and a
        // value that holds its own name cannot loop.
        p = start + value.size();
    }
    return true;
}

bool SUBSTITUTE_VARIABLES(Vesko& v, std::string& text) {
    return substitute_words(v.evaluator, text, WordSyntax::plain, [&v](const std::string& word, std::string& value) {
        if (IS_KEYWORD(word)) return Found::kept;
        const Entry* entry = FIND_VARIABLE(v.vars, v.fatal, word);
        if (entry == nullptr) return Found::stop;
        value = substituted_text(entry->VALUE_TEXT);
        return Found::replaced;
    });
}

std::string substituted_text(const std::string& value) {
    const size_t digits = value.size() > 0 && value[0] == '-' ? 1 : 0;
    if (value.size() == digits) return value;
    for (size_t i = digits; i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9') return value;
    }
    const std::string magnitude = value.substr(digits);
    // For zeros alone the search gives npos, and min turns it into the length, so significant is
    // empty.
    const size_t first = std::min(magnitude.find_first_not_of('0'), magnitude.size());
    const std::string significant = magnitude.substr(first);
    // Equal lengths make the text comparison a numeric one: 2147483648 gets a point, 0002147483647
    // does not.
    const bool beyond = significant.size() > 10 || (significant.size() == 10 && significant > "2147483647");
    return beyond ? value + "." : value;
}

bool substitution_fits(Evaluator& e, const std::string& text, size_t start, size_t end, const std::string& value) {
    // start and end must lie inside text, start first, or the unsigned subtraction wraps.
    if (text.size() - (end - start) + value.size() <= kMaxSubstituted) return true;
    // Reported as the evaluator reports: the substituted text so far, then " _ ".
    std::string shown = text.substr(0, start) + value.substr(0, 40);
    shown += std::string_view(text).substr(end, 40);
    shown.resize(std::min<size_t>(shown.size(), 40));
    e.SOURCE = shown;
    e.TOKEN_START = shown.size();
    EVAL_ERROR(e, message::kTooLong);
    return false;
}

}  // namespace vesko
