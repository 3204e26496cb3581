#include "platform/terminal/key_decoder.h"

#include "platform/terminal/console.h"
#include "platform/system/cp437.h"

namespace platform {

namespace {

constexpr char32_t kEscape = 27;
// Longer parameter runs than any key or mouse report needs are read to
// their end but decode to nothing.
constexpr std::size_t kLongestSequence = 32;

bool is_parameter(char32_t c) { return c >= 0x20 && c <= 0x3F; }
bool is_final(char32_t c) { return c >= 0x40 && c <= 0x7E; }

TerminalInput key(int code) { return {TerminalInput::Kind::kKey, code, 0, 0}; }
TerminalInput extended(uint8_t second_code) { return key(kExtendedKey + second_code); }

// The keys named by a final letter, after ESC [ or ESC O; -1 for none.
int letter_key(char final) {
    switch (final) {
        case 'A': return kExtendedKey + scan::kUp;
        case 'B': return kExtendedKey + scan::kDown;
        case 'C': return kExtendedKey + scan::kRight;
        case 'D': return kExtendedKey + scan::kLeft;
        case 'H': return kExtendedKey + scan::kHome;
        case 'F': return kExtendedKey + scan::kEnd;
        case 'E': return '5';  // the keypad's centre without Num Lock
        case 'P': return kExtendedKey + scan::kF1;
        case 'Q': return kExtendedKey + scan::kF1 + 1;
        case 'R': return kExtendedKey + scan::kF1 + 2;
        case 'S': return kExtendedKey + scan::kF1 + 3;
        default: return -1;
    }
}

// The keypad in application mode: ESC O and a lower-case letter.
int keypad_key(char final) {
    if (final >= 'p' && final <= 'y') return '0' + (final - 'p');
    switch (final) {
        case 'M': return '\r';
        case 'j': return '*';
        case 'k': return '+';
        case 'l': return ',';
        case 'm': return '-';
        case 'n': return '.';
        case 'o': return '/';
        case 'X': return '=';
        default: return -1;
    }
}

// ESC [ n ~: the editing keys and the function keys from F5 on.
int tilde_key(int n) {
    switch (n) {
        case 1: case 7: return kExtendedKey + scan::kHome;
        case 2: return kExtendedKey + scan::kInsert;
        case 3: return kExtendedKey + scan::kDelete;
        case 4: case 8: return kExtendedKey + scan::kEnd;
        case 5: return kExtendedKey + scan::kPageUp;
        case 6: return kExtendedKey + scan::kPageDown;
        case 11: case 12: case 13: case 14: case 15: return kExtendedKey + scan::kF1 + (n - 11);
        case 17: case 18: case 19: case 20: case 21: return kExtendedKey + scan::kF1 + 5 + (n - 17);
        case 23: return kExtendedKey + scan::kF11;
        case 24: return kExtendedKey + scan::kF12;
        default: return -1;
    }
}

// Parameters "a;b;...": decimal numbers, an empty one -1. False when the
// text holds anything else or a number is absurdly long.
bool split_numbers(std::string_view text, std::vector<int>& numbers) {
    numbers.assign(1, -1);
    for (char c : text) {
        if (c == ';') {
            numbers.push_back(-1);
        } else if (c >= '0' && c <= '9') {
            int& n = numbers.back();
            n = (n < 0 ? 0 : n) * 10 + (c - '0');
            if (n > 9999) return false;
        } else {
            return false;
        }
    }
    return true;
}

// A modifier parameter (Shift, Alt, Ctrl and their sums) leaves the key as
// it is; none other is known.
bool plain_modifier(int m) { return m == -1 || (m >= 1 && m <= 8); }

}  // namespace

void KeyDecoder::plain(char32_t c, std::vector<TerminalInput>& out) {
    if (c == '\n' || c == '\r') {
        out.push_back(key('\r'));
    } else if (c == 0x7F || c == '\b') {
        out.push_back(key('\b'));
    } else if (c == 0x0C) {
        out.push_back({TerminalInput::Kind::kRedraw, 0, 0, 0});
    } else if (c < 0x80) {
        out.push_back(key(static_cast<int>(c)));
    } else {
        const std::string byte = utf8_to_cp437(utf8_encode(c));
        if (!byte.empty()) out.push_back(key(static_cast<uint8_t>(byte[0])));
    }
}

void KeyDecoder::feed(char32_t c, std::vector<TerminalInput>& out) {
    switch (state_) {
        case State::kGround:
            if (c == kEscape)
                state_ = State::kEscape;
            else
                plain(c, out);
            return;
        case State::kEscape:
            sequence_.clear();
            if (c == '[') {
                state_ = State::kCsi;
            } else if (c == 'O') {
                state_ = State::kSs3;
            } else {
                // Esc, then whatever followed it as a key of its own.
                out.push_back(key(27));
                state_ = State::kGround;
                feed(c, out);
            }
            return;
        case State::kCsi:
            if (sequence_.empty() && c == '[') {
                state_ = State::kCsiLinux;
                return;
            }
            if (sequence_.empty() && c == 'M') {
                state_ = State::kMouse;
                return;
            }
            [[fallthrough]];
        case State::kSs3:
            if (is_parameter(c)) {
                if (sequence_.size() <= kLongestSequence) sequence_ += static_cast<char>(c);
                return;
            }
            if (is_final(c)) {
                sequence_ += static_cast<char>(c);
                end_sequence(out);
                return;
            }
            // Not part of a sequence: the sequence so far is dropped and
            // the character counts on its own.
            state_ = State::kGround;
            feed(c, out);
            return;
        case State::kCsiLinux:
            state_ = State::kGround;
            if (c >= 'A' && c <= 'E')
                out.push_back(extended(static_cast<uint8_t>(scan::kF1 + (c - 'A'))));
            else if (!is_final(c))
                feed(c, out);
            return;
        case State::kMouse:
            // The button and the cell, each as one character offset by 32.
            sequence_ += static_cast<char>(c & 0xFF);
            if (sequence_.size() < 3) return;
            state_ = State::kGround;
            {
                const int button = static_cast<uint8_t>(sequence_[0]) - 32;
                const int x = static_cast<uint8_t>(sequence_[1]) - 32;
                const int y = static_cast<uint8_t>(sequence_[2]) - 32;
                // The first button pressed: no release (3), motion (32) or wheel (64).
                if ((button & 0x63) == 0 && x >= 1 && y >= 1) out.push_back({TerminalInput::Kind::kClick, 0, x, y});
            }
            return;
    }
}

void KeyDecoder::end_sequence(std::vector<TerminalInput>& out) {
    const bool csi = state_ == State::kCsi;
    state_ = State::kGround;
    if (sequence_.size() > kLongestSequence) return;
    const char final = sequence_.back();
    std::string_view parameters(sequence_.data(), sequence_.size() - 1);
    std::vector<int> numbers;

    if (csi && !parameters.empty() && parameters[0] == '<') {
        // The mouse in its extended form: ESC [ < button ; x ; y, M for a
        // press and m for a release.
        if (final != 'M' || !split_numbers(parameters.substr(1), numbers) || numbers.size() != 3) return;
        // Shift, Alt and Ctrl (4, 8, 16) held with the first button still count.
        if (numbers[0] >= 0 && (numbers[0] & ~0x1C) == 0 && numbers[1] >= 1 && numbers[2] >= 1)
            out.push_back({TerminalInput::Kind::kClick, 0, numbers[1], numbers[2]});
        return;
    }
    if (!split_numbers(parameters, numbers) || numbers.size() > 2) return;
    const int modifier = numbers.size() == 2 ? numbers[1] : -1;
    if (!plain_modifier(modifier)) return;

    int code = -1;
    if (!csi) {
        // ESC O, with at most a modifier before the letter.
        if (numbers.size() != 1 || !plain_modifier(numbers[0])) return;
        code = keypad_key(final);
        if (code < 0) code = letter_key(final);
    } else if (final == '~') {
        code = tilde_key(numbers[0]);
    } else if (numbers[0] == -1 || (numbers[0] == 1 && numbers.size() == 2)) {
        if (final == 'Z') {
            if (numbers.size() == 1) code = kExtendedKey + 0x0F;  // Shift-Tab
        } else if (final == 'G') {
            code = '5';  // the linux console's keypad centre
        } else {
            code = letter_key(final);
        }
    }
    if (code >= 0) out.push_back(key(code));
}

void KeyDecoder::time_out(std::vector<TerminalInput>& out) {
    if (state_ == State::kEscape) out.push_back(key(27));
    state_ = State::kGround;
    sequence_.clear();
}

std::vector<TerminalInput> decode_keys(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<TerminalInput> out;
    for (char c : bytes) decoder.feed(static_cast<uint8_t>(c), out);
    decoder.time_out(out);
    return out;
}

}  // namespace platform
