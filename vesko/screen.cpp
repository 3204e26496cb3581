#include "vesko/screen.h"

#include <ostream>

#include "platform/cp437.h"

namespace vesko {

std::string screen_text(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char ch : cp437) {
        const auto byte = static_cast<uint8_t>(ch);
        if (byte >= 0x20 && byte < 0x7F) {
            out += ch;
        } else {
            out += platform::utf8_encode(platform::cp437_glyph(byte));
        }
    }
    return out;
}

void write_screen_line(std::ostream& screen, std::string_view text) {
    screen << text << '\n';
}

}  // namespace vesko
