// The plain mode's pass over the lines.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vesko {

struct Evaluator;
struct FatalReporter;
struct Vesko;

struct LinePass {
    std::string LINE_AS_READ;  // code page 437, without its line end
    std::string CURRENT_LINE;  // the same with "a" to "z" in capitals
    double RESULT = 0.0;       // the latest value computed
};

// Rewrites the input into TEMP_FILE; false after a fatal error.
bool LINE_PASS(Vesko& v);

void READ_NEXT_LINE(Vesko& v);

// The text between the first "[" and the first "]", without spaces; a line
// without both is fatal.
bool EXTRACT_EXPRESSION(FatalReporter& fatal, std::string_view line, std::string& expression);

// The longest text a substitution may build: a value substituted into the
// next one can otherwise double its length at every line.
inline constexpr size_t kMaxSubstituted = 1 << 20;

// Replaces every declared name in text by its value text; an undeclared name
// is fatal. A text that would grow past kMaxSubstituted is refused with the
// evaluator's report (EVAL_FAILED set), and the declaration keeps its value.
bool SUBSTITUTE_VARIABLES(Vesko& v, std::string& text);

// Whether text stays within kMaxSubstituted once value replaces its
// characters start to end; otherwise the evaluator's report is shown,
// EVAL_FAILED is set and the result is false.
bool substitution_fits(Evaluator& e, const std::string& text, size_t start, size_t end, const std::string& value);

// A file that carries the credit lines already: "crédit:" in code page 437,
// or in UTF-8 when an editor has converted the file.
bool has_credit(std::string_view line);

// line with "a" to "z" in capitals.
std::string upper_case(std::string_view line);

// A value text as it enters an expression. A whole number that a run wrote
// beyond the 32-bit range (a large real result, or the wrapped minimum behind
// its minus sign) would be refused as an integer literal; a point after it
// reads it back as the real it is.
std::string substituted_text(const std::string& value);

}  // namespace vesko
