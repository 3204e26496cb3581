/*
 * Checks how a double becomes text, once with four fixed decimals and once as the shorter value
 * text without trailing zeros or a bare point. Both forms are compared for the same table of
 * values, so a change in rounding shows in the two together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vesko/declaration.h"

namespace vesko {
namespace {

TEST(Declaration, FormatsValuesWithFourDecimals) {
    struct Case {
        double value;
        const char* fixed;
        const char* value_text;
    };
    // A tiny negative value rounds to zero but keeps its minus, while -0.0 itself loses it.
    const Case cases[] = {
        {5, "5.0000", "5"},
        {100, "100.0000", "100"},
        {7.14159265, "7.1416", "7.1416"},
        {0.5, "0.5000", "0.5"},
        {1.0 / 3.0, "0.3333", "0.3333"},
        {0.03125, "0.0313", "0.0313"},   // a half in decimal goes up
        {-0.03125, "-0.0313", "-0.0313"},
        {1.00005, "1.0001", "1.0001"},   // stored just below, reads as the half
        {-2.25, "-2.2500", "-2.25"},
        {0.00001, "0.0000", "0"},
        {-0.00001, "-0.0000", "-0"},
        {-0.0, "0.0000", "0"},
        {9.99995, "10.0000", "10"},      // carry over the point
        {99999.99996, "100000.0000", "100000"},
        {1e8, "100000000.0000", "100000000"},
        {2147483648.0, "2147483648.0000", "2147483648"},
        {1e20, "100000000000000000000.0000", "100000000000000000000"},
        {123456.78901, "123456.7890", "123456.789"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_fixed4(c.value), c.fixed) << c.value;
        EXPECT_EQ(value_text_of(c.value), c.value_text) << c.value;
    }
}

TEST(Declaration, FormatsTheLargestRealInFull) {
    // The largest double has 309 digits before the point, so neither a short buffer nor an
    // exponent form would pass.
    const std::string text = value_text_of(1.7976931348623157e308);
    EXPECT_EQ(text.size(), 309u);
    EXPECT_EQ(text.substr(0, 6), "179769");
}

}  // namespace
}  // namespace vesko
