#include "platform/terminal/text_out.h"

#include <unistd.h>

#include "platform/system/cp437.h"
#include "platform/system/runtime.h"

namespace platform {
namespace {

// The VGA numbers its colours blue, green, red from bit 0; the terminal
// numbers them red, green, blue.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void reset_stdout_colours() {
    std::fwrite(kResetColours.data(), 1, kResetColours.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

std::string attribute_sequence(uint8_t attribute) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    std::string s = "\x1b[0;";
    s += std::to_string(foreground < 8 ? 30 + kAnsiColour[foreground] : 90 + kAnsiColour[foreground - 8]);
    s += ';';
    s += std::to_string(40 + kAnsiColour[background]);
    if (attribute & 0x80) s += ";5";
    s += 'm';
    return s;
}

TextOut::TextOut(std::FILE* out) : TextOut(out, isatty(fileno(out)) == 1) {}

TextOut::TextOut(std::FILE* out, bool colours) : out_(out), colours_(colours) {}

TextOut::~TextOut() { reset_colours(); }

void TextOut::set_attribute(uint8_t attribute) {
    if (!colours_) return;
    write(attribute_sequence(attribute));
    if (!coloured_ && out_ == stdout) add_restore_hook(reset_stdout_colours);
    coloured_ = true;
}

void TextOut::write_line(std::string_view text) {
    write(cp437_to_utf8(text) + "\n");
    std::fflush(out_);
    at_line_start_ = true;
}

void TextOut::reset_colours() {
    if (!coloured_) return;
    const bool at_line_start = at_line_start_;
    write(kResetColours);
    // A line end on the bottom row scrolls in a row of the current colours:
    // the row the cursor has just reached gets the terminal's own back, so
    // that whatever is written next (the shell's prompt) looks as usual.
    if (at_line_start) write(kEraseLine);
    std::fflush(out_);
    if (out_ == stdout) remove_restore_hook(reset_stdout_colours);
    coloured_ = false;
}

void TextOut::write(std::string_view bytes) {
    at_line_start_ = false;
    std::fwrite(bytes.data(), 1, bytes.size(), out_);
}

}  // namespace platform
