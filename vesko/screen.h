// The console of the preprocessor: whole lines of text, written as UTF-8.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace vesko {

// How the text of a scene file is coded.
enum class FileText { cp437, utf8 };

// A file's text as the screen shows it, in UTF-8. Code page 437 text shows
// as on the DOS screen: every byte becomes its glyph, control bytes included,
// so that a byte of a scene file can never move the cursor or send a command
// to the terminal. UTF-8 text passes as it is, except control characters,
// shown as those glyphs, and bytes that are no valid UTF-8, shown as their
// code page 437 glyphs.
std::string screen_text(std::string_view text, FileText code = FileText::cp437);

// One screen line; text is UTF-8 already.
void write_screen_line(std::ostream& screen, std::string_view text);

}  // namespace vesko
