#include "coinboard/dialogue.h"

#include <optional>
#include <string>

#include "coinboard/game_file.h"
#include "coinboard/screen.h"
#include "platform/system/cp437.h"
#include "platform/files/file_errors.h"
#include "platform/system/runtime.h"

namespace coinboard {

namespace {

// The file name and the numbers are echoed within line 22's width.
constexpr int kEchoLastColumn = kLine22X + kLine22Width - 1;

// Letters give 10 to 15 whatever the number's base, so the caller must also compare the result
// with its base.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The prompt on line 22, then the line typed after it, shown as it is
// typed with the text cursor visible (the game hides it otherwise); a long
// line scrolls within line 22. Nothing when Esc leaves the prompt.
std::optional<std::string> ask_line(platform::Console& con, std::string_view prompt) {
    show_on_line22(con, prompt);
    con.goto_xy(kLine22X + static_cast<int>(prompt.size()), kLine22Y);
    const int start_line = con.cursor_start_line();
    const int end_line = con.cursor_end_line();
    con.set_cursor_shape(platform::Console::kNormalCursorStart, platform::Console::kNormalCursorEnd);
    std::optional<std::string> typed = con.read_line_or_escape(kEchoLastColumn);
    con.set_cursor_shape(start_line, end_line);
    return typed;
}

// Nothing when Esc leaves the prompt.
std::optional<std::string> read_file_name(platform::Console& con) {
    static const std::string prompt = platform::utf8_to_cp437("Nom du fichier (8 caractères sans extension) : ");
    const std::optional<std::string> typed = ask_line(con, prompt);
    if (!typed) return std::nullopt;
    // Typed in code page 437; the file system names files in UTF-8.
    return platform::cp437_to_utf8(*typed);
}

// Why a save name is refused before anything is written, or empty.
std::string refused_save_name(const std::string& name) {
    if (name.find_first_not_of(' ') == std::string::npos) return "Nom vide : la partie n'est pas sauvée.";
    // "a/" would save the hidden file "a/.PRT".
    if (name.back() == '/') return "Nom terminé par / : la partie n'est pas sauvée.";
    return {};
}

}  // namespace

char read_upper_key(platform::Console& con) {
    const char key = static_cast<char>(con.read_key());
    return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
}

void OPTIONS(Players& players, platform::Console& con) {
    const Players kept = players;
    if (SETUP_PLAYER(players, con, 0) && SETUP_PLAYER(players, con, 1) && ask_hint_by(players, con)) return;
    // Left with Esc: both sides as they were.
    players = kept;
}

bool ask_hint_by(Players& players, platform::Console& con) {
    char key;
    do {
        show_on_line22(con, "Conseil par : (A)lgorithme du joueur / (X) Expert");
        key = read_upper_key(con);
    } while (key != 'A' && key != 'X' && key != platform::kEscapeKey);
    blank_line22(con);
    if (key == platform::kEscapeKey) return false;
    players.hint_by_expert = key == 'X';
    return true;
}

bool SETUP_PLAYER(Players& players, platform::Console& con, int b) {
    char key;
    do {
        show_on_line22(con, "Joueur " + std::to_string(b + 1) + ": (H)umain ou (O)rdinateur ?");
        key = read_upper_key(con);
    } while (key != 'H' && key != 'O' && key != platform::kEscapeKey);

    if (key == 'H') {
        players.IS_COMPUTER[b] = false;
    } else if (key == 'O') {
        do {
            show_on_line22(con, "(M)inimax  (A)lphaBeta  (S)cout  (P)VSearch  (I)terPVS  (X) Expert");
            key = read_upper_key(con);
        } while (std::string_view("MASPIX\x1B").find(key) == std::string_view::npos);
        if (key != platform::kEscapeKey) {
            const std::optional<uint8_t> depth = ask_depth(con);
            const std::optional<uint16_t> time_limit = depth ? ask_time_limit(con) : std::nullopt;
            if (time_limit) {
                players.IS_COMPUTER[b] = true;
                players.ALGORITHM[b] = key;
                players.DEPTH[b] = *depth;
                players.TIME_LIMIT[b] = *time_limit;
            } else {
                key = platform::kEscapeKey;
            }
        }
    }
    blank_line22(con);
    return key != platform::kEscapeKey;
}

// Writes value only on success. A lone sign or "$" is refused, as is a token with a stray
// character such as "12x".
bool parse_integer(std::string_view line, int& value) {
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    std::size_t end = i;
    while (end < line.size() && !is_blank(line[end])) ++end;
    std::string_view token = line.substr(i, end - i);

    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        token.remove_prefix(1);
    }
    int base = 10;
    // The decimal range is uneven, as in 16-bit two's complement: -32768 is accepted and 32768 is
    // not.
    long limit = negative ? 32768 : 32767;
    if (!token.empty() && token[0] == '$') {
        base = 16;
        limit = 0xFFFF;  // a hexadecimal number sets the 16 bits as written
        token.remove_prefix(1);
    }
    if (token.empty()) return false;
    long number = 0;
    for (char c : token) {
        const int d = digit_value(c);
        if (d < 0 || d >= base) return false;
        number = number * base + d;
        // Checked after every digit, so number is at most 65535 before the next multiplication and
        // cannot overflow a long, however many digits are typed.
        if (number > limit) return false;
    }
    // Reads the 16 bits as a signed number: $FFFF is 65535 and becomes -1.
    if (base == 16 && number > 32767) number -= 65536;
    value = static_cast<int>(negative ? -number : number);
    return true;
}

std::optional<uint8_t> ask_depth(platform::Console& con) {
    for (;;) {
        int value = 0;
        const std::optional<std::string> typed = ask_line(con, "Profondeur: ");
        if (!typed) return std::nullopt;
        // A mistyped entry, or one whose low 8 bits are 0, is asked again.
        if (parse_integer(*typed, value) && (value & 0xFF) != 0) return static_cast<uint8_t>(value & 0xFF);
    }
}

std::optional<uint16_t> ask_time_limit(platform::Console& con) {
    for (;;) {
        int value = 0;
        const std::optional<std::string> typed = ask_line(con, "Temps (s): ");
        if (!typed) return std::nullopt;
        // Enter alone keeps the game as it always played: no limit.
        if (typed->find_first_not_of(" \t") == std::string::npos) return 0;
        if (parse_integer(*typed, value) && value >= 0 && value <= kMaxTimeLimit) return static_cast<uint16_t>(value);
    }
}

bool ASK_SAVE(const Game& game, platform::Console& con, std::string& note) {
    const std::optional<std::string> name = read_file_name(con);
    blank_line22(con);
    if (!name) return false;
    if (const std::string refused = refused_save_name(*name); !refused.empty()) {
        note = platform::utf8_to_cp437(refused);
        return false;
    }
    const std::string file = game_file_name(*name);
    if (const int error = save_game_file(game, file); error != 0) {
        show_until_key(con, save_error_text(error));
        return false;
    }
    note = platform::utf8_to_cp437("Partie sauvée : " + file);
    return true;
}

bool ASK_LOAD(Game& game, platform::Console& con, int& col, int& row, std::string& note) {
    const std::optional<std::string> name = read_file_name(con);
    if (!name) {
        blank_line22(con);
        return false;
    }
    int new_col = col;
    int new_row = row;
    const int error = LOAD_GAME(game, *name, new_col, new_row);
    if (error != 0) {
        show_file_error(con, error);
    } else {
        col = new_col;
        row = new_row;
        note = platform::utf8_to_cp437("Partie chargée : " + game_file_name(*name));
    }
    blank_line22(con);
    return error == 0;
}

std::string with_any_key(const std::string& text) {
    static const std::string tail = "  < Appuyez sur une touche... >";
    // The longest lines leave no room for it; any key goes on all the same.
    if (text.size() + tail.size() <= kLine22Width) return text + tail;
    if (text.size() > kLine22Width) return text.substr(0, kLine22Width - 3) + "...";
    return text;
}

std::string save_error_text(int error) {
    return with_any_key(platform::utf8_to_cp437("Partie non sauvée : " + platform::file_reason(error)));
}

void show_until_key(platform::Console& con, const std::string& text) {
    show_on_line22(con, text);
    if (con.read_key() == 0) con.read_key();  // an extended key is one key
    blank_line22(con);
}

std::string file_error_text(int number) {
    const char* what;
    switch (number) {
        case platform::error::kFileNotFound: what = "fichier introuvable"; break;
        case platform::error::kPathNotFound: what = "chemin introuvable"; break;
        case platform::error::kAccessDenied: what = "accès refusé"; break;
        case platform::error::kReadPastEnd: what = "fichier trop court"; break;
        // 101 is the run time's number for a failed write, but a load only
        // reads: here it is a read that failed (/proc/self/mem, a bad disk).
        case platform::error::kWriteFailed: what = "lecture impossible"; break;
        case kMalformedGameFile: what = "partie invalide"; break;
        default: what = "fichier inutilisable"; break;
    }
    return platform::utf8_to_cp437("Erreur " + std::to_string(number) + " : " + what + "  < Appuyez sur une touche... >");
}

void show_file_error(platform::Console& con, int number) { show_until_key(con, file_error_text(number)); }

}  // namespace coinboard
