// The line pass for POV-Ray 3.5 to 3.7 files: declarations written as
// "#declare Name = value;", names as POV-Ray sees them (case-sensitive),
// values as doubles with their full precision, every other line copied
// byte for byte with its own line end, text in UTF-8.
#pragma once

#include <string>

namespace vesko {

struct Vesko;

// Rewrites the input line by line; false after a fatal error.
bool pov37_pass(Vesko& v);

// Replaces every name in the expression comment's text by its value: the
// exact spelling, or else the one spelling that matches it ignoring case
// (none for POV-Ray's reserved lower-case words); a negative value in
// brackets. An unknown name is fatal (code 3), several spellings and none
// exact too (code 1); false then. Too long a result is an evaluator report
// (true, with EVAL_FAILED set).
bool substitute_names(Vesko& v, std::string& text);

}  // namespace vesko
