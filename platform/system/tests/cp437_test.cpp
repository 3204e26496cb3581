/*
 * Checks the code page 437 conversions: single glyphs against a table, then whole strings in both
 * directions. Bytes and UTF-8 are written out by hand, so a mistake shared by the two directions
 * cannot hide.
 */
#include "platform/system/cp437.h"

#include <gtest/gtest.h>

namespace platform {

TEST(Cp437, GlyphsOfTheScreen) {
    struct Case { uint8_t byte; char32_t glyph; };
    const Case cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x41, U'A'},      {0x7F, U'\u2302'},
        {0x82, U'\u00E9'}, {0x8A, U'\u00E8'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'},
        {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'},
    };
    for (const auto& c : cases) EXPECT_EQ(cp437_glyph(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, TextConvertsBothWaysAndKeepsControlBytes) {
    // The literal is split after \x82 because d is a hex digit and would be read into the escape.
    const std::string cp437 = "cr\x82""dit: \xC9\xCD\xBB\r\n\t";
    const std::string utf8 = "crédit: ╔═╗\r\n\t";
    EXPECT_EQ(cp437_to_utf8(cp437), utf8);
    EXPECT_EQ(utf8_to_cp437(utf8), cp437);
}

TEST(Cp437, EveryHighByteSurvivesARoundTrip) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(one)), one) << b;
    }
}

TEST(Cp437, ForeignOrBrokenInputBecomesQuestionMarks) {
    EXPECT_EQ(utf8_to_cp437("€"), "?");
    // \xC3 opens a two-byte sequence that the string's end cuts off; it gives one question mark.
    EXPECT_EQ(utf8_to_cp437("a\xC3"), "a?");
    EXPECT_EQ(utf8_to_cp437("\xFF"), "?");
}

}  // namespace platform
