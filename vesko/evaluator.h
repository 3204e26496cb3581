// The expression evaluator's shared state, its numbers and its error report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "vesko/screen.h"

namespace vesko {

// A value of the evaluator: a 32-bit integer (KIND 'I'), a real ('R'), or
// in the pov37 dialects a vector or colour ('V') of PARTS components.
struct VALUE {
    char KIND = 'I';
    int32_t INT = 0;
    double REAL = 0.0;
    int PARTS = 0;
    std::array<double, 5> PART{};
};

// Which arithmetic and which words an evaluation uses.
enum class Dialect {
    // The original's: 32-bit integers and reals, numbers without exponent,
    // the eighteen KEYWORDS in capitals.
    plain,
    // For POV-Ray 3.7 files: every value a double (KIND 'R'), numbers with
    // exponents, the KEYWORDS in any case and POV-Ray's float functions and
    // constants as POV-Ray spells them, arguments separated by commas.
    pov37,
    // A declaration's own POV-Ray expression: pov37 without what POV-Ray
    // does not know (vesko's "^", its operator words and its functions,
    // words in capitals).
    pov37_pov_only,
};

// The letters of TOKEN:
//   N  a number, its VALUE in TOKEN_VALUE (PI and the constants too)
//   F  a function name, its Function number in TOKEN_VALUE.INT
//   A  "AND"    O  "OR"    M  "MOD"    D  "DIV"
//   %  the end marker behind the text
// and in the pov37 dialects
//   <  also a vector's start: "<1, 2, 3>"; an N token may hold a vector (x)
//   .  a component (".x", ".red"), its index in TOKEN_VALUE.INT
//   K  a colour keyword, its ColourWord in TOKEN_VALUE.INT
// and every other token is its own character: ( ) * + - / ^ and, in the
// pov37 dialects, the comma and POV-Ray's < > = ! & | ? :, with
//   l  "<="    g  ">="    #  "!="
//
// One evaluation at a time: the scanned text, the current token, the failure
// flag and where the reports go. Positions count from 0.
struct Evaluator {
    Dialect dialect = Dialect::plain;
    std::string SOURCE;        // the expression, then the end marker '%'
    size_t SCAN_POS = 0;       // next character to read
    size_t TOKEN_START = 0;    // first character of TOKEN; reports point here
    char TOKEN = '%';
    VALUE TOKEN_VALUE;
    bool EVAL_FAILED = false;
    int nesting = 0;           // open parentheses and function calls
    std::ostream* screen = nullptr;
    FileText file_text = FileText::cp437;  // how SOURCE is shown
};

// The evaluator's messages.
namespace message {
inline constexpr std::string_view kUnknownSymbol = "Symbole Inconnu";
inline constexpr std::string_view kUnknownIdentifier = "Identificateur inconnu";
inline constexpr std::string_view kTermExpected = "Terme attendu";
inline constexpr std::string_view kFactorExpected = "(, fonction ou numérique attendu";
inline constexpr std::string_view kOpenExpected = "Symbole ( attendu";
inline constexpr std::string_view kCloseExpected = "Symbole ) attendu";
inline constexpr std::string_view kIntegerOperator = "Opérateur réservé aux entiers";
inline constexpr std::string_view kIntegerDivision = "Division (entière) par zéro";
inline constexpr std::string_view kDivision = "Division par zéro";
inline constexpr std::string_view kNegativePower = "Mise à une puissance négative";
inline constexpr std::string_view kNegativeBase = "Premier terme négatif";
inline constexpr std::string_view kSqrtNegative = "SQRT(negatif)";
inline constexpr std::string_view kTanInfinite = "tangente infinie";
inline constexpr std::string_view kUnevaluatedEnd = "ATTENTION! Fin de chaine non évaluée";
// Cases the original left to chance; reported in the same style.
inline constexpr std::string_view kIntegerTooLarge = "Entier trop grand";
inline constexpr std::string_view kOverflow = "Dépassement de capacité";
inline constexpr std::string_view kLnDomain = "LN(negatif ou nul)";
inline constexpr std::string_view kLogDomain = "LOG(negatif ou nul)";
inline constexpr std::string_view kZeroBase = "Premier terme nul";
inline constexpr std::string_view kTooManyDecimals = "Trop de décimales";
inline constexpr std::string_view kOutOfIntegerRange = "Valeur hors des limites des entiers";
inline constexpr std::string_view kTooDeep = "Expression trop imbriquée";
inline constexpr std::string_view kTooLong = "Expression trop longue";
// The pov37 dialects' own.
inline constexpr std::string_view kAcosDomain = "ACOS(hors de -1..1)";
inline constexpr std::string_view kAsinDomain = "ASIN(hors de -1..1)";
inline constexpr std::string_view kAcoshDomain = "ACOSH(inferieur a 1)";
inline constexpr std::string_view kAtanhDomain = "ATANH(hors de ]-1..1[)";
inline constexpr std::string_view kCommaExpected = "Symbole , attendu";
inline constexpr std::string_view kNotPovRay = "Inconnu de POV-Ray";
inline constexpr std::string_view kAtan2Domain = "ATAN2(0, 0)";
inline constexpr std::string_view kColonExpected = "Symbole : attendu";
inline constexpr std::string_view kNumberExpected = "Nombre attendu, vecteur trouvé";
inline constexpr std::string_view kVectorExpected = "Vecteur de 2 ou 3 composantes attendu";
inline constexpr std::string_view kVectorSize = "Vecteur de 2 à 5 composantes attendu";
inline constexpr std::string_view kGreaterExpected = "Symbole > attendu";
inline constexpr std::string_view kNoComponent = "Composante inconnue";
inline constexpr std::string_view kZeroVector = "Vecteur nul";
}  // namespace message

// Deepest nesting of parentheses and function calls that is evaluated;
// beyond it the parse would exhaust the stack.
inline constexpr int kMaxNesting = 1000;

// Writes the position line and the "ERREUR: " line, and sets EVAL_FAILED.
void EVAL_ERROR(Evaluator& e, std::string_view message);

}  // namespace vesko
