// The value of a declaration with an expression, and its written form.
#pragma once

#include <string>
#include <string_view>

namespace vesko {

struct Entry;
struct Evaluator;
struct FatalReporter;

// x with four decimals, halves of the last digit rounded away from zero in
// the decimal form of x (0.03125 gives 0.0313), "-" for every negative value
// (-0.00001 gives -0.0000).
std::string format_fixed4(double x);

// The written value: format_fixed4 without trailing zeros and without a
// final point (5 gives "5", 0.5 gives "0.5", -0.00001 gives "-0").
std::string value_text_of(double x);

// The value as the pov37 mode writes it: the shortest decimal that reads
// back as the same double, in fixed notation, a whole number without a
// point, -0 as 0 (1/3 gives 0.3333333333333333, 1e-5 gives 0.00001).
std::string shortest_text(double x);

// Evaluates the substituted expression text into result and the VALUE_TEXT
// of entry. An empty text is fatal; after an evaluator report the entry
// keeps the value read from its line, unless result was assigned before the
// report.
bool EVALUATE_DECLARATION(Evaluator& e, FatalReporter& fatal, double& result, std::string_view text, Entry& entry);

}  // namespace vesko
