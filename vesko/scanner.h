// The scanner of the evaluator: tokens, numbers and the keywords.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "vesko/evaluator.h"

namespace vesko {

// The order fixes the function numbers: "ABS" is function 1 (index 6 here,
// counted from 1), "TAN" function 13.
inline constexpr std::array<std::string_view, 18> KEYWORDS = {
    "PI",  "AND",  "OR",    "MOD", "DIV", "ABS", "ARCTAN", "COS",  "EXP",
    "FRAC", "TRUNC", "LOG", "LN",  "ROUND", "SIN", "SQR",  "SQRT", "TAN",
};

// The functions of the evaluator, as TOKEN_VALUE.INT carries them after an
// F token: vesko's own first, in the order of KEYWORDS, then those of
// POV-Ray that vesko's words do not already name (the pov37 dialects only).
enum class Function : int32_t {
    ABS = 1, ARCTAN, COS, EXP, FRAC, TRUNC, LOG, LN, ROUND, SIN, SQR, SQRT, TAN,
    ACOS, ACOSH, ASIN, ASINH, ATAN, ATAN2, ATANH, CEIL, COSH, DEGREES, DIV, FLOOR, INT,
    MAX, MIN, MOD, POW, RADIANS, SINH, TANH,
    // POV-Ray's vector functions.
    VLENGTH, VDOT, VCROSS, VNORMALIZE, VROTATE, VAXIS_ROTATE,
};

// POV-Ray's float and vector functions, constants and colour keywords that
// the pov37 dialects know, in lower case as POV-Ray spells them (the shared
// names abs, cos, exp, ln, log, sin, sqrt, tan, mod, div and pi included).
struct PovWord {
    std::string_view word;
    char token;      // 'F', 'N' or 'K'
    Function function = Function::ABS;
    double value = 0.0;  // of a constant
    int parts = 0;       // of a vector constant (x, y, z, u, v): its components
    int code = 0;        // a vector constant's axis, a colour keyword's ColourWord
};
inline constexpr PovWord POV_WORDS[] = {
    {"abs", 'F', Function::ABS},         {"acos", 'F', Function::ACOS},   {"acosh", 'F', Function::ACOSH},
    {"asin", 'F', Function::ASIN},       {"asinh", 'F', Function::ASINH}, {"atan", 'F', Function::ATAN},
    {"atan2", 'F', Function::ATAN2},     {"atanh", 'F', Function::ATANH}, {"ceil", 'F', Function::CEIL},
    {"cos", 'F', Function::COS},         {"cosh", 'F', Function::COSH},   {"degrees", 'F', Function::DEGREES},
    {"div", 'F', Function::DIV},         {"exp", 'F', Function::EXP},     {"floor", 'F', Function::FLOOR},
    {"int", 'F', Function::INT},         {"ln", 'F', Function::LN},       {"log", 'F', Function::LOG},
    {"max", 'F', Function::MAX},         {"min", 'F', Function::MIN},     {"mod", 'F', Function::MOD},
    {"pow", 'F', Function::POW},         {"radians", 'F', Function::RADIANS}, {"sin", 'F', Function::SIN},
    {"sinh", 'F', Function::SINH},       {"sqrt", 'F', Function::SQRT},   {"tan", 'F', Function::TAN},
    {"tanh", 'F', Function::TANH},
    {"pi", 'N', Function::ABS, 3.14159265358979323846},
    {"true", 'N', Function::ABS, 1.0},   {"yes", 'N', Function::ABS, 1.0}, {"on", 'N', Function::ABS, 1.0},
    {"false", 'N', Function::ABS, 0.0},  {"no", 'N', Function::ABS, 0.0},  {"off", 'N', Function::ABS, 0.0},
    {"vlength", 'F', Function::VLENGTH}, {"vdot", 'F', Function::VDOT},   {"vcross", 'F', Function::VCROSS},
    {"vnormalize", 'F', Function::VNORMALIZE}, {"vrotate", 'F', Function::VROTATE},
    {"vaxis_rotate", 'F', Function::VAXIS_ROTATE},
    {"x", 'N', Function::ABS, 0.0, 3, 0}, {"y", 'N', Function::ABS, 0.0, 3, 1}, {"z", 'N', Function::ABS, 0.0, 3, 2},
    {"u", 'N', Function::ABS, 0.0, 2, 0}, {"v", 'N', Function::ABS, 0.0, 2, 1},
    {"color", 'K', Function::ABS, 0.0, 0, 0},    {"colour", 'K', Function::ABS, 0.0, 0, 0},
    {"rgb", 'K', Function::ABS, 0.0, 0, 1},      {"rgbf", 'K', Function::ABS, 0.0, 0, 2},
    {"rgbt", 'K', Function::ABS, 0.0, 0, 3},     {"rgbft", 'K', Function::ABS, 0.0, 0, 4},
    {"red", 'K', Function::ABS, 0.0, 0, 5},      {"green", 'K', Function::ABS, 0.0, 0, 6},
    {"blue", 'K', Function::ABS, 0.0, 0, 7},     {"filter", 'K', Function::ABS, 0.0, 0, 8},
    {"transmit", 'K', Function::ABS, 0.0, 0, 9},
};

// True when word is one of KEYWORDS, compared exactly.
bool IS_KEYWORD(std::string_view word);

// The POV_WORDS entry spelt exactly word, or nullptr.
const PovWord* pov_word(std::string_view word);

// True when the pov37 dialects read word as one of their own words rather
// than as a name: a keyword in any case, or a POV_WORDS entry.
bool is_pov37_word(std::string_view word);

// A POV-Ray number (digits, a point, an exponent) as POV-Ray reads it: 0
// below the doubles' range (1e-400); false beyond it (1e400) and for no number.
bool read_pov37_number(std::string_view text, double& value);

// Appends the end marker to SOURCE, clears EVAL_FAILED, reads the first token.
void START_SCAN(Evaluator& e);

// Reads the next token into TOKEN, TOKEN_VALUE and TOKEN_START.
void NEXT_TOKEN(Evaluator& e);

void SCAN_NUMBER(Evaluator& e);
void SCAN_WORD(Evaluator& e);

}  // namespace vesko
