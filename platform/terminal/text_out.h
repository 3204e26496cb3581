// Line output of the DOS text console on the terminal, with the text
// attribute (colour byte) of the characters written: on a terminal the
// attribute becomes the terminal's colour codes, elsewhere (a file, a pipe)
// only the text is written. The terminal's own colours are back when the
// writer is done with them, also on the way out of a fatal error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// The terminal colour sequence for a text attribute: the low nibble is the
// foreground (8 to 15 the bright ones), bits 4 to 6 the background, bit 7
// blinking.
std::string attribute_sequence(uint8_t attribute);

// The sequence that gives the terminal back its own colours.
inline constexpr std::string_view kResetColours = "\x1b[0m";
// Clears from the cursor to the end of its row, in the colours in effect.
inline constexpr std::string_view kEraseLine = "\x1b[K";

class TextOut {
public:
    // Colours only when `out` is a terminal.
    explicit TextOut(std::FILE* out);
    TextOut(std::FILE* out, bool colours);
    ~TextOut();  // resets the colours if it set any
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // The attribute of the characters written from now on.
    void set_attribute(uint8_t attribute);
    // Code page 437 text, then a line end.
    void write_line(std::string_view text);
    // The terminal's own colours again; at the start of a row, that row is
    // cleared in them too.
    void reset_colours();

private:
    void write(std::string_view bytes);

    std::FILE* out_;
    bool colours_;
    bool coloured_ = false;       // a colour sequence is in effect
    bool at_line_start_ = false;  // the last thing written was a line end
};

}  // namespace platform
