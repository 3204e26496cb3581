// The substitution: every declared name in an expression replaced by its
// value text before the evaluator sees it. One scanner for both modes; each
// mode brings its own lookup.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vesko {

struct Evaluator;
struct Vesko;

// What a lookup makes of one word of an expression.
enum class Found {
    kept,      // a word of the evaluator's own, left as it stands
    replaced,  // a name: its value text replaces it
    stop,      // the run stops (a fatal error has been shown)
};

// How words are told apart in a text.
enum class WordSyntax {
    // A letter or "_", then letters, digits, "_" and ".": the plain mode's
    // names, read in upper-cased lines; any other character is passed.
    plain,
    // A letter or "_", then letters, digits and "_", as POV-Ray's names. A
    // number (digits, a point, an exponent such as 1e-3) is passed whole,
    // with whatever letters are glued to it, so that no name is read inside
    // it and no value is glued to its digits. A word after "." is a
    // component (".x", ".red") and no name.
    pov37,
};

using Lookup = std::function<Found(const std::string& word, std::string& value)>;

// The longest text a substitution may build: a value substituted into the
// next one can otherwise double its length at every line.
inline constexpr size_t kMaxSubstituted = 1 << 20;

// Replaces every word of text for which lookup says replaced by its value.
// False when lookup says stop. A text that would grow past kMaxSubstituted
// is refused with the evaluator's report (EVAL_FAILED set, true returned),
// and the declaration keeps its value. EVAL_FAILED is cleared first.
bool substitute_words(Evaluator& e, std::string& text, WordSyntax syntax, const Lookup& lookup);

// The plain mode's: every declared name in text by its value text, the
// KEYWORDS left alone; an undeclared name is fatal.
bool SUBSTITUTE_VARIABLES(Vesko& v, std::string& text);

// Whether text stays within kMaxSubstituted once value replaces its
// characters start to end; otherwise the evaluator's report is shown,
// EVAL_FAILED is set and the result is false.
bool substitution_fits(Evaluator& e, const std::string& text, size_t start, size_t end, const std::string& value);

// A value text as it enters an expression. A whole number that a run wrote
// beyond the 32-bit range (a large real result, or the wrapped minimum behind
// its minus sign) would be refused as an integer literal; a point after it
// reads it back as the real it is.
std::string substituted_text(const std::string& value);

}  // namespace vesko
