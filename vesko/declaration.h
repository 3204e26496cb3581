// The value of a declaration with an expression, and its written form.
#pragma once

#include <string>
#include <string_view>

namespace vesko {

struct Vesko;
struct Entry;

// x with four decimals, halves of the last digit rounded away from zero in
// the decimal form of x (0.03125 gives 0.0313), "-" for every negative value
// (-0.00001 gives -0.0000).
std::string FORMAT_FIXED4(double x);

// The written value: FORMAT_FIXED4 without trailing zeros and without a
// final point (5 gives "5", 0.5 gives "0.5", -0.00001 gives "-0").
std::string VALUE_TEXT_OF(double x);

// Evaluates the substituted expression text into the VALUE_TEXT of entry. An
// empty text is fatal; after an evaluator report the entry keeps the value
// read from its line, unless the result was assigned before the report.
bool EVALUATE_DECLARATION(Vesko& v, std::string_view text, Entry& entry);

}  // namespace vesko
