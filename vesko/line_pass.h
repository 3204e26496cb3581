// The main sequence of the preprocessor and its pass over the lines.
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

// What a run does besides the plain rewrite.
struct RunOptions {
    bool pov37 = false;   // POV-Ray 3.5 to 3.7 syntax
    bool diff = false;    // show what would change, as a diff, and change nothing
    int diff_output = 1;  // the file descriptor the diff goes to
};

// The whole run on the DOS-style argument: credits, argument test, files,
// pass, replacement. Returns the exit status: 0, or 1 after an error.
int MAIN_SEQUENCE(const std::string& argument, std::ostream& screen, const RunOptions& options = {});

// Rewrites INPUT_FILE into TEMP_FILE; false after a fatal error.
bool LINE_PASS(Vesko& v);

void READ_NEXT_LINE(Vesko& v);

// The text between the first "[" and the first "]", without spaces; a line
// without both is fatal.
bool EXTRACT_EXPRESSION(FatalReporter& fatal, std::string_view line, std::string& expression);

// A file that carries the credit lines already: "crédit:" in code page 437,
// or in UTF-8 when an editor has converted the file.
bool has_credit(std::string_view line);

// line with "a" to "z" in capitals.
std::string upper_case(std::string_view line);

}  // namespace vesko
