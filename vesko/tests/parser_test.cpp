/*
 * Runs tables of expression texts through the evaluator and compares value, kind and screen output
 * with what each dialect should give. Two routes are used: compute drives the scanner and parser
 * by hand, so that the kind of a VALUE can be seen, while the Evaluator tests call EVALUATE and
 * look at its returned flag and the double it fills. On both routes the report is captured by
 * pointing the evaluator's screen at a string stream, which has to be set before any text is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "vesko/parser.h"
#include "vesko/scanner.h"

namespace vesko {
namespace {

// What one run leaves behind. The value means something only when failed is false; screen then
// serves as the explanation in a failed assertion.
struct Computed {
    VALUE value;
    bool failed;
    std::string screen;
};

// The VALUE of a whole expression, with its kind, as EVALUATE computes it.
Computed compute(const std::string& text, Dialect dialect = Dialect::plain) {
    // Declared before the evaluator, which keeps a pointer to it, so the stream is destroyed after
    // its user.
    std::ostringstream out;
    Evaluator e;
    e.dialect = dialect;
    e.screen = &out;
    e.SOURCE = text;
    // Dialect, screen and SOURCE are set before this call, since the scan starts from them and may
    // already report an error.
    START_SCAN(e);
    VALUE v;
    // A scan that failed at the start leaves nothing to parse; v then stays as constructed, and
    // callers must look at failed first.
    if (!e.EVAL_FAILED) EXPRESSION(e, v);
    return Computed{v, e.EVAL_FAILED, out.str()};
}

// Integers and reals are kept apart in the plain dialect: "/" gives a real even for 6/3, and one
// real operand makes 2 * 3.0 real. Integers wrap at 32 bits, so 65536 * 65536 = 2^32 becomes 0.
// DIV cuts towards zero and MOD takes the sign of the dividend: -7 DIV 2 is -3, leaving -7 + 6 =
// -1. Powers group from the left, 2^3^2 = 8^2 = 64, and a leading sign applies after the power, so
// -2^2 is -4.
TEST(Parser, ComputesIntegersAndReals) {
    struct Case {
        const char* text;
        char kind;
        double value;
    };
    // The arctangent of 1 is pi/4; standard C++ defines no M_PI macro.
    const double pi = 4.0 * std::atan(1.0);
    const Case cases[] = {
        {"7 DIV 2", 'I', 3},
        {"-7 DIV 2", 'I', -3},
        {"(0-7) DIV 2", 'I', -3},
        {"(0-7) MOD 2", 'I', -1},
        {"7 MOD (0-2)", 'I', 1},
        {"7/2", 'R', 3.5},
        {"6/3", 'R', 2.0},
        {"2 * 3", 'I', 6},
        {"2 * 3.0", 'R', 6.0},
        {"2^10", 'I', 1024},
        {"2^0", 'I', 1},
        {"2^3^2", 'I', 64},
        {"3^20", 'I', -808182895},  // 3486784401 wrapped
        {"3^40", 'I', 689956897},   // 3^40 modulo 2^32
        {"2.0^0.5", 'R', std::sqrt(2.0)},
        {"0.123456789", 'R', 0.123456789},
        {"-2^2", 'I', -4},
        {"-2 * 3 + 4", 'I', -2},
        {"+5", 'I', 5},
        {"2147483647+1", 'I', -2147483648.0},
        {"65536 * 65536", 'I', 0},
        {"(0-2147483647-1) DIV (0-1)", 'I', -2147483648.0},
        {"(0-2147483647-1) MOD (0-1)", 'I', 0},
        {"12 AND 10", 'I', 8},
        {"12 OR 3", 'I', 15},
        {"TRUNC(-2.7)", 'I', -2},
        {"ROUND(-2.5)", 'I', -3},
        {"ROUND(2.5)", 'I', 3},
        {"TRUNC(7)", 'I', 7},
        {"FRAC(-2.75)", 'R', -0.75},
        {"ABS(-3)", 'I', 3},
        {"ABS(0-2147483647-1)", 'I', -2147483648.0},
        {"ABS(-2.5)", 'R', 2.5},
        {"SQR(65536)", 'I', 0},
        {"SQR(1.5)", 'R', 2.25},
        {"SQRT(16)", 'R', 4},
        {"LOG(1000)", 'R', 3},
        {"LN(EXP(2))", 'R', 2},
        {"ARCTAN(1)*4", 'R', pi},
        {"COS(0) + SIN(0) + TAN(0)", 'R', 1},
        {"2*2+PI", 'R', 4 + pi},
    };
    for (const Case& c : cases) {
        const Computed r = compute(c.text);
        // ASSERT rather than EXPECT: after a failed evaluation the value is meaningless, so the
        // test stops here and shows the report.
        ASSERT_FALSE(r.failed) << c.text << "\n" << r.screen;
        EXPECT_EQ(r.value.KIND, c.kind) << c.text;
        // KIND tells which of the two fields holds the number; a 32-bit integer converts to double
        // without loss.
        const double got = r.value.KIND == 'I' ? r.value.INT : r.value.REAL;
        // The tolerance absorbs rounding in cases such as LN(EXP(2)). Wrong integers still show,
        // as they differ by at least 1.
        EXPECT_NEAR(got, c.value, 1e-12) << c.text;
    }
}

// Every report: the text up to the faulty place, " _ ", the one character
// there, then the message; exactly these two lines whatever else is wrong.
TEST(Evaluator, ReportsEachErrorOnceWithItsPosition) {
    struct Case {
        const char* text;
        const char* position;
        const char* message;
    };
    // A "%" after " _ " stands for the end of the text, as in "2+". An operator's error points at
    // its right operand, a function's at the start of its argument: SQRT(1-5) marks the 1. Ten
    // decimals are too many, while the nine of 0.123456789 pass in the test above.
    // ROUND(0-2147483648.6) would give -2147483649, one below the smallest 32-bit integer.
    const Case cases[] = {
        {"5/0", "5/ _ 0", "Division par zéro"},
        {"5/0.0", "5/ _ 0", "Division par zéro"},
        {"5 DIV 0", "5 DIV  _ 0", "Division (entière) par zéro"},
        {"5 MOD 0", "5 MOD  _ 0", "Division (entière) par zéro"},
        {"2+", "2+ _ %", "Terme attendu"},
        {"2 * -3", "2 *  _ -", "Terme attendu"},
        {"", " _ %", "Terme attendu"},
        {"2^-1", "2^ _ -", "(, fonction ou numérique attendu"},
        {"(2+3", "(2+3 _ %", "Symbole ) attendu"},
        {"SIN 1", "SIN  _ 1", "Symbole ( attendu"},
        {"SIN(1", "SIN(1 _ %", "Symbole ) attendu"},
        {"SQRT(1-5)", "SQRT( _ 1", "SQRT(negatif)"},
        {"$", " _ $", "Symbole Inconnu"},
        {"1+\x1b", "1+ _ \u2190", "Symbole Inconnu"},
        {"2*\x82t\x82", "2* _ é", "Symbole Inconnu"},  // code page 437 shown as UTF-8
        {"2*XYZ", "2* _ X", "Identificateur inconnu"},
        {"1.5 AND 1", "1.5 AND  _ 1", "Opérateur réservé aux entiers"},
        {"4 MOD 2.0", "4 MOD  _ 2", "Opérateur réservé aux entiers"},
        {"2^(0-1)", "2^ _ (", "Mise à une puissance négative"},
        {"(0-8.0)^(1/3)", "(0-8.0)^ _ (", "Premier terme négatif"},
        {"0.0^(0-1)", "0.0^ _ (", "Premier terme nul"},
        {"0.0^2", "0.0^ _ 2", "Premier terme nul"},
        {"0^2.0", "0^ _ 2", "Premier terme nul"},
        {"1+0.1234567891", "1+ _ 0", "Trop de décimales"},
        {"1+LN(0)", "1+LN( _ 0", "LN(negatif ou nul)"},
        {"LOG(0-1)", "LOG( _ 0", "LOG(negatif ou nul)"},
        {"EXP(1000)", "EXP( _ 1", "Dépassement de capacité"},
        {"10.0^400", "10.0^ _ 4", "Dépassement de capacité"},
        {"TRUNC(3000000000.0)", "TRUNC( _ 3", "Valeur hors des limites des entiers"},
        {"ROUND(0-2147483648.6)", "ROUND( _ 0", "Valeur hors des limites des entiers"},
        {"99999999999", " _ 9", "Entier trop grand"},
        {"1/0 + $ + (", "1/ _ 0", "Division par zéro"},
        {"2)", "2 _ )", "ATTENTION! Fin de chaine non évaluée"},
        {"2 3", "2  _ 3", "ATTENTION! Fin de chaine non évaluée"},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        const std::string position = c.position;
        std::ostringstream out;
        Evaluator e;
        e.screen = &out;
        double result = 42.0;
        // The returned flag is ignored because it differs between cases: "2)" delivers its 2 and
        // still reports the leftover bracket.
        EVALUATE(e, text, result);
        EXPECT_TRUE(e.EVAL_FAILED) << text;
        // Comparing the whole output also catches a second report, as in "1/0 + $ + (", where only
        // the division may be named.
        EXPECT_EQ(out.str(), position + "\n" + "ERREUR: " + c.message + "\n") << text;
    }
}

// A true return means that a value was delivered, not that no error occurred; EVAL_FAILED tells
// the latter.
TEST(Evaluator, AssignsTheResultOnlyWhenTheExpressionWasRead) {
    struct Case {
        const char* text;
        bool assigned;
        double result;
    };
    const Case cases[] = {
        {"1+2", true, 3},
        {"7/2", true, 3.5},
        {"2)", true, 2},     // the part read is kept, then the report
        {"5/0", false, 42},  // unchanged
        {"SQRT(0-4)", false, 42},
        {"2+", false, 42},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Evaluator e;
        e.screen = &out;
        // No expression in the table yields 42, so finding it afterwards proves that the variable
        // was left alone.
        double result = 42.0;
        EXPECT_EQ(EVALUATE(e, c.text, result), c.assigned) << c.text;
        EXPECT_EQ(result, c.result) << c.text;
    }
}

// The parser must stop at a nesting limit before the call stack runs out. The test only places
// that limit between 500 and 100000 brackets, so it can move within that range.
TEST(Evaluator, DeepNestingIsReportedNotOverflowed) {
    std::ostringstream out;
    Evaluator e;
    e.screen = &out;
    double result = 0;
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_FALSE(EVALUATE(e, deep, result));
    // Only the message is searched for, as the position line before it repeats the text up to the
    // faulty place.
    EXPECT_NE(out.str().find("ERREUR: Expression trop imbriquée"), std::string::npos);

    const std::string fine = std::string(500, '(') + "1" + std::string(500, ')');
    // The same evaluator is used again on purpose: a nesting count or failure left over from the
    // first run would make this one fail.
    EXPECT_TRUE(EVALUATE(e, fine, result));
    EXPECT_EQ(result, 1);
}

// The pov37 dialects: doubles, POV-Ray's words; a declaration's own
// expression takes POV-Ray's words only. Each case: the text, its value in
// pov37, whether pov37_pov_only computes it too.
TEST(Parser, ComputesPovRaysExpressions) {
    struct Case {
        const char* text;
        double value;
        bool pov_only;
    };
    // Whole numbers no longer wrap, so 2147483647+1 is 2147483648. A difference of 1e-11 counts as
    // equal and one of 1e-10 does not, and 1e-11 as a condition is false. "&" and "|" share one
    // rank: (1 | 0 & 0) is (1 | 0) & 0 = 0, and (0 & 0 | 1) is 1, times 10 gives 10. Comparisons
    // chain likewise: 3 > 2 > 1 becomes 1 > 1, which is 0.
    const Case cases[] = {
        {"7/2", 3.5, true},
        {"2147483647+1", 2147483648.0, true},
        {"65536 * 65536", 4294967296.0, true},
        {"1.5e3 + .5", 1500.5, true},
        {"-2 * 3 + 4", -2, true},
        {"max(2, 7, 3) - min(4, 1)", 6, true},
        {"mod(7, 2)", 1, true},
        {"div(-7, 2)", -3, true},
        {"atan2(0, 1) + int(2.9) + floor(-0.5) + ceil(0.5)", 2, true},
        {"pow(3, 2) + sqrt(16)", 13, true},
        {"on + yes + true", 3, true},
        // Signs after an operator, max and min of one, below the doubles' range.
        {"2*-3 + 2--3 - -(1)", 0, true},
        {"--3 * +2", 6, true},
        {"max(3) + min(-1)", 2, true},
        {"1e-400 + 1", 1, true},
        {"2^-1 + -2^2", -3.5, false},
        // Comparisons, "&" and "|" from the left, "!" and "? :", in brackets.
        {"(1 | 0 & 0) + (0 & 0 | 1) * 10", 10, true},
        {"(1 < 2 = 1) + (3 > 2 > 1) * 10", 1, true},
        {"(2 = 2.00000000001) + (2 != 2.0000000001) * 10", 11, true},
        {"(0 ? 2 : 0 ? 3 : 4) + (1e-11 ? 5 : 6) * 10", 64, true},
        {"!0 + 1 + (3 >= 3) + (2 <= 1)", 3, true},
        {"7 MOD 2", 1, false},
        {"7 mod 2", 1, false},
        {"(0-7) DIV 2", -3, false},
        {"6 AND 3", 2, false},
        {"6 OR 3", 7, false},
        {"(0-3)^2", 9, false},
        {"2^(0-2)", 0.25, false},
        {"SQR(3)", 9, false},
        {"Sin(0) + PI - pi", 0, false},
        {"TRUNC(2.5e9)", 2.5e9, false},
        {"ROUND(-2.5)", -3, false},
    };
    for (const Case& c : cases) {
        const Computed r = compute(c.text, Dialect::pov37);
        EXPECT_FALSE(r.failed) << c.text << "\n" << r.screen;
        // The kind is real even for whole results and for words such as MOD and AND, unlike in the
        // plain dialect.
        EXPECT_EQ(r.value.KIND, 'R') << c.text;
        // Exact comparison, so an expected value added here must come out without any rounding
        // error.
        EXPECT_EQ(r.value.REAL, c.value) << c.text;
        // The second dialect is checked only for acceptance; its value is not compared.
        EXPECT_EQ(!compute(c.text, Dialect::pov37_pov_only).failed, c.pov_only) << c.text;
    }
}

TEST(Parser, ReportsPovRaysErrors) {
    struct Case {
        const char* text;
        std::string screen;
    };
    // Errors of functions with two arguments point at the first one, even when the second is to
    // blame: div(1, 0) marks the 1. 9007199254740994 is 2^53 + 2, beyond the range where doubles
    // hold every integer, and AND refuses it. Too large a number is an error, while the tiny
    // 1e-400 above is accepted. Function names keep their case here: max is known, Max is not.
    const Case cases[] = {
        {"4.5 MOD 2", "4.5 MOD  _ 2\nERREUR: Opérateur réservé aux entiers\n"},
        {"9007199254740994 AND 1", "9007199254740994 AND  _ 1\nERREUR: Opérateur réservé aux entiers\n"},
        {"5 MOD 0", "5 MOD  _ 0\nERREUR: Division (entière) par zéro\n"},
        {"(0-8)^0.5", "(0-8)^ _ 0\nERREUR: Premier terme négatif\n"},
        {"1e308 * 10", "1e308 *  _ 1\nERREUR: Dépassement de capacité\n"},
        {"1e400", " _ 1\nERREUR: Dépassement de capacité\n"},
        {"asin(2)", "asin( _ 2\nERREUR: ASIN(hors de -1..1)\n"},
        {"acosh(0)", "acosh( _ 0\nERREUR: ACOSH(inferieur a 1)\n"},
        {"atanh(1)", "atanh( _ 1\nERREUR: ATANH(hors de ]-1..1[)\n"},
        {"ln(0)", "ln( _ 0\nERREUR: LN(negatif ou nul)\n"},
        {"div(1, 0)", "div( _ 1\nERREUR: Division par zéro\n"},
        {"div(1e10, 1)", "div( _ 1\nERREUR: Valeur hors des limites des entiers\n"},
        {"pow(-8, 1/3)", "pow( _ -\nERREUR: Premier terme négatif\n"},
        {"atan2(0, 0)", "atan2( _ 0\nERREUR: ATAN2(0, 0)\n"},
        {"atan2(1e-10, -1e-10)", "atan2( _ 1\nERREUR: ATAN2(0, 0)\n"},
        {"pow(0, 0)", "pow( _ 0\nERREUR: Premier terme nul\n"},
        {"(1 ? 2)", "(1 ? 2 _ )\nERREUR: Symbole : attendu\n"},
        {"max(1, )", "max(1,  _ )\nERREUR: Terme attendu\n"},
        {"abs(1, 2)", "abs(1 _ ,\nERREUR: Symbole ) attendu\n"},
        {"Max(1, 2)", " _ M\nERREUR: Identificateur inconnu\n"},
        {"mod 2", " _ m\nERREUR: Terme attendu\n"},
        {"t", " _ t\nERREUR: Identificateur inconnu\n"},
        // Vectors where POV-Ray takes numbers, and vectors it does not know.
        {"abs(<1, 2>)", "abs( _ <\nERREUR: Nombre attendu, vecteur trouvé\n"},
        {"(x < 1)", "(x < 1 _ )\nERREUR: Nombre attendu, vecteur trouvé\n"},
        {"<1, <2, 3>>", "<1, <2, 3> _ >\nERREUR: Nombre attendu, vecteur trouvé\n"},
        {"<1>", "<1> _ %\nERREUR: Vecteur de 2 à 5 composantes attendu\n"},
        {"<1, 2, 3, 4, 5, 6>", "<1, 2, 3, 4, 5, 6 _ >\nERREUR: Vecteur de 2 à 5 composantes attendu\n"},
        {"<1, 2", "<1, 2 _ %\nERREUR: Symbole > attendu\n"},
        {"<1, 2>.z", "<1, 2> _ .\nERREUR: Composante inconnue\n"},
        {"<1, 2>.w", "<1, 2> _ .\nERREUR: Composante inconnue\n"},
        {"vlength(<1, 2, 3, 4>)", "vlength(<1, 2, 3, 4> _ )\nERREUR: Vecteur de 2 ou 3 composantes attendu\n"},
        {"vnormalize(0)", "vnormalize( _ 0\nERREUR: Vecteur nul\n"},
        {"<1, 2> / 0", "<1, 2> /  _ 0\nERREUR: Division par zéro\n"},
        {"rgb 1", " _ r\nERREUR: Terme attendu\n"},
    };
    for (const Case& c : cases) {
        // Only the screen is compared, so each expected text must hold both lines with their line
        // ends.
        EXPECT_EQ(compute(c.text, Dialect::pov37).screen, c.screen) << c.text;
    }
}

}  // namespace
}  // namespace vesko
