#include "platform/terminal/key_decoder.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/terminal/console.h"

namespace platform {
namespace {

using Kind = TerminalInput::Kind;

// "k65": a tag and a number (appended, which keeps g++ 12 from a false
// -Wrestrict warning on "k" + text).
std::string tagged(char tag, int n) {
    std::string text(1, tag);
    text += std::to_string(n);
    return text;
}

// What one run of bytes gave, as text that a failure shows readably:
// "k65" a key, "c10,5" a click, "r" a redraw.
std::string decoded(std::string_view bytes) {
    std::string text;
    for (const TerminalInput& in : decode_keys(bytes)) {
        if (!text.empty()) text += ' ';
        switch (in.kind) {
            case Kind::kKey: text += tagged('k', in.key); break;
            case Kind::kClick: text += tagged('c', in.x) + tagged(',', in.y); break;
            case Kind::kRedraw: text += "r"; break;
        }
    }
    return text;
}

std::string key(int code) { return tagged('k', code); }
std::string ext(int second_code) { return key(kExtendedKey + second_code); }

// The key each name stands for in the game's terms: the DOS second codes
// of the extended keys, the digits of the keypad.
const std::map<std::string, std::string> kMeaning = [] {
    std::map<std::string, std::string> m = {
        {"Up", ext(scan::kUp)},        {"Down", ext(scan::kDown)},   {"Left", ext(scan::kLeft)},
        {"Right", ext(scan::kRight)},  {"Home", ext(scan::kHome)},   {"End", ext(scan::kEnd)},
        {"PgUp", ext(scan::kPageUp)},  {"PgDn", ext(scan::kPageDown)}, {"Ins", ext(scan::kInsert)},
        {"Del", ext(scan::kDelete)},   {"F11", ext(scan::kF11)},     {"F12", ext(scan::kF12)},
        {"KPEnter", key('\r')},
    };
    for (int f = 1; f <= 10; ++f) m[tagged('F', f)] = ext(scan::kF1 + f - 1);
    for (int d = 0; d <= 9; ++d) m[std::string("K").append(tagged('P', d))] = key('0' + d);
    return m;
}();

struct Sequence {
    const char* name;
    std::string bytes;
};

// The keypad's digits in numeric mode (the digit itself) and in
// application mode (ESC O p to ESC O y), and its Enter.
std::vector<Sequence> keypad() {
    std::vector<Sequence> s;
    for (int d = 0; d <= 9; ++d) {
        const char* name = kMeaning.find(std::string("K").append(tagged('P', d)))->first.c_str();
        s.push_back({name, std::string(1, char('0' + d))});
        s.push_back({name, std::string("\x1BO").append(1, char('p' + d))});
    }
    s.push_back({"KPEnter", "\x1BOM"});
    s.push_back({"KPEnter", "\r"});
    return s;
}

std::vector<Sequence> with(std::vector<Sequence> a, const std::vector<Sequence>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The function keys from F5 on as xterm, tmux and the linux console send them.
const std::vector<Sequence> kF5ToF12 = {{"F5", "\x1B[15~"}, {"F6", "\x1B[17~"}, {"F7", "\x1B[18~"},
                                        {"F8", "\x1B[19~"}, {"F9", "\x1B[20~"}, {"F10", "\x1B[21~"},
                                        {"F11", "\x1B[23~"}, {"F12", "\x1B[24~"}};
const std::vector<Sequence> kF6ToF12(kF5ToF12.begin() + 1, kF5ToF12.end());
const std::vector<Sequence> kPf1ToPf4 = {{"F1", "\x1BOP"}, {"F2", "\x1BOQ"}, {"F3", "\x1BOR"}, {"F4", "\x1BOS"}};
const std::vector<Sequence> kArrowsBothModes = {
    {"Up", "\x1B[A"}, {"Down", "\x1B[B"}, {"Right", "\x1B[C"}, {"Left", "\x1B[D"},
    {"Up", "\x1BOA"}, {"Down", "\x1BOB"}, {"Right", "\x1BOC"}, {"Left", "\x1BOD"}};
const std::vector<Sequence> kEditingTilde = {{"Home", "\x1B[1~"}, {"Ins", "\x1B[2~"},  {"Del", "\x1B[3~"},
                                             {"End", "\x1B[4~"},  {"PgUp", "\x1B[5~"}, {"PgDn", "\x1B[6~"}};

// What a terminal of each type sends for every key: xterm's own, tmux's,
// the linux console's and a vt100's (whose keypad the terminal description
// names as function keys: ESC O w, its "F9", is keypad 7). A vt100 has no
// editing keys or F5 to F12; the terminal programs that stand in for it
// send theirs as xterm does.
const std::vector<Sequence> kXterm = with(
    with(with(kArrowsBothModes, kPf1ToPf4), kF5ToF12),
    with(keypad(), {{"Home", "\x1B[H"}, {"Home", "\x1BOH"}, {"End", "\x1B[F"}, {"End", "\x1BOF"}, {"Ins", "\x1B[2~"},
                    {"Del", "\x1B[3~"}, {"PgUp", "\x1B[5~"}, {"PgDn", "\x1B[6~"}, {"KP5", "\x1BOE"},
                    {"KP5", "\x1B[E"}}));
const std::vector<Sequence> kTmux = with(with(with(kArrowsBothModes, kPf1ToPf4), kF5ToF12), with(keypad(), kEditingTilde));
const std::vector<Sequence> kLinux =
    with(with({{"Up", "\x1B[A"}, {"Down", "\x1B[B"}, {"Right", "\x1B[C"}, {"Left", "\x1B[D"}, {"F1", "\x1B[[A"},
               {"F2", "\x1B[[B"}, {"F3", "\x1B[[C"}, {"F4", "\x1B[[D"}, {"F5", "\x1B[[E"}, {"KP5", "\x1B[G"}},
              kF6ToF12),
         with(keypad(), kEditingTilde));
const std::vector<Sequence> kVt100 = with(with(with(kArrowsBothModes, kPf1ToPf4), kF5ToF12),
                                          with(with(keypad(), kEditingTilde), {{"KP7", "\x1BOw"}, {"KP1", "\x1BOq"}}));

TEST(KeyDecoder, EveryKeyOfEachTerminalType) {
    const std::pair<const char*, const std::vector<Sequence>*> terminals[] = {
        {"xterm", &kXterm}, {"xterm-256color", &kXterm}, {"tmux-256color", &kTmux}, {"linux", &kLinux},
        {"vt100", &kVt100}};
    for (auto [term, sequences] : terminals) {
        for (const Sequence& s : *sequences) {
            EXPECT_EQ(decoded(s.bytes), kMeaning.at(s.name)) << term << " " << s.name;
            // The same key typed twice in a row, and after a letter.
            EXPECT_EQ(decoded(s.bytes + s.bytes), kMeaning.at(s.name) + " " + kMeaning.at(s.name)) << term << " " << s.name;
            EXPECT_EQ(decoded("a" + s.bytes), key('a') + " " + kMeaning.at(s.name)) << term << " " << s.name;
        }
    }
}

TEST(KeyDecoder, SequencesOfBothFamilies) {
    const struct {
        std::string bytes;
        std::string gives;
    } cases[] = {
        // The three forms of End.
        {"\x1B[F", ext(scan::kEnd)},
        {"\x1BOF", ext(scan::kEnd)},
        {"\x1B[4~", ext(scan::kEnd)},
        // Other Home and End forms, and keys held with Shift, Alt or Ctrl.
        {"\x1B[7~", ext(scan::kHome)},
        {"\x1B[8~", ext(scan::kEnd)},
        {"\x1B[1;5A", ext(scan::kUp)},
        {"\x1B[1;2F", ext(scan::kEnd)},
        {"\x1B[3;5~", ext(scan::kDelete)},
        {"\x1B[1;2P", ext(scan::kF1)},
        {"\x1BO5P", ext(scan::kF1)},
        {"\x1B[Z", ext(0x0F)},
        // Unknown sequences are read whole and give nothing, not even the
        // keys after them.
        {"\x1B[99~", ""},
        {"\x1B[1;9Z", ""},
        {"\x1BOz", ""},
        {"\x1B[99~x", key('x')},
        {"\x1B[1;9Zq", key('q')},
        {"\x1BOzF", key('F')},
        {"\x1B[?1;2c", ""},      // a terminal's answer to a device query
        {"\x1B[>0;95;0c", ""},
        {"\x1B[1;2;3A", ""},
        {"\x1B[2A", ""},
        {"\x1B[5;99~", ""},
        {"\x1B[123456789~", ""},
        {"\x1B[" + std::string(100, '1') + "~x", key('x')},
        {"\x1B[[Z", ""},
        // Esc alone, Esc before a key, two Escs; a sequence cut short by
        // the escape delay gives nothing.
        {"\x1B", key(27)},
        {"\x1Bx", key(27) + " " + key('x')},
        {"\x1B\x1B", key(27) + " " + key(27)},
        {"\x1B\x1B[A", key(27) + " " + ext(scan::kUp)},
        {"\x1B[", ""},
        {"\x1B[1;", ""},
        {"\x1BO", ""},
        // A control character inside a sequence ends it and counts itself.
        {"\x1B[1\r", key('\r')},
        // Plain characters: line ends are Enter, DEL is Backspace, Ctrl-L
        // asks for a redraw; code page 437 letters arrive as their byte.
        {"\n", key('\r')},
        {"\x7F", key('\b')},
        {"\x0C", "r"},
        {"?", key('?')},
        // The mouse: the first button pressed, in the short and the long
        // form; releases, other buttons, motion and the wheel give nothing.
        {"\x1B[M !!", "c1,1"},
        {"\x1B[M *%", "c10,5"},
        {"\x1B[M#*%", ""},
        {"\x1B[M\"*%", ""},
        {"\x1B[M`*%", ""},
        {"\x1B[<0;10;5M", "c10,5"},
        {"\x1B[<4;10;5M", "c10,5"},
        {"\x1B[<0;10;5m", ""},
        {"\x1B[<2;10;5M", ""},
        {"\x1B[<32;10;5M", ""},
        {"\x1B[<64;10;5M", ""},
        {"\x1B[<0;10M", ""},
        {"\x1B[<0;10;5M\x1B[<0;10;5m", "c10,5"},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.bytes), c.gives) << "bytes: " << c.bytes.substr(1);
}

TEST(KeyDecoder, TypedLettersOfTheCodePage) {
    KeyDecoder decoder;
    std::vector<TerminalInput> out;
    decoder.feed(U'\u00E9', out);  // é
    decoder.feed(U'\u4E2D', out);  // not in the code page: '?'
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].key, 0x82);
    EXPECT_EQ(out[1].key, '?');
    EXPECT_FALSE(decoder.pending());
    decoder.feed(27, out);
    EXPECT_TRUE(decoder.pending());
}

}  // namespace
}  // namespace platform
