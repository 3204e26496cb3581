/*
 * Checks how the scanner cuts an expression into tokens and what value each number or function
 * carries. A helper drives an Evaluator from its source text to the end marker and flattens the
 * tokens into strings, so a table can list input beside expected output. Exact values and the
 * keyword test are checked apart, because the strings round reals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "vesko/scanner.h"

namespace vesko {
namespace {

// The tokens of text up to the end marker, written as "N:I12", "F:10", "+".
std::vector<std::string> tokens(const std::string& text, std::string* screen = nullptr) {
    std::ostringstream out;
    Evaluator e;
    e.screen = &out;
    e.SOURCE = text;
    // Starting the scan already loads the first token, so the loop records before it advances. The
    // guard ends the loop after 50 tokens should the scanner stop advancing.
    START_SCAN(e);
    std::vector<std::string> list;
    for (int guard = 0; guard < 50 && !e.EVAL_FAILED && e.TOKEN != '%'; ++guard) {
        std::string t(1, e.TOKEN);
        if (e.TOKEN == 'N' || e.TOKEN == 'F') {
            std::ostringstream value;
            value << ':' << e.TOKEN_VALUE.KIND;
            if (e.TOKEN_VALUE.KIND == 'I') {
                value << e.TOKEN_VALUE.INT;
            } else {
                value << e.TOKEN_VALUE.REAL;
            }
            t += value.str();
        }
        list.push_back(t);
        NEXT_TOKEN(e);
    }
    // Tokens read before a failure stay in the list, so "1.2.3" gives N:R1.2 and then "error".
    if (e.EVAL_FAILED) list.push_back("error");
    if (screen) *screen = out.str();
    return list;
}

TEST(Scanner, ReadsNumbersWordsAndOperators) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"12", {"N:I12"}},
        {"12.", {"N:R12"}},
        {"12.05", {"N:R12.05"}},
        {"007", {"N:I7"}},
        {"2147483647", {"N:I2147483647"}},
        {"0.123456789", {"N:R0.123457"}},
        {"0.1234567890123", {"error"}},  // more decimals than the reader holds
        {"sin Sin SIN", {"F:I10", "F:I10", "F:I10"}},
        {"ABS TAN", {"F:I1", "F:I13"}},
        {"SIN2", {"F:I10", "N:I2"}},
        {"2PI", {"N:I2", "N:R3.14159"}},
        {"and or mod div", {"A", "O", "M", "D"}},
        {" ( ) * + - / ^ ", {"(", ")", "*", "+", "-", "/", "^"}},
        {"1 % 2 $", {"N:I1"}},
        {"1.2.3", {"N:R1.2", "error"}},
        {".5", {"error"}},
        {"XYZ", {"error"}},
        {"2147483648", {"error"}},
        {"\x82", {"error"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokens(c.text), c.expected) << c.text;
    }
}

// The table prints reals with the stream's six significant digits, 0.123456789 as 0.123457, so
// full precision needs this direct comparison.
TEST(Scanner, ReadsNineDecimalsExactly) {
    Evaluator e;
    e.SOURCE = "3.141592654";
    START_SCAN(e);
    EXPECT_EQ(e.TOKEN_VALUE.KIND, 'R');
    EXPECT_EQ(e.TOKEN_VALUE.REAL, 3.141592654);
}

TEST(Scanner, KeywordsAreExactUpperCaseWords) {
    EXPECT_TRUE(IS_KEYWORD("SQRT"));
    EXPECT_TRUE(IS_KEYWORD("PI"));
    EXPECT_FALSE(IS_KEYWORD("sqrt"));
    EXPECT_FALSE(IS_KEYWORD("SQRT2"));
    EXPECT_FALSE(IS_KEYWORD("R"));
}

}  // namespace
}  // namespace vesko
