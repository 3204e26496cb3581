/*
 * Holds the C library's conversions in c_library to the same results as the functions that
 * programs call. Both are given the same doubles or texts and compared with each other, not with
 * expected strings. A wrong answer that both give would therefore pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/system/float_chars.h"

namespace platform {
namespace {

// The web build writes vesko's values through the C library: its text must
// be the C++ library's, byte for byte, or the page's files would differ.
TEST(FloatChars, TheCLibraryWritesWhatToCharsWrites) {
    // Chosen near the edges: 5e-324 is the smallest subnormal, and 9007199254740993.0 (2^53 + 1)
    // has no double of its own and becomes 9007199254740992.
    std::vector<double> values = {0.0, 1.0, 0.5, 0.03125, 0.1, 0.3, 2.0 / 3.0, 7.1416, 7.14159265358979,
                                  1e-7, 1.5e-300, 5e-324, 123456.789, 1e15, 1e16, 1e22, 1e23, 9007199254740993.0,
                                  123456789012345678.0, std::numeric_limits<double>::max(), 4.35, 0.155, 1.0005,
                                  1e-5, 1e-4, 0.001, 1e20, 1e21, 123e18, 1.5e-5, 100, 1e6};
    // A fixed seed, so a failure comes back on the next run.
    std::mt19937_64 random(7);
    for (int i = 0; i < 5000; ++i) {
        uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        // Random bits can spell an infinity or a NaN, which the functions do not take. The sign is
        // dropped because the loop below tries both.
        if (std::isfinite(x)) values.push_back(std::fabs(x));
        values.push_back(std::ldexp(static_cast<double>(random() % 100000000), -static_cast<int>(random() % 40)));
    }
    for (double x : values) {
        ASSERT_EQ(c_library::shortest_fixed(x), shortest_fixed(x)) << x;
        ASSERT_EQ(c_library::shortest_fixed(-x), shortest_fixed(-x)) << -x;
        ASSERT_EQ(c_library::shortest_number(x), shortest_number(x)) << x;
        ASSERT_EQ(c_library::shortest_number(-x), shortest_number(-x)) << -x;
    }
}

TEST(FloatChars, TheCLibraryReadsWhatFromCharsReads) {
    // Includes texts that only one reader takes: "1e5" is no fixed decimal but a valid number,
    // while "1e400" is refused by both.
    const char* texts[] = {"0", "12.0", "12.", ".5", "0.1", "3.14159265358979323846", "123456789012345678901234567890",
                           "0.000000000000000000001", "2.2250738585072011e-308x", "", ".", "1.2.3", "-1", "1e5",
                           "2.5E+4", "10e15", "1e-3", ".5e1", "1e", "1e+", "e5", "1e5.5", "1e400", "1e-400",
                           "4.9e-324", "1.7976931348623157e308"};
    for (const char* text : texts) {
        double a = -1, b = -1;
        const bool ok_a = c_library::read_fixed(text, a);
        const bool ok_b = read_fixed(text, b);
        EXPECT_EQ(ok_a, ok_b) << text;
        // Values are compared only after both succeed; what a refused text leaves in them is not
        // checked.
        if (ok_a && ok_b) {
            EXPECT_EQ(a, b) << text;
        }
        double c = -1, d = -1;
        const bool ok_c = c_library::read_number(text, c);
        const bool ok_d = read_number(text, d);
        EXPECT_EQ(ok_c, ok_d) << text;
        if (ok_c && ok_d) {
            EXPECT_EQ(c, d) << text;
        }
    }
}

}  // namespace
}  // namespace platform
