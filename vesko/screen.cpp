#include "vesko/screen.h"

#include <ostream>

#include "platform/system/cp437.h"

namespace vesko {

namespace {

// The length of the well-formed UTF-8 sequence at text[i] (no overlong form,
// no surrogate, nothing above U+10FFFF), or 0. The C1 control characters
// U+0080 to U+009F count as malformed: a terminal may obey them.
size_t utf8_length(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return i + k < text.size() ? static_cast<uint8_t>(text[i + k]) : 0; };
    const auto in = [](uint8_t b, uint8_t low, uint8_t high) { return b >= low && b <= high; };
    const uint8_t lead = byte(0);
    const uint8_t next = byte(1);
    if (in(lead, 0xC2, 0xDF)) return in(next, lead == 0xC2 ? 0xA0 : 0x80, 0xBF) ? 2 : 0;
    if (in(lead, 0xE0, 0xEF)) {
        const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
        const uint8_t high = lead == 0xED ? 0x9F : 0xBF;
        return in(next, low, high) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(lead, 0xF0, 0xF4)) {
        const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
        const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
        return in(next, low, high) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

}  // namespace

std::string screen_text(std::string_view text, FileText code) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<uint8_t>(text[i]);
        const size_t length = code == FileText::utf8 && byte >= 0x80 ? utf8_length(text, i) : 0;
        if (length > 0) {
            out += text.substr(i, length);
            i += length;
            continue;
        }
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[i];
        } else {
            out += platform::utf8_encode(platform::cp437_glyph(byte));
        }
        ++i;
    }
    return out;
}

void write_screen_line(std::ostream& screen, std::string_view text) {
    screen << text << '\n';
}

}  // namespace vesko
