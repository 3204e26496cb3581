// The text console on a web page: the page's terminal (Module.terminal, a
// terminal widget of 80x25 cells) takes the changed cells as ANSI text, and
// what it types (Module.input, filled by the page) goes through the same key
// decoder as a real terminal's, mouse clicks included. Waiting for a key
// gives the page its turn until one comes. Before the program waits, the
// saved games it wrote are put into the browser's storage (Module.syncSaves,
// the page's), and the wait lasts until that is done. The terminal widget
// draws no blink, so blinking cells (the game's cursor) blink here: while
// the program waits for a key, they are drawn in their background colour
// every other half period, as a VGA text screen shows them.
#include <emscripten.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/system/cp437.h"
#include "platform/terminal/key_decoder.h"

// Saves what is to be saved, then waits until something is typed or, with
// timeout_ms >= 0, that time has passed; in console_web.js.
extern "C" void terminal_wait(int timeout_ms);

namespace platform {
namespace {

// clang-format off
EM_JS(void, terminal_write, (const char* text, int length), {
    Module.terminal.write(UTF8ToString(text, length));
});

// Up to `room` code points typed so far, into `out`; their number.
EM_JS(int, terminal_take_input, (int32_t* out, int room), {
    const input = Module.input;
    let n = 0;
    while (n < room && input.length > 0) HEAP32[(out >> 2) + n++] = input.shift();
    return n;
});

// clang-format on

// How long the rest of an escape sequence may take to arrive.
constexpr int kEscapeDelayMs = 30;
// Half the period of a blinking cell (a VGA blinks at about 1.9 Hz).
constexpr double kBlinkHalfMs = 267;

// DOS colour order (blue first) to the ANSI order (red first).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class WebConsole final : public Console {
public:
    explicit WebConsole(bool mouse) : mouse_(mouse) {
        dirty_.fill(true);
        // Clicks (1000) reported in the extended form (1006).
        std::string modes = "\x1B[?7l";
        if (mouse_) modes += "\x1B[?1000h\x1B[?1006h";
        send(modes);
        cursor_shape_changed();
    }

    ~WebConsole() override {
        flush();
        send("\x1B[0m\x1B[?25h\x1B[?1006l\x1B[?1000l\x1B[?7h");
    }

    void flush() override {
        std::string out;
        int attribute = -1;
        for (int y = 1; y <= kConsoleLines; ++y) {
            int next_x = -1;  // where the terminal's cursor stands after the last cell written
            for (int x = 1; x <= kConsoleColumns; ++x) {
                if (!dirty_[index(x, y)]) continue;
                if (x != next_x) out += "\x1B[" + std::to_string(y) + ";" + std::to_string(x) + "H";
                const TextCell& c = cell(x, y);
                // A blinking cell in its dark half shows its background only.
                const int shown = c.blinks() && !blink_lit_ ? (c.attribute & 0xF0) | c.background() : c.attribute;
                if (shown != attribute) {
                    attribute = shown;
                    out += sgr(TextCell{c.character, static_cast<uint8_t>(shown)});
                }
                append_utf8(out, cp437_glyph(c.character));
                next_x = x + 1;
            }
        }
        dirty_.fill(false);
        out += "\x1B[" + std::to_string(where_y()) + ";" + std::to_string(where_x()) + "H";
        if (cursor_visible() != cursor_shown_) {
            cursor_shown_ = cursor_visible();
            out += cursor_shown_ ? "\x1B[?25h" : "\x1B[?25l";
        }
        send(out);
    }

protected:
    int next_key() override {
        for (int key = 0;;) {
            if (pop_key(key)) return key;
            flush();
            const double now = emscripten_get_now();
            int timeout_ms = -1;
            if (any_blinking()) {
                if (now >= next_blink_ms_) next_blink_ms_ = now + kBlinkHalfMs;
                timeout_ms = static_cast<int>(next_blink_ms_ - now) + 1;
            }
            if (decoder_.pending()) timeout_ms = kEscapeDelayMs;
            terminal_wait(timeout_ms);
            read_input(true);
            if (any_blinking() && emscripten_get_now() >= next_blink_ms_) blink();
        }
    }

    void read_typed() override { read_input(false); }

    void cell_changed(int x, int y) override { dirty_[index(x, y)] = true; }

    // The terminal's cursor is a block or hidden; the shape itself is not shown.
    void cursor_shape_changed() override {}

private:
    void send(const std::string& text) {
        if (!text.empty()) terminal_write(text.data(), static_cast<int>(text.size()));
    }

    static std::string sgr(const TextCell& c) {
        const int fg = c.foreground();
        std::string s = "\x1B[0;";
        s += std::to_string((fg >= 8 ? 90 : 30) + kAnsiColour[fg & 7]);
        s += ";" + std::to_string(40 + kAnsiColour[c.background()]);
        if (c.blinks()) s += ";5";
        return s + "m";
    }

    static void append_utf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // Takes what the page has typed into keys_. An escape sequence begun is
    // complete as it stands after a wait that brought nothing, or once the
    // escape delay has passed without more (a lone Esc typed while the
    // program is busy, as during a search).
    void read_input(bool waited) {
        std::array<int32_t, 64> typed{};
        bool any = false;
        const double now = emscripten_get_now();
        for (;;) {
            const int n = terminal_take_input(typed.data(), static_cast<int>(typed.size()));
            if (n == 0) break;
            any = true;
            last_input_ms_ = now;
            for (int i = 0; i < n; ++i) {
                inputs_.clear();
                decoder_.feed(static_cast<char32_t>(typed[i]), inputs_);
                for (const TerminalInput& input : inputs_) take(input);
            }
        }
        if (!any && decoder_.pending() && (waited || now - last_input_ms_ >= kEscapeDelayMs)) {
            inputs_.clear();
            decoder_.time_out(inputs_);
            for (const TerminalInput& input : inputs_) take(input);
        }
    }

    bool any_blinking() const {
        for (int y = 1; y <= kConsoleLines; ++y)
            for (int x = 1; x <= kConsoleColumns; ++x)
                if (cell(x, y).blinks()) return true;
        return false;
    }

    // The other half of the blink period: the blinking cells are drawn again.
    void blink() {
        blink_lit_ = !blink_lit_;
        next_blink_ms_ = emscripten_get_now() + kBlinkHalfMs;
        for (int y = 1; y <= kConsoleLines; ++y)
            for (int x = 1; x <= kConsoleColumns; ++x)
                if (cell(x, y).blinks()) dirty_[index(x, y)] = true;
    }

    void take(const TerminalInput& input) {
        switch (input.kind) {
            case TerminalInput::Kind::kRedraw:
                dirty_.fill(true);
                return;
            case TerminalInput::Kind::kClick:
                if (input.x <= kConsoleColumns && input.y <= kConsoleLines)
                    keys_.push_back(click_key(input.x, input.y));
                return;
            case TerminalInput::Kind::kKey:
                keys_.push_back(input.key);
                return;
        }
    }

    bool mouse_;
    bool cursor_shown_ = true;
    bool blink_lit_ = true;     // whether blinking cells show their character now
    double next_blink_ms_ = 0;  // when they change next
    double last_input_ms_ = 0;  // when the page last had input for us
    KeyDecoder decoder_;
    std::vector<TerminalInput> inputs_;
    std::array<bool, kConsoleColumns * kConsoleLines> dirty_{};
};

}  // namespace

std::unique_ptr<Console> open_terminal_console(std::string&, TerminalOptions options) {
    return std::make_unique<WebConsole>(options.mouse);
}

}  // namespace platform
