// The evaluator's recursive-descent parser, which computes as it parses.
#pragma once

#include <string_view>

#include "vesko/evaluator.h"
#include "vesko/scanner.h"

namespace vesko {

// Evaluates text. Returns true when result has been assigned: after success,
// and after "ATTENTION! Fin de chaine non évaluée", which is reported once the
// part read has been assigned. Every other report leaves result unchanged.
bool EVALUATE(Evaluator& e, std::string_view text, double& result);

// A declaration's value in the pov37 dialects: a number, a vector, or a
// colour (a colour keyword first), which keeps five components in single
// precision as POV-Ray keeps them. False after a report (none is shown
// where screen is unset).
bool evaluate_value(Evaluator& e, std::string_view text, VALUE& result);

// "color", "rgb EXPRESSION" (rgbf, rgbt, rgbft) and the named components
// ("red 0.2 green 0.3") that a colour declaration is made of.
void colour_expression(Evaluator& e, VALUE& v);

void EXPRESSION(Evaluator& e, VALUE& v);

// The pov37 dialects' expression in brackets: sums compared ("<", "<=",
// "=", "!=", ">=", ">"), joined by "&" and "|" and chosen by "? :", every
// truth 1 or 0 and a value true beyond POV-Ray's epsilon (1e-10).
void conditional(Evaluator& e, VALUE& v);
void LEVEL(Evaluator& e, int b, bool negate, VALUE& v);

// Reads one factor at TOKEN (a number, a parenthesised expression or a
// function call) into v and leaves TOKEN at the token behind it. After an
// error (EVAL_FAILED set, one report written) v is unspecified and TOKEN is
// where the error was found. A function takes one argument, or in the pov37
// dialects the arguments POV-Ray gives it (atan2, div, mod, pow two; max
// and min two or more), separated by commas.
void FACTOR(Evaluator& e, VALUE& v);

void TYPE_CHECK(Evaluator& e, VALUE& x, VALUE& y, char op);
void APPLY_OPERATOR(Evaluator& e, VALUE a, VALUE b, char op, VALUE& r);

// Applies f to the argument in v, and for a function of two arguments w;
// the result goes to v. max and min take their arguments two at a time.
void APPLY_FUNCTION(Evaluator& e, Function f, VALUE& v, const VALUE& w = {});

}  // namespace vesko
