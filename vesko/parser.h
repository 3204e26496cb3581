// The evaluator's recursive-descent parser, which computes as it parses.
#pragma once

#include <string_view>

#include "vesko/evaluator.h"

namespace vesko {

// Evaluates text. Returns true when result has been assigned: after success,
// and after "ATTENTION! Fin de chaine non évaluée", which is reported once the
// part read has been assigned. Every other report leaves result unchanged.
bool EVALUATE(Evaluator& e, std::string_view text, double& result);

void EXPRESSION(Evaluator& e, VALUE& v);
void LEVEL(Evaluator& e, int b, bool negate, VALUE& v);
void FACTOR(Evaluator& e, VALUE& v);
void TYPE_CHECK(Evaluator& e, VALUE& x, VALUE& y, char op);
void APPLY_OPERATOR(Evaluator& e, VALUE a, VALUE b, char op, VALUE& r);
void APPLY_FUNCTION(Evaluator& e, int f, VALUE& v);

}  // namespace vesko
