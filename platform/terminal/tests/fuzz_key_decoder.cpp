// Whatever a terminal types, the decoder gives well-formed keys and clicks
// and never holds on to more than one sequence. A 0xFF byte stands for the
// escape delay running out; bytes from 0xF0 on are followed by two more
// that make a code point beyond ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    platform::KeyDecoder decoder;
    std::vector<platform::TerminalInput> out;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            decoder.time_out(out);
        } else if (data[i] >= 0xF0 && i + 2 < size) {
            decoder.feed(static_cast<char32_t>(0x80 + (data[i + 1] << 8 | data[i + 2])), out);
            i += 2;
        } else {
            decoder.feed(data[i], out);
        }
    }
    decoder.time_out(out);
    if (decoder.pending()) std::abort();
    for (const platform::TerminalInput& in : out) {
        switch (in.kind) {
            case platform::TerminalInput::Kind::kKey:
                if (in.key < 0 || in.key >= platform::kExtendedKey + 0x100) std::abort();
                break;
            case platform::TerminalInput::Kind::kClick:
                if (in.x < 1 || in.y < 1) std::abort();
                break;
            case platform::TerminalInput::Kind::kRedraw: break;
        }
    }
    return 0;
}
