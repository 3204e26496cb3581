/*
 * Keeps a grid of character and attribute cells with a cursor, and turns written bytes and key
 * codes into changes of it. Written text passes through put to set_cell, which stores a cell and
 * tells the derived machine about it. Key reads flush the screen first, then take a code from the
 * machine's next_key and hand it on as one byte or, for extended keys and clicks, as two bytes
 * over successive calls. The line reader builds on both halves, and the scripted console at the
 * end feeds keys from a queue.
 */
#include "platform/terminal/console.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

// ---------------------------------------------------------------------------
// The screen every machine shares: cells, cursor, colours and the line reader.

Console::Console() {
    for (auto& c : cells_) c = TextCell{};
}

void Console::goto_xy(int x, int y) {
    if (x < 1 || x > kConsoleColumns || y < 1 || y > kConsoleLines) return;
    x_ = x;
    y_ = y;
}

void Console::text_color(int colour) {
    // Replaces the foreground and blink bits and keeps the background: yellow plus blink (0x8E)
    // over attribute 0x17 gives 0x9E.
    attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | (colour & 0x8F));
}

void Console::text_background(int colour) {
    attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void Console::set_cell(int x, int y, TextCell c) {
    TextCell& target = cells_[index(x, y)];
    // An equal cell is not reported, so clearing or scrolling a mostly blank screen marks few
    // cells as changed.
    if (target.character == c.character && target.attribute == c.attribute) return;
    target = c;
    cell_changed(x, y);
}

void Console::clr_scr() {
    for (int y = 1; y <= kConsoleLines; ++y)
        for (int x = 1; x <= kConsoleColumns; ++x) set_cell(x, y, TextCell{' ', attribute_});
    x_ = 1;
    y_ = 1;
}

void Console::scroll_up() {
    // Runs from the top down, so each line is copied upwards before it is itself overwritten.
    for (int y = 1; y < kConsoleLines; ++y)
        for (int x = 1; x <= kConsoleColumns; ++x) set_cell(x, y, cells_[index(x, y + 1)]);
    for (int x = 1; x <= kConsoleColumns; ++x) set_cell(x, kConsoleLines, TextCell{' ', attribute_});
}

void Console::new_line() {
    if (y_ == kConsoleLines)
        scroll_up();
    else
        ++y_;
}

void Console::put(uint8_t character) {
    switch (character) {
        case '\r': x_ = 1; return;
        case '\n': new_line(); return;
        case '\b':
            if (x_ > 1) --x_;
            return;
        case '\a': bell(); return;
        default: break;
    }
    set_cell(x_, y_, TextCell{character, attribute_});
    if (++x_ > kConsoleColumns) {
        x_ = 1;
        new_line();
    }
}

void Console::write(std::string_view text) {
    for (char c : text) put(static_cast<uint8_t>(c));
}

void Console::write_line(std::string_view text) {
    write(text);
    write("\r\n");
}

void Console::write_number(long value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
    write(digits);
}

void Console::set_cursor_shape(int start_line, int end_line) {
    cursor_start_ = start_line;
    cursor_end_ = end_line;
    cursor_shape_changed();
}

uint8_t Console::read_key() {
    // The second half of an extended key or click goes out before any new key is asked for; -1
    // means none is owed.
    if (pending_second_code_ >= 0) {
        const int code = pending_second_code_;
        pending_second_code_ = -1;
        return static_cast<uint8_t>(code);
    }
    flush();
    const int key = next_key();
    if (key >= kClickKey) {
        click_x_ = key & 0xFF;
        click_y_ = (key >> 8) & 0xFF;
        pending_second_code_ = scan::kClick;
        return 0;
    }
    if (key >= kExtendedKey) {
        pending_second_code_ = (key - kExtendedKey) & 0xFF;
        return 0;
    }
    return static_cast<uint8_t>(key);
}

bool Console::key_pressed() { return pending_second_code_ >= 0 || has_key(); }

// The result always holds a value here, since nullopt is returned only when escape_leaves is true.
std::string Console::read_line(int last_column) { return *read_typed_line(last_column, false); }

std::optional<std::string> Console::read_line_or_escape(int last_column) { return read_typed_line(last_column, true); }

std::optional<std::string> Console::read_typed_line(int last_column, bool escape_leaves) {
    const int start_x = x_;
    const int line = y_;
    // One column is kept for the cursor behind the last character shown.
    const int room = std::max(1, std::min(last_column, kConsoleColumns) - start_x + 1);
    std::string text;
    int shown = 0;
    const auto echo = [&] {
        // Starting at column 75 with last_column 80, room is 6: a text of seven characters shows
        // its last five, and the cursor rests on column 80.
        const std::size_t visible = std::min<std::size_t>(text.size(), room - 1);
        const std::string_view tail = std::string_view(text).substr(text.size() - visible);
        // Covers the longer of the old and new echo, so what Backspace uncovers is blanked.
        for (int i = 0; i < std::max<int>(shown, static_cast<int>(visible)); ++i) {
            const uint8_t c = i < static_cast<int>(visible) ? static_cast<uint8_t>(tail[i]) : ' ';
            set_cell(start_x + i, line, TextCell{c, attribute_});
        }
        shown = static_cast<int>(visible);
        x_ = start_x + shown;
    };
    for (;;) {
        const uint8_t key = read_key();
        if (key == 0) {
            read_key();  // an extended key types nothing
            continue;
        }
        if (key == '\r') break;
        if (key == kEscapeKey && escape_leaves) {
            text.clear();
            echo();
            return std::nullopt;
        }
        if (key == '\b') {
            if (!text.empty()) text.pop_back();
        } else if (key >= 0x20 && text.size() < kMaxLineLength) {
            text += static_cast<char>(key);
        } else {
            continue;
        }
        echo();
    }
    x_ = 1;
    y_ = line;
    new_line();
    return text;
}

std::string Console::line_text(int y) const {
    std::string text;
    for (int x = 1; x <= kConsoleColumns; ++x) text += static_cast<char>(cells_[index(x, y)].character);
    return text;
}

// ---------------------------------------------------------------------------
// The in-memory machine.

void MemoryConsole::push_keys(std::string_view bytes) {
    for (char c : bytes) keys_.push_back(static_cast<uint8_t>(c));
}

void MemoryConsole::push_key(int key) { keys_.push_back(key); }

void MemoryConsole::push_line(std::string_view text) {
    push_keys(text);
    push_key('\r');
}

bool Console::take_from(std::deque<int>& keys, int key, std::size_t skip) {
    // A skip at or beyond the queue's size finds nothing.
    for (std::size_t i = skip; i < keys.size(); ++i)
        if (keys[i] == key) {
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

bool MemoryConsole::take_waiting(int key, std::size_t skip) {
    // Called before the search, so a key the hook pushes can be found at once.
    if (on_poll) on_poll(*this);
    return take_from(keys_, key, skip);
}

int MemoryConsole::next_key() {
    if (keys_.empty() && on_wait) on_wait(*this);
    if (keys_.empty()) throw std::runtime_error("the key script has run out");
    // The key is still queued while the hook runs, so keys_left counts it.
    if (on_key_read) on_key_read(*this);
    const int key = keys_.front();
    keys_.pop_front();
    return key;
}

}  // namespace platform
