/*
 * Drives a MemoryConsole through the calls a program makes and checks the cells, cursor position
 * and key results it leaves behind. Each test builds its own console, so no screen or key state
 * passes between them. Keyboard tests must queue their keys before reading, because the reads take
 * from that queue. Columns and lines count from 1, while the strings from line_text count from 0,
 * so column 10 is substr(9).
 */
#include "platform/terminal/console.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Console, WritesTextInTheCurrentColoursAtTheCursor) {
    MemoryConsole con;
    con.goto_xy(10, 22);
    con.text_background(colour::kCyan);
    con.text_color(colour::kYellow + colour::kBlink);
    con.write("20F");
    EXPECT_EQ(con.where_x(), 13);
    EXPECT_EQ(con.where_y(), 22);
    for (int x = 10; x <= 12; ++x) {
        const TextCell& c = con.cell(x, 22);
        EXPECT_EQ(c.foreground(), colour::kYellow);
        EXPECT_EQ(c.background(), colour::kCyan);
        EXPECT_TRUE(c.blinks());
    }
    EXPECT_EQ(con.line_text(22).substr(9, 3), "20F");
    // Untouched cells keep the start-up grey on black.
    EXPECT_EQ(con.cell(13, 22).attribute, 0x07);
    // A background above 7 keeps its low bits, as the attribute byte has three.
    con.text_background(9);
    // The mask drops the blink bit still set by the earlier text_color: 9 is binary 1001, and its
    // low three bits leave 1, blue.
    EXPECT_EQ(con.attribute() >> 4 & 7, colour::kBlue);
}

TEST(Console, ControlCharactersWrapAndScrollActAsOnTheDosScreen) {
    MemoryConsole con;
    con.goto_xy(79, 1);
    con.write("abc");  // wraps after column 80
    EXPECT_EQ(con.line_text(1).substr(78), "ab");
    EXPECT_EQ(con.line_text(2)[0], 'c');
    con.write("\rX\nY\bZ");  // X over the c; Z over the Y below the c
    EXPECT_EQ(con.line_text(2).substr(0, 2), "X ");
    EXPECT_EQ(con.line_text(3).substr(0, 2), " Z");

    con.goto_xy(1, 25);
    con.write("last");
    con.write_line();
    EXPECT_EQ(con.line_text(24).substr(0, 4), "last");
    EXPECT_EQ(con.line_text(25), std::string(80, ' '));
    EXPECT_EQ(con.line_text(1).substr(78), "  ");  // line 2 moved up
    EXPECT_EQ(con.line_text(1)[0], 'X');
    EXPECT_EQ(con.where_y(), 25);
}

TEST(Console, GotoOutsideTheScreenIsIgnored) {
    MemoryConsole con;
    con.goto_xy(5, 6);
    // One step beyond each edge of the 80x25 screen; a refused move must leave both coordinates
    // alone, even the one that was in range.
    for (auto [x, y] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
        con.goto_xy(x, y);
        EXPECT_EQ(con.where_x(), 5);
        EXPECT_EQ(con.where_y(), 6);
    }
}

TEST(Console, ClearFillsWithTheBackgroundAndHomesTheCursor) {
    MemoryConsole con;
    con.write("x");
    con.text_color(colour::kWhite);
    con.text_background(colour::kBlue);
    con.goto_xy(40, 12);
    con.clr_scr();
    EXPECT_EQ(con.where_x(), 1);
    EXPECT_EQ(con.where_y(), 1);
    EXPECT_EQ(con.cell(1, 1).character, ' ');
    // Blue background 1 in the high half and white 15 in the low half give 0x1F.
    EXPECT_EQ(con.cell(80, 25).attribute, 0x1F);
}

TEST(Console, NumbersAreRightAlignedInTheirField) {
    struct Case {
        long value;
        // A minimum, not a limit: 1234567 has seven digits and is written whole in a field of 6,
        // and 0 adds no padding.
        int width;
        const char* shown;
    } cases[] = {{0, 6, "     0"}, {-42, 6, "   -42"}, {1234567, 6, "1234567"}, {9, 2, " 9"}, {12, 0, "12"}};
    for (const Case& c : cases) {
        MemoryConsole con;
        con.write_number(c.value, c.width);
        EXPECT_EQ(con.line_text(1).substr(0, std::string(c.shown).size()), c.shown) << c.value;
        EXPECT_EQ(con.where_x(), 1 + static_cast<int>(std::string(c.shown).size()));
    }
}

TEST(Console, CursorShapeSwitchesTheCursorOffAndBack) {
    MemoryConsole con;
    EXPECT_TRUE(con.cursor_visible());
    con.set_cursor_shape(Console::kHiddenCursor, Console::kHiddenCursor);
    EXPECT_FALSE(con.cursor_visible());
    con.set_cursor_shape(Console::kNormalCursorStart, Console::kNormalCursorEnd);
    EXPECT_TRUE(con.cursor_visible());
    EXPECT_EQ(con.cursor_start_line(), 6);
    EXPECT_EQ(con.cursor_end_line(), 7);
}

TEST(Console, ExtendedKeysArriveAsZeroThenTheirSecondCode) {
    MemoryConsole con;
    con.push_key(kExtendedKey + scan::kUp);
    con.push_keys("a");
    EXPECT_TRUE(con.key_pressed());
    EXPECT_EQ(con.read_key(), 0);
    EXPECT_TRUE(con.key_pressed());  // the second code is still waiting
    EXPECT_EQ(con.read_key(), 'H');
    EXPECT_TRUE(con.key_pressed());
    EXPECT_TRUE(con.key_pressed());  // testing removes nothing
    EXPECT_EQ(con.read_key(), 'a');
    EXPECT_FALSE(con.key_pressed());
    // With the queue empty the read throws instead of waiting, so a test that queues too few keys
    // fails rather than hangs.
    EXPECT_THROW(con.read_key(), std::runtime_error);
}

TEST(Console, ReadLineEchoesAndEditsTheTypedText) {
    MemoryConsole con;
    con.goto_xy(10, 22);
    con.write("Nom: ");
    // An arrow types nothing; Backspace takes back the last character.
    con.push_keys("partiz\b");
    con.push_key(kExtendedKey + scan::kLeft);
    con.push_line("e1");
    std::string screen_while_typing;
    con.on_key_read = [&](MemoryConsole& c) {
        // One key left means only the Enter from push_line remains, so the whole text has been
        // echoed but the line is not yet ended.
        if (c.keys_left() == 1) screen_while_typing = c.line_text(22);
    };
    EXPECT_EQ(con.read_line(), "partie1");
    EXPECT_EQ(screen_while_typing.substr(9, 12), "Nom: partie1");
    EXPECT_EQ(con.line_text(22).substr(9, 13), "Nom: partie1 ");
    EXPECT_EQ(con.where_x(), 1);
    EXPECT_EQ(con.where_y(), 23);
}

TEST(Console, ReadLineKeepsAtMost255CharactersAndItsEchoWithinTheField) {
    MemoryConsole con;
    con.goto_xy(57, 22);
    // The closing b shows which end is cut: characters past the 255th are refused, and the earlier
    // ones are not pushed out.
    con.push_keys(std::string(300, 'a') + "b");
    con.push_line("");
    const std::string text = con.read_line(65);
    EXPECT_EQ(text, std::string(255, 'a'));
    // Columns 57 to 64 show the end of the text; nothing beyond column 65.
    EXPECT_EQ(con.line_text(22).substr(56, 8), std::string(8, 'a'));
    EXPECT_EQ(con.line_text(22).substr(64), std::string(16, ' '));
    EXPECT_EQ(con.line_text(23), std::string(80, ' '));
}

TEST(Console, ReadLineBackspaceOverALongTextShowsItsStartAgain) {
    MemoryConsole con;
    con.goto_xy(60, 1);
    // From column 60 only columns 60 to 64 can show text, so eight letters overflow the field;
    // after four backspaces "abcd" fits again and must reappear from its first letter.
    con.push_keys("abcdefgh\b\b\b\b");
    con.push_line("");
    EXPECT_EQ(con.read_line(65), "abcd");
    EXPECT_EQ(con.line_text(1).substr(59), "abcd" + std::string(17, ' '));
}

}  // namespace
}  // namespace platform
