// What a terminal types, turned into the keys of the DOS keyboard.
//
// A terminal sends a key without a character as an escape sequence: CSI
// (ESC [, parameters, one final byte), SS3 (ESC O and one letter), the
// linux console's ESC [ [ letter for F1 to F5, and the mouse's reports.
// The decoder reads every sequence of these families whole, whatever the
// terminal's description lists, so that a sequence it does not know is
// dropped instead of typing its letters. The keypad gives its digits in
// both of its modes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TerminalInput {
    enum class Kind {
        kKey,     // key: in the form Console::next_key returns
        kClick,   // a press of the mouse's first button on cell (x, y)
        kRedraw,  // Ctrl-L: draw the whole screen again
    };
    Kind kind = Kind::kKey;
    int key = 0;
    int x = 0;
    int y = 0;
};

class KeyDecoder {
public:
    // One character from the terminal (a Unicode code point); whatever it
    // completes is appended to out.
    void feed(char32_t c, std::vector<TerminalInput>& out);
    // Nothing more came within the escape delay: a lone ESC is the Esc key,
    // the start of a longer sequence is dropped.
    void time_out(std::vector<TerminalInput>& out);
    // True while a sequence has started and is not complete.
    bool pending() const { return state_ != State::kGround; }

private:
    enum class State { kGround, kEscape, kCsi, kCsiLinux, kSs3, kMouse };
    void end_sequence(std::vector<TerminalInput>& out);
    void plain(char32_t c, std::vector<TerminalInput>& out);

    State state_ = State::kGround;
    std::string sequence_;  // the bytes after ESC [ or ESC O
};

// Every input in a run of bytes, followed by a timeout: for tests and tools.
std::vector<TerminalInput> decode_keys(std::string_view bytes);

}  // namespace platform
