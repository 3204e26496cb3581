/*
 * Checks the two argument readers against tables of input and expected result, one loop per table.
 * The sizes are compared exactly, without a tolerance.
 */
#include "cube13h/arguments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cube13h {
namespace {

TEST(Arguments, RadiusIsADecimalNumberFromFirstToLastCharacterElseZero) {
    struct Case {
        const char* text;
        double radius;
    };
    // "0x10", "inf", "nan" and " 5" are texts strtod would take by itself, so these rows hold
    // read_radius to its own stricter form. "1e-999" has the right form and gives 0 only by
    // underflow.
    const Case cases[] = {
        {"50", 50},     {"0.5", 0.5},  {"+50", 50},     {"-50", -50},     {"5E1", 50},   {"5e1", 50},
        {"1.5e+2", 150}, {"25E-1", 2.5}, {"007", 7},    {"abc", 0},       {"50x", 0},    {".5", 0},
        {"5.", 0},      {"5E", 0},     {"5e+", 0},      {"+", 0},         {"-", 0},      {"", 0},
        {"5.5.5", 0},   {"0x10", 0},   {"inf", 0},      {"nan", 0},       {" 5", 0},     {"5,5", 0},
        {"1e-999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(read_radius(c.text), c.radius) << '"' << c.text << '"';
    EXPECT_EQ(read_radius("1e999"), HUGE_VAL);
    EXPECT_EQ(read_radius("-1e999"), -HUGE_VAL);
}

TEST(Arguments, WordsAreThoseOfTheCommandTail) {
    using Words = std::vector<std::string>;
    struct Case {
        Words args, words;
    };
    // The last row covers blanks at both ends and an empty argument together: none of them may
    // yield an empty word.
    const Case cases[] = {
        {{}, {}},
        {{"70"}, {"70"}},
        {{"70", "x"}, {"70", "x"}},
        {{"", "70"}, {"70"}},
        {{"70 x"}, {"70", "x"}},
        {{" 70\t", "", "b", "c"}, {"70", "b", "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(command_tail_words(c.args), c.words);
}

}  // namespace
}  // namespace cube13h
