// The text console on a real terminal, through ncursesw. The screen's cells
// live in Console; this file only copies changed cells to the terminal and
// turns the terminal's keys into the codes of the DOS keyboard.
#include <clocale>
#include <csignal>
#include <cstring>
#include <deque>
#include <langinfo.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/runtime.h"

namespace platform {
namespace {

// The signal handlers and the restore hook take plain functions, so the one
// open terminal is known here.
SCREEN* g_screen = nullptr;
bool g_curses_active = false;

void restore_terminal() {
    if (!g_curses_active) return;
    g_curses_active = false;
    curs_set(1);
    endwin();
}

constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
struct sigaction g_previous[sizeof kCaughtSignals / sizeof kCaughtSignals[0]];

// Puts the terminal back, then lets the signal end the process as it would
// have without us.
void on_fatal_signal(int sig) {
    restore_all();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void catch_signals() {
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kCaughtSignals); ++i) sigaction(kCaughtSignals[i], &action, &g_previous[i]);
}

void release_signals() {
    for (std::size_t i = 0; i < std::size(kCaughtSignals); ++i) sigaction(kCaughtSignals[i], &g_previous[i], nullptr);
}

// DOS colour order (blue first) to the terminal's (red first).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The DOS second code of a terminal key that has no character, or -1.
int second_code(int key) {
    switch (key) {
        case KEY_UP: return scan::kUp;
        case KEY_DOWN: return scan::kDown;
        case KEY_LEFT: return scan::kLeft;
        case KEY_RIGHT: return scan::kRight;
        case KEY_HOME: return scan::kHome;
        case KEY_END: return scan::kEnd;
        case KEY_PPAGE: return scan::kPageUp;
        case KEY_NPAGE: return scan::kPageDown;
        case KEY_IC: return scan::kInsert;
        case KEY_DC: return scan::kDelete;
        case KEY_BTAB: return 0x0F;
        case KEY_F(11): return scan::kF11;
        case KEY_F(12): return scan::kF12;
        default: break;
    }
    if (key >= KEY_F(1) && key <= KEY_F(10)) return scan::kF1 + (key - KEY_F(1));
    return -1;
}

// A key without a character in the form Console reads, or -1 to ignore it.
// The keypad's corner and centre keys give their digits, as with Num Lock on.
int translate_function_key(int key) {
    switch (key) {
        case KEY_ENTER: return '\r';
        case KEY_BACKSPACE: return '\b';
        case KEY_A1: return '7';
        case KEY_A3: return '9';
        case KEY_B2: return '5';
        case KEY_C1: return '1';
        case KEY_C3: return '3';
        default: break;
    }
    const int code = second_code(key);
    return code < 0 ? -1 : kExtendedKey + code;
}

int translate_character(wint_t ch) {
    if (ch == '\n' || ch == '\r') return '\r';
    if (ch == 0x7F) return '\b';
    if (ch < 0x80) return static_cast<int>(ch);
    const std::string byte = utf8_to_cp437(utf8_encode(static_cast<char32_t>(ch)));
    return byte.empty() ? -1 : static_cast<uint8_t>(byte[0]);
}

class TerminalConsole final : public Console {
public:
    TerminalConsole() {
        colours_ = has_colors() && start_color() == OK;
        if (colours_) {
            // Pair 0 is black on black like every other pair number fg*8+bg.
            assume_default_colors(COLOR_BLACK, COLOR_BLACK);
            bright_colours_ = COLORS >= 16 && COLOR_PAIRS >= 128;
            const int foregrounds = bright_colours_ ? 16 : 8;
            for (int fg = 0; fg < foregrounds; ++fg)
                for (int bg = 0; bg < 8; ++bg) {
                    if (fg == 0 && bg == 0) continue;
                    const short curses_fg = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
                    init_pair(static_cast<short>(fg * 8 + bg), curses_fg, kCursesColour[bg]);
                }
        }
        dirty_.fill(true);
        cursor_shape_changed();
    }

    ~TerminalConsole() override {
        remove_restore_hook(restore_terminal);
        release_signals();
        restore_terminal();
        delscreen(g_screen);
        g_screen = nullptr;
    }

    void flush() override {
        if (too_small()) {
            show_size_message();
            return;
        }
        if (size_message_shown_) {
            size_message_shown_ = false;
            clearok(stdscr, TRUE);
            dirty_.fill(true);
        }
        for (int y = 1; y <= kConsoleLines; ++y)
            for (int x = 1; x <= kConsoleColumns; ++x)
                if (dirty_[index(x, y)]) draw_cell(x, y);
        dirty_.fill(false);
        move(where_y() - 1, where_x() - 1);
        refresh();
    }

protected:
    int next_key() override {
        for (;;) {
            if (!keys_.empty()) {
                const int key = keys_.front();
                keys_.pop_front();
                return key;
            }
            flush();
            read_terminal(true);
        }
    }

    bool has_key() override {
        if (keys_.empty()) read_terminal(false);
        return !keys_.empty();
    }

    void cell_changed(int x, int y) override { dirty_[index(x, y)] = true; }

    void cursor_shape_changed() override {
        // The terminal knows only off, normal and a block; a shape that
        // starts above the normal underline is a block.
        if (!cursor_visible())
            curs_set(0);
        else
            curs_set(cursor_start_line() < kNormalCursorStart ? 2 : 1);
    }

    void bell() override { beep(); }

private:
    bool too_small() const { return LINES < kConsoleLines || COLS < kConsoleColumns; }

    void show_size_message() {
        if (size_message_shown_ && shown_lines_ == LINES && shown_cols_ == COLS) return;
        size_message_shown_ = true;
        shown_lines_ = LINES;
        shown_cols_ = COLS;
        const std::string text = "Fen\xC3\xAAtre trop petite : il faut 80 x 25, elle fait " +
                                 std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
        attrset(colours_ ? COLOR_PAIR(7 * 8) : A_NORMAL);
        erase();
        mvaddstr(0, 0, text.c_str());
        refresh();
    }

    void draw_cell(int x, int y) {
        const TextCell& c = cell(x, y);
        const wchar_t glyph[2] = {static_cast<wchar_t>(cp437_glyph(c.character)), 0};
        attr_t attrs = A_NORMAL;
        short pair = 0;
        int fg = c.foreground();
        if (c.blinks()) attrs |= A_BLINK;
        if (colours_) {
            if (!bright_colours_ && fg >= 8) {
                attrs |= A_BOLD;
                fg -= 8;
            }
            pair = static_cast<short>(fg * 8 + c.background());
        } else {
            if (fg >= 8) attrs |= A_BOLD;
            if (c.background() != 0) attrs |= A_REVERSE;
        }
        cchar_t cc;
        setcchar(&cc, glyph, attrs, pair, nullptr);
        mvadd_wch(y - 1, x - 1, &cc);
    }

    // Takes what the terminal has typed into keys_, waiting for it when asked.
    void read_terminal(bool wait) {
        timeout(wait ? -1 : 0);
        wint_t ch = 0;
        const int kind = wget_wch(stdscr, &ch);
        if (kind == ERR) return;
        if (kind == KEY_CODE_YES && ch == KEY_RESIZE) return;  // the next flush redraws or warns
        if (too_small()) return;  // keys typed at a hidden screen are dropped
        if (kind == OK && ch == 27) {
            read_escape();
            return;
        }
        push_read(kind, ch);
    }

    // The keypad in application mode sends ESC O and a letter that the
    // terminal description may not list; those keys give their digit.
    void read_escape() {
        timeout(30);
        wint_t next = 0;
        const int kind = wget_wch(stdscr, &next);
        if (kind != OK || next != 'O') {
            keys_.push_back(27);
            if (kind != ERR) push_read(kind, next);
            return;
        }
        wint_t last = 0;
        const int last_kind = wget_wch(stdscr, &last);
        if (last_kind != OK) {
            keys_.push_back(27);
            keys_.push_back('O');
            if (last_kind != ERR) push_read(last_kind, last);
            return;
        }
        switch (last) {
            case 'M': keys_.push_back('\r'); return;
            case 'k': keys_.push_back('+'); return;
            case 'm': keys_.push_back('-'); return;
            case 'j': keys_.push_back('*'); return;
            case 'o': keys_.push_back('/'); return;
            case 'n': keys_.push_back('.'); return;
            default: break;
        }
        if (last >= 'p' && last <= 'y') {
            keys_.push_back('0' + static_cast<int>(last - 'p'));
            return;
        }
        keys_.push_back(27);
        keys_.push_back('O');
        push_read(OK, last);
    }

    void push_read(int kind, wint_t ch) {
        const int key = kind == KEY_CODE_YES ? translate_function_key(static_cast<int>(ch)) : translate_character(ch);
        if (key >= 0) keys_.push_back(key);
    }

    std::array<bool, kConsoleColumns * kConsoleLines> dirty_{};
    std::deque<int> keys_;
    bool colours_ = false;
    bool bright_colours_ = false;
    bool size_message_shown_ = false;
    int shown_lines_ = 0;
    int shown_cols_ = 0;
};

// Box lines and accented letters need a UTF-8 locale; a terminal started
// without one still gets them through C.UTF-8.
void choose_utf8_locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
}

}  // namespace

std::unique_ptr<Console> open_terminal_console(std::string& error) {
    if (g_screen != nullptr) {
        error = "the terminal is already open as a console";
        return nullptr;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return nullptr;
    }
    choose_utf8_locale();
    set_escdelay(30);
    g_screen = newterm(nullptr, stdout, stdin);
    if (g_screen == nullptr) {
        error = "cannot use this terminal (TERM is unknown or unset)";
        return nullptr;
    }
    g_curses_active = true;
    add_restore_hook(restore_terminal);
    catch_signals();
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    leaveok(stdscr, FALSE);
    return std::make_unique<TerminalConsole>();
}

}  // namespace platform
