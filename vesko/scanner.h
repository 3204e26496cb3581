// The scanner of the evaluator: tokens, numbers and the keywords.
#pragma once

#include <array>
#include <string_view>

#include "vesko/evaluator.h"

namespace vesko {

// The order fixes the function numbers: "ABS" is function 1 (index 6 here,
// counted from 1), "TAN" function 13.
inline constexpr std::array<std::string_view, 18> KEYWORDS = {
    "PI",  "AND",  "OR",    "MOD", "DIV", "ABS", "ARCTAN", "COS",  "EXP",
    "FRAC", "TRUNC", "LOG", "LN",  "ROUND", "SIN", "SQR",  "SQRT", "TAN",
};

// True when word is one of KEYWORDS, compared exactly.
bool IS_KEYWORD(std::string_view word);

// Appends the end marker to SOURCE, clears EVAL_FAILED, reads the first token.
void START_SCAN(Evaluator& e);

// Reads the next token into TOKEN, TOKEN_VALUE and TOKEN_START.
void NEXT_TOKEN(Evaluator& e);

void SCAN_NUMBER(Evaluator& e);
void SCAN_WORD(Evaluator& e);

}  // namespace vesko
