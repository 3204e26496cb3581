/*
 * Checks how the first command line argument becomes the radius, through a table of argument lists
 * and one direct call for a number beyond the range of a double.
 */
#include "cubex/radius.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cubex {
namespace {

TEST(Radius, ReadsTheFirstArgumentAsARealOrZero) {
    struct Case {
        std::vector<std::string> args;
        double expected;
    };
    // A 0 here mostly means refused text: 1. lacks a digit after the dot, and 0x10 stops at the x.
    const Case cases[] = {
        {{}, 58},          {{""}, 58},           {{"100"}, 100},        {{"10", "abc"}, 10},
        {{"  42"}, 42},    {{"-3.5"}, -3.5},     {{"+7"}, 7},           {{"1.5E2"}, 150},
        {{"25e-1"}, 2.5},  {{"abc"}, 0},         {{"12x"}, 0},          {{"42 "}, 0},
        {{"."}, 0},        {{".5"}, 0},          {{"1."}, 0},           {{"1e"}, 0},
        {{"-"}, 0},        {{"0x10"}, 0},        {{"1,5"}, 0},          {{"abc", "10"}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(radius_from_arguments(c.args), c.expected) << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

TEST(Radius, NumberTooLargeComesOutInfinite) {
    double value = 0;
    // Overflow still counts as a successful read, so callers must accept infinity.
    ASSERT_TRUE(read_real("1e999", value));
    EXPECT_TRUE(std::isinf(value));
}

}  // namespace
}  // namespace cubex
