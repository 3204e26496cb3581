// The text console on a real terminal, through ncursesw. The screen's cells
// live in Console; this file only copies changed cells to the terminal and
// hands what the terminal types to the key decoder. ncurses reads the
// characters without decoding keys itself: its terminal descriptions list
// only some of the sequences terminals send, and name a few keypad keys
// wrongly.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <langinfo.h>
#include <string>
#include <vector>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/terminal/console.h"
#include "platform/system/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "platform/system/runtime.h"
#include "platform/system/signals.h"

namespace platform {
namespace {

// The signal handlers and the restore hook take plain functions, so the one
// open terminal is known here.
SCREEN* g_screen = nullptr;
bool g_curses_active = false;
// What puts the keypad and the mouse back, written after endwin.
std::string g_leave_modes;

// What the signal handlers write and set, prepared while the terminal
// opens: fixed storage, since a handler may touch nothing else.
struct SignalModes {
    static constexpr std::size_t kSize = 256;
    // Attributes off, the cursor shown on the last line, the normal screen,
    // the keypad and the mouse as the shell had them: what endwin writes.
    char leave[kSize] = "";
    // The alternate screen, the keypad and the mouse as the game has them.
    char enter[kSize] = "";
    // The cursor's three looks (hidden, normal, block), as curs_set takes them.
    char cursor[3][32] = {};
    std::atomic<int> cursor_look{1};
    termios shell{};    // the terminal's modes before we opened it
    termios program{};  // ours, kept while the job is stopped
    pthread_t reader{};  // the thread that reads the terminal
    std::atomic<bool> active{false};
    std::atomic<bool> resumed{false};  // continued after Ctrl-Z: draw the screen again
};
SignalModes g_signal_modes;

void write_all(const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void write_all(const std::string& bytes) { write_all(bytes.data(), bytes.size()); }

void write_all(const char* bytes) { write_all(bytes, std::strlen(bytes)); }

// An ending signal: the terminal as the shell had it, without ncurses.
void leave_terminal_now() {
    if (!g_signal_modes.active.load()) return;
    write_all(g_signal_modes.leave);
    ::tcsetattr(STDOUT_FILENO, TCSADRAIN, &g_signal_modes.shell);
}

// Ctrl-Z: the shell gets its terminal back, with the mouse reports off.
void suspend_terminal() {
    if (!g_signal_modes.active.load()) return;
    ::tcgetattr(STDOUT_FILENO, &g_signal_modes.program);
    write_all(g_signal_modes.leave);
    ::tcsetattr(STDOUT_FILENO, TCSADRAIN, &g_signal_modes.shell);
}

// Back from Ctrl-Z: our modes, and a size change sent to the reading thread,
// whose read then returns so that the whole screen is drawn again.
void resume_terminal() {
    if (!g_signal_modes.active.load()) return;
    ::tcsetattr(STDOUT_FILENO, TCSADRAIN, &g_signal_modes.program);
    write_all(g_signal_modes.enter);
    const int look = g_signal_modes.cursor_look.load();
    if (look >= 0 && look < 3) write_all(g_signal_modes.cursor[look]);
    g_signal_modes.resumed.store(true);
    ::pthread_kill(g_signal_modes.reader, SIGWINCH);
}

void restore_terminal() {
    if (!g_curses_active) return;
    g_curses_active = false;
    g_signal_modes.active.store(false);
    curs_set(1);
    endwin();
    write_all(g_leave_modes);
}

// Copies text into fixed storage, whole or not at all.
void keep(char* storage, std::size_t size, const std::string& text) {
    if (text.size() < size)
        std::memcpy(storage, text.c_str(), text.size() + 1);
    else
        storage[0] = '\0';
}

// A string capability of the terminal's description, or empty.
std::string capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

// The mouse's reports: clicks (1000) in the extended form (1006), which
// terminals that do not know it ignore, keeping the short form.
constexpr const char* kMouseOn = "\x1B[?1000h\x1B[?1006h";
constexpr const char* kMouseOff = "\x1B[?1006l\x1B[?1000l";
// How long the rest of an escape sequence may take to arrive.
constexpr int kEscapeDelayMs = 30;
// The code page's full block, a square of foreground colour.
constexpr uint8_t kFullBlock = 0xDB;
// The smallest terminal the screen fits: line 25 may be missing.
constexpr int kLeastLines = kConsoleLines - 1;

// DOS colour order (blue first) to the terminal's (red first).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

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
        restore_terminal();
        remove_suspend_hooks(suspend_terminal, resume_terminal);
        remove_signal_cleanup(leave_terminal_now);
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
            asking_leave_ = false;
            clearok(stdscr, TRUE);
            dirty_.fill(true);
        }
        const int lines = std::min(LINES, kConsoleLines);
        for (int y = 1; y <= lines; ++y)
            for (int x = 1; x <= kConsoleColumns; ++x)
                if (dirty_[index(x, y)]) draw_cell(x, y);
        dirty_.fill(false);
        move(std::min(where_y(), lines) - 1, where_x() - 1);
        refresh();
    }

protected:
    int next_key() override {
        for (int key = 0;;) {
            if (pop_key(key)) return key;
            flush();
            read_terminal(true);
        }
    }

    void read_typed() override { read_terminal(false); }

    void cell_changed(int x, int y) override { dirty_[index(x, y)] = true; }

    void cursor_shape_changed() override {
        // The terminal knows only off, normal and a block; a shape that
        // starts above the normal underline is a block.
        const int look = !cursor_visible() ? 0 : cursor_start_line() < kNormalCursorStart ? 2 : 1;
        curs_set(look);
        g_signal_modes.cursor_look.store(look);
    }

    void bell() override { beep(); }

private:
    bool too_small() const { return LINES < kLeastLines || COLS < kConsoleColumns; }

    // Ctrl-L or a new size: the terminal's screen may hold anything now.
    void redraw_all() {
        clearok(curscr, TRUE);
        dirty_.fill(true);
        flush();
    }

    void show_size_message() {
        if (size_message_shown_ && shown_lines_ == LINES && shown_cols_ == COLS) return;
        size_message_shown_ = true;
        shown_lines_ = LINES;
        shown_cols_ = COLS;
        const std::string text = "Fenêtre trop petite : il faut 80 x " + std::to_string(kLeastLines) +
                                 ", elle fait " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
        attrset(colours_ ? COLOR_PAIR(7 * 8) : A_NORMAL);
        erase();
        mvaddstr(0, 0, text.c_str());
        mvaddstr(1, 0, asking_leave_ ? leave_question().c_str() : "(F, q ou Échap pour quitter)");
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
            // Without colours the light backgrounds (a bar, a cursor) show
            // in reverse video and the dark ones as the screen, so that a
            // highlighted cell stands out even where blinking is off. A
            // full block keeps normal video, where it is a bright square.
            if (fg >= 8) attrs |= A_BOLD;
            const int bg = c.background();
            const bool light = bg == colour::kGreen || bg == colour::kCyan || bg == colour::kBrown ||
                               bg == colour::kLightGrey;
            if (light && c.character != kFullBlock) attrs |= A_REVERSE;
        }
        cchar_t cc;
        setcchar(&cc, glyph, attrs, pair, nullptr);
        mvadd_wch(y - 1, x - 1, &cc);
    }

    // Takes what the terminal has typed into keys_, waiting for a key when
    // asked. The rest of an escape sequence is waited for a short while.
    void read_terminal(bool wait) {
        if (g_signal_modes.resumed.exchange(false)) redraw_all();
        for (;;) {
            timeout(decoder_.pending() ? kEscapeDelayMs : wait ? -1 : 0);
            wint_t ch = 0;
            const int kind = wget_wch(stdscr, &ch);
            inputs_.clear();
            if (kind == ERR) {
                if (!decoder_.pending()) return;
                decoder_.time_out(inputs_);
            } else if (kind == KEY_CODE_YES) {
                if (ch == KEY_RESIZE) redraw_all();
            } else {
                decoder_.feed(static_cast<char32_t>(ch), inputs_);
            }
            for (const TerminalInput& input : inputs_) take(input);
            if (!decoder_.pending() && (!wait || !keys_.empty())) return;
        }
    }

    void take(const TerminalInput& input) {
        switch (input.kind) {
            case TerminalInput::Kind::kRedraw: redraw_all(); return;
            case TerminalInput::Kind::kClick:
                if (!too_small() && input.x <= kConsoleColumns && input.y <= kConsoleLines)
                    keys_.push_back(click_key(input.x, input.y));
                return;
            case TerminalInput::Kind::kKey: break;
        }
        if (!too_small()) {
            keys_.push_back(input.key);
            return;
        }
        // Keys typed at the size message are dropped, but the player can
        // stop a search or leave from it.
        if (asking_leave_) {
            asking_leave_ = false;
            if (input.key == 'O' || input.key == 'o') leave_now();
            size_message_shown_ = false;
            show_size_message();
            return;
        }
        if (input.key == kEscapeKey && escape_stops()) {
            keys_.push_back(input.key);
            return;
        }
        if (input.key == 'F' || input.key == 'f' || input.key == 'q' || input.key == 'Q' || input.key == kEscapeKey) {
            if (leave_question().empty()) leave_now();
            asking_leave_ = true;
            size_message_shown_ = false;
            show_size_message();
        }
    }

    // At once, as after "F": a search may still be running on another
    // thread, which no clean-up of the process must meet.
    [[noreturn]] void leave_now() {
        restore_all();
        std::fflush(nullptr);
        std::_Exit(0);
    }

    KeyDecoder decoder_;
    std::vector<TerminalInput> inputs_;
    std::array<bool, kConsoleColumns * kConsoleLines> dirty_{};
    bool colours_ = false;
    bool bright_colours_ = false;
    bool size_message_shown_ = false;
    bool asking_leave_ = false;  // the leave question stands on the size message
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

std::unique_ptr<Console> open_terminal_console(std::string& error, TerminalOptions options) {
    if (g_screen != nullptr) {
        error = "the terminal is already open as a console";
        return nullptr;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return nullptr;
    }
    choose_utf8_locale();
    g_signal_modes.resumed.store(false);
    ::tcgetattr(STDOUT_FILENO, &g_signal_modes.shell);
    g_signal_modes.reader = ::pthread_self();
    // Before newterm, so that ncurses leaves Ctrl-Z and the ending signals
    // to us instead of installing handlers of its own.
    add_signal_cleanup(leave_terminal_now);
    add_suspend_hooks(suspend_terminal, resume_terminal);
    const auto refuse = [](std::string& error, const char* why) {
        remove_suspend_hooks(suspend_terminal, resume_terminal);
        remove_signal_cleanup(leave_terminal_now);
        error = why;
        return nullptr;
    };
    g_screen = newterm(nullptr, stdout, stdin);
    if (g_screen == nullptr) return refuse(error, "cannot use this terminal (TERM is unknown or unset)");
    // A terminal that cannot place its cursor (TERM=dumb) would run the
    // game unseen.
    if (capability("cup").empty()) {
        endwin();
        delscreen(g_screen);
        g_screen = nullptr;
        return refuse(error, "cannot use this terminal (TERM cannot place the cursor)");
    }
    // The keypad in application mode, as a DOS program's own keys; the
    // decoder reads both modes.
    std::string enter_modes = capability("smkx");
    g_leave_modes = capability("rmkx");
    if (options.mouse && !capability("kmous").empty()) {
        enter_modes += kMouseOn;
        g_leave_modes += kMouseOff;
    }
    write_all(enter_modes);
    const char* last_line = tiparm(capability("cup").c_str(), LINES - 1, 0);
    keep(g_signal_modes.leave, SignalModes::kSize,
         capability("sgr0") + (last_line ? last_line : "") + capability("cnorm") + capability("rmcup") + g_leave_modes);
    keep(g_signal_modes.enter, SignalModes::kSize, capability("smcup") + enter_modes);
    const char* looks[3] = {"civis", "cnorm", "cvvis"};
    for (int look = 0; look < 3; ++look) keep(g_signal_modes.cursor[look], sizeof g_signal_modes.cursor[look], capability(looks[look]));
    g_signal_modes.active.store(true);
    g_curses_active = true;
    add_restore_hook(restore_terminal);
    cbreak();
    noecho();
    nonl();
    // ncurses decodes no keys (keypad stays off); turning it off here would
    // also take the terminal's keypad out of application mode.
    meta(stdscr, TRUE);
    leaveok(stdscr, FALSE);
    // Our modes, for a continue after a stop that the program did not see.
    ::tcgetattr(STDOUT_FILENO, &g_signal_modes.program);
    return std::make_unique<TerminalConsole>();
}

}  // namespace platform
