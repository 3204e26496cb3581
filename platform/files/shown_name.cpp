/*
 * Decodes a name's UTF-8 by hand in one left-to-right pass. Each step either copies a whole
 * character or writes bytes as \xNN, then moves on by the bytes it used, so malformed input cannot
 * stall the loop.
 */
#include "platform/files/shown_name.h"

#include <cstdint>

namespace platform {

std::string shown_name(std::string_view name) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    auto escape = [&](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    };
    std::size_t i = 0;
    while (i < name.size()) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) {
                escape(byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        std::size_t length = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                             : byte >= 0xF0 && byte <= 0xF4                                     ? 4
                                                                                                 : 0;
        uint32_t code = length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        for (std::size_t k = 1; k < length; ++k) {
            // Past the end of the name next is 0, which fails the continuation test, so a sequence
            // cut short is refused without reading beyond the view.
            const auto next = i + k < name.size() ? static_cast<unsigned char>(name[i + k]) : 0;
            if ((next & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // E0 80 AF would decode to 0x2F, an overlong slash; two-byte forms need no such test since
        // C0 and C1 start no sequence.
        const bool shortest = length != 3 || code >= 0x800;
        const bool scalar = (code < 0xD800 || code > 0xDFFF) && code <= 0x10FFFF && (length != 4 || code >= 0x10000);
        if (length == 0 || !shortest || !scalar) {
            // Only the first byte is given up: E2 41 becomes \xe2 followed by A.
            escape(byte);
            ++i;
            continue;
        }
        // The C1 controls are control characters too.
        for (std::size_t k = 0; k < length; ++k) {
            // U+009B, stored as C2 9B, comes out as \xc2\x9b.
            if (code >= 0x80 && code < 0xA0) {
                escape(static_cast<unsigned char>(name[i + k]));
            } else {
                out += name[i + k];
            }
        }
        i += length;
    }
    return out;
}

}  // namespace platform
