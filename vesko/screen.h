// The console of the preprocessor: whole lines of text, written as UTF-8.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace vesko {

// Code page 437 text as the DOS screen shows it, in UTF-8: every byte becomes
// its glyph, control bytes included, so that a byte of a scene file can never
// move the cursor or send a command to the terminal.
std::string screen_text(std::string_view cp437);

// One screen line; text is UTF-8 already.
void write_screen_line(std::ostream& screen, std::string_view text);

}  // namespace vesko
