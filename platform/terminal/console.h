// The DOS text console: an 80x25 screen of code page 437 characters with
// colour attributes, a text cursor and the keyboard, as a program sees them.
//
// A program talks to a Console. Two machines stand behind it: the terminal
// (open_terminal_console) and an in-memory screen with scripted keys
// (MemoryConsole) on which tests check every character and colour.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleLines = 25;
inline constexpr std::size_t kMaxLineLength = 255;

// The 16 text colours; a foreground colour plus kBlink blinks.
namespace colour {
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
inline constexpr int kBlink = 128;
}  // namespace colour

// One screen cell: the character byte and the attribute byte (bits 0-3 the
// foreground, 4-6 the background, 7 blink), as in the video memory.
struct TextCell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;

    int foreground() const { return attribute & 0x0F; }
    int background() const { return (attribute >> 4) & 0x07; }
    bool blinks() const { return (attribute & 0x80) != 0; }
};

// The second codes of the extended keys: read_key gives 0, then one of these.
namespace scan {
inline constexpr uint8_t kF1 = ';';  // F1 to F10 are ';' to 'D'
inline constexpr uint8_t kF11 = 0x85;
inline constexpr uint8_t kF12 = 0x86;
inline constexpr uint8_t kHome = 'G';
inline constexpr uint8_t kUp = 'H';
inline constexpr uint8_t kPageUp = 'I';
inline constexpr uint8_t kLeft = 'K';
inline constexpr uint8_t kRight = 'M';
inline constexpr uint8_t kEnd = 'O';
inline constexpr uint8_t kDown = 'P';
inline constexpr uint8_t kPageDown = 'Q';
inline constexpr uint8_t kInsert = 'R';
inline constexpr uint8_t kDelete = 'S';
// Not a key of the DOS keyboard: a click of the mouse (see click_x).
inline constexpr uint8_t kClick = 0xFF;
}  // namespace scan

// A key as the machine delivers it: 0 to 255 a character of the code page,
// kExtendedKey + second code for a key without a character, click_key for
// a click of the mouse's first button.
inline constexpr int kExtendedKey = 0x100;
inline constexpr int kEscapeKey = 27;
inline constexpr int kClickKey = 0x10000;
inline constexpr int click_key(int x, int y) { return kClickKey + (y << 8) + x; }

class Console {
public:
    Console();
    virtual ~Console() = default;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Moves the text cursor; positions outside the screen are ignored.
    void goto_xy(int x, int y);
    int where_x() const { return x_; }
    int where_y() const { return y_; }

    // 0 to 15, plus kBlink to blink.
    void text_color(int colour);
    // 0 to 7; higher values keep their low three bits.
    void text_background(int colour);

    // Fills the screen with blanks in the current colours; cursor to (1, 1).
    void clr_scr();

    // Writes code page 437 bytes at the cursor in the current colours. The
    // cursor advances, wraps at column 80, and line 25 scrolls the screen up.
    // Carriage return, line feed, backspace and bell act as on the DOS screen.
    void write(std::string_view text);
    // The text, then a line end.
    void write_line(std::string_view text = {});
    // The number in decimal, right-aligned in width characters (a wider
    // number takes the room it needs).
    void write_number(long value, int width = 0);

    // The text cursor's shape as scan lines of the character cell; a start
    // line with bit 5 set (32) switches it off. The normal shape is 6, 7.
    void set_cursor_shape(int start_line, int end_line);
    int cursor_start_line() const { return cursor_start_; }
    int cursor_end_line() const { return cursor_end_; }
    bool cursor_visible() const { return (cursor_start_ & 0x20) == 0; }

    // The shape a program finds at start and puts back at its end.
    static constexpr int kNormalCursorStart = 6;
    static constexpr int kNormalCursorEnd = 7;
    static constexpr int kHiddenCursor = 32;

    // Waits for one key and returns it without echo; an extended key gives 0,
    // and the next call its second code. A click gives 0 and scan::kClick,
    // and click_x and click_y the cell clicked.
    uint8_t read_key();
    int click_x() const { return click_x_; }
    int click_y() const { return click_y_; }
    // True when a key is waiting; removes nothing.
    bool key_pressed();
    // How many keys are waiting, without waiting for any.
    std::size_t keys_waiting() { return waiting(); }
    // Removes the first waiting key equal to key (in the form of next_key)
    // that stands behind the first `skip` waiting keys, without waiting;
    // true when there was one. Lets a program watch for one key, such as
    // Esc during a long search, while every other key stays to be read.
    bool take_waiting_key(int key, std::size_t skip) { return take_waiting(key, skip); }
    // Reads a line typed at the cursor, echoed, ended by Enter, at most 255
    // characters; Backspace takes the last one back. The echo stays within
    // the cursor's line up to last_column, showing the end of a longer text,
    // so that typing never scrolls the screen. Enter moves the cursor to the
    // start of the next line.
    std::string read_line(int last_column = kConsoleColumns);
    // The same, but Esc leaves it: nothing then, and the echo is blanked.
    std::optional<std::string> read_line_or_escape(int last_column = kConsoleColumns);

    // Makes everything written so far visible; key reads do it themselves.
    virtual void flush() {}

    // F, q and Esc at the message of a terminal that is too small: while
    // Esc stops something (a search that watches for it), Esc there is that
    // key; otherwise each leaves the program, after `question` (UTF-8,
    // answered "O" to leave) when one is set.
    void set_escape_stops(bool stops) { escape_stops_ = stops; }
    void set_leave_question(std::string question) { leave_question_ = std::move(question); }

    const TextCell& cell(int x, int y) const { return cells_[index(x, y)]; }
    uint8_t attribute() const { return attribute_; }
    // The characters of one line (1 to 25) as code page 437 bytes.
    std::string line_text(int y) const;

protected:
    // The machine's side: the next key in the form above, waiting for it.
    virtual int next_key() = 0;
    // Moves what has been typed into keys_, without waiting; the three
    // below call it first.
    virtual void read_typed() {}
    virtual bool has_key() {
        if (keys_.empty()) read_typed();
        return !keys_.empty();
    }
    virtual std::size_t waiting() {
        read_typed();
        return keys_.size();
    }
    virtual bool take_waiting(int key, std::size_t skip) {
        read_typed();
        return take_from(keys_, key, skip);
    }
    // Told about every cell that changed, about the cursor's shape, and
    // about the bell character written to the screen.
    virtual void cell_changed(int /*x*/, int /*y*/) {}
    virtual void cursor_shape_changed() {}
    virtual void bell() {}

    static int index(int x, int y) { return (y - 1) * kConsoleColumns + (x - 1); }
    // take_waiting on a machine's queue of keys: removes the first key
    // after the skip first ones; true when there was one.
    static bool take_from(std::deque<int>& keys, int key, std::size_t skip);
    // The keys read from the machine and not yet taken, in the form of next_key.
    std::deque<int> keys_;
    // Takes the first of keys_ into key; false when there is none.
    bool pop_key(int& key) {
        if (keys_.empty()) return false;
        key = keys_.front();
        keys_.pop_front();
        return true;
    }
    bool escape_stops() const { return escape_stops_; }
    const std::string& leave_question() const { return leave_question_; }

private:
    void put(uint8_t character);
    void new_line();
    void scroll_up();
    void set_cell(int x, int y, TextCell c);
    std::optional<std::string> read_typed_line(int last_column, bool escape_leaves);

    std::array<TextCell, kConsoleColumns * kConsoleLines> cells_{};
    int x_ = 1;
    int y_ = 1;
    uint8_t attribute_ = 0x07;
    int cursor_start_ = 6;
    int cursor_end_ = 7;
    int pending_second_code_ = -1;
    int click_x_ = 0;
    int click_y_ = 0;
    bool escape_stops_ = false;
    std::string leave_question_;
};

// The in-memory machine for tests: keys come from a script, in the bytes
// that read_key returns (an arrow is "\0H"). Reading past the end of the
// script throws, so that a test never hangs on a missing key.
class MemoryConsole : public Console {
public:
    void push_keys(std::string_view bytes);
    void push_key(int key);
    void push_click(int x, int y) { push_key(click_key(x, y)); }
    // A line typed at the keyboard: its characters, then Enter.
    void push_line(std::string_view text);
    std::size_t keys_left() const { return keys_.size(); }

    // Called each time a key is taken from the script, before it is
    // returned: lets a test look at the screen while the program waits.
    std::function<void(MemoryConsole&)> on_key_read;
    // Called each time the program looks for a waiting key without reading
    // (take_waiting_key): lets a test type while the program is busy.
    std::function<void(MemoryConsole&)> on_poll;
    // Called when the program waits for a key and the script holds none:
    // lets a test answer what the screen shows then, with keys that were
    // not waiting before (the program may drop those).
    std::function<void(MemoryConsole&)> on_wait;

protected:
    int next_key() override;
    bool take_waiting(int key, std::size_t skip) override;
};

// Opens the terminal as the console: full screen, no echo, keys one at a
// time. Returns null with a message when standard input and output are not
// a terminal. The terminal is put back when the console is destroyed, and
// also on a fatal error, Ctrl-C, SIGTERM and SIGHUP (through the restore
// hooks). A terminal that cannot place its cursor is refused. Line 25 is
// shown when the terminal has it: 80x24 is enough for a program that leaves
// line 25 alone. While the terminal is smaller it shows a message asking for
// a bigger window instead of the screen and reads no keys, except F, q and
// Esc, which end the program (status 0) after the leave question when one
// is set, and Esc while it stops something (set_escape_stops). Ctrl-L and a resize draw the whole
// screen again. With `mouse`, and a terminal that reports the mouse, a click
// of the first button arrives as a key (click_key); without it the terminal
// keeps its own use of the mouse (selecting text).
struct TerminalOptions {
    bool mouse = true;
};
std::unique_ptr<Console> open_terminal_console(std::string& error, TerminalOptions options = {});

}  // namespace platform
