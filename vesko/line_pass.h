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

// Rewrites the input into TEMP_FILE; false after a fatal error.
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
