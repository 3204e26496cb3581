#include "platform/terminal/text_out.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

TEST(TextOut, AttributesBecomeTerminalColours) {
    struct Case {
        uint8_t attribute;
        const char* sequence;
    };
    const Case cases[] = {
        {0x70, "\x1b[0;30;47m"},    // black on light grey
        {0x07, "\x1b[0;37;40m"},    // the DOS default
        {0x1F, "\x1b[0;97;44m"},    // white on blue
        {0x4E, "\x1b[0;93;41m"},    // yellow on red
        {0x36, "\x1b[0;33;46m"},    // brown on cyan
        {0x8A, "\x1b[0;92;40;5m"},  // blinking light green
        {0xF5, "\x1b[0;35;47;5m"},  // the blink bit is not a bright background
    };
    for (const Case& c : cases) EXPECT_EQ(attribute_sequence(c.attribute), c.sequence) << int(c.attribute);
}

std::string written(bool colours, void (*body)(TextOut&)) {
    std::FILE* f = std::tmpfile();
    {
        TextOut out(f, colours);
        body(out);
    }
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

TEST(TextOut, ColoursAreResetAfterwardsAndOnlyOnATerminal) {
    auto lines = [](TextOut& out) {
        out.set_attribute(0x70);
        out.write_line("ab");
        out.write_line("\x82");  // é in code page 437
    };
    EXPECT_EQ(written(true, lines), "\x1b[0;30;47mab\n\xc3\xa9\n\x1b[0m\x1b[K");
    EXPECT_EQ(written(false, lines), "ab\n\xc3\xa9\n");
    // Nothing coloured, nothing to reset.
    EXPECT_EQ(written(true, [](TextOut& out) { out.write_line("x"); }), "x\n");
}

}  // namespace
}  // namespace platform
