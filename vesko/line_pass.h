// The main sequence of the preprocessor and its pass over the lines.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vesko {

struct Vesko;

struct LinePass {
    std::string LINE_AS_READ;  // code page 437, without its line end
    std::string CURRENT_LINE;  // the same with "a" to "z" in capitals
    double RESULT = 0.0;       // the latest value computed
};

// The whole run on the DOS-style argument: credits, argument test, files,
// pass, replacement. Returns the exit status: 0, or 1 after an error.
int MAIN_SEQUENCE(const std::string& argument, std::ostream& screen);

// Rewrites INPUT_FILE into TEMP_FILE; false after a fatal error.
bool LINE_PASS(Vesko& v);

void READ_NEXT_LINE(Vesko& v);

// The text between the first "[" and the first "]", without spaces; a line
// without both is fatal.
bool EXTRACT_EXPRESSION(Vesko& v, std::string_view line, std::string& expression);

// The longest text a substitution may build: a value substituted into the
// next one can otherwise double its length at every line.
inline constexpr size_t kMaxSubstituted = 1 << 20;

// Replaces every declared name in text by its value text; an undeclared name
// is fatal. A text that would grow past kMaxSubstituted is refused with the
// evaluator's report (EVAL_FAILED set), and the declaration keeps its value.
bool SUBSTITUTE_VARIABLES(Vesko& v, std::string& text);

}  // namespace vesko
