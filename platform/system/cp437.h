// Code page 437: the character set of the DOS screen and of the programs' files.
//
// How the programs write their texts. Every text of a program (French
// messages, box-drawing and block glyphs) stands in the source as UTF-8, the
// way it reads: "J'ai gagné", "┼─────┼", "█". A text that goes to the DOS
// screen (a console or a screen that takes code page 437 bytes) or into a
// code page 437 file gets its bytes from utf8_to_cp437, kept in a
// function-local static const std::string when it is drawn often. A text that
// goes to a UTF-8 destination (the terminal's own messages, standard error,
// a file written in UTF-8) is the literal as written, with no conversion. No
// byte escapes (\x82, \xC3\xA9) for characters of program text; tests may
// state exact bytes with escapes where the bytes are what they check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph the text screen shows for a byte, control bytes included
// (1 is a smiling face, 0xDB the full block); byte 0 shows as a blank.
char32_t cp437_glyph(uint8_t byte);

// Text for a UTF-8 terminal: bytes 0x20 to 0xFF become their glyphs, while
// the control bytes (line ends, tabs, bell...) pass through unchanged.
std::string cp437_to_utf8(std::string_view text);

// The reverse, for texts written in the source as UTF-8 and for typed input:
// ASCII stays, a character of the code page becomes its byte, any other
// character becomes '?'.
std::string utf8_to_cp437(std::string_view text);

// One code point as UTF-8.
std::string utf8_encode(char32_t code_point);

}  // namespace platform
