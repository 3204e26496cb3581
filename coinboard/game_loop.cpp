#include "coinboard/game_loop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coinboard/engine/computer.h"
#include "coinboard/dialogue.h"
#include "coinboard/pages.h"
#include "coinboard/results.h"
#include "coinboard/screen.h"
#include "coinboard/thinking.h"
#include "platform/system/cp437.h"
#include "platform/files/file_errors.h"
#include "platform/files/user_data.h"

namespace coinboard {

namespace {

void cursor_to_marker(GameLoop& g) {
    g.cursor_col = g.engine.MARKER_COL;
    g.cursor_row = g.engine.MARKER_ROW;
}

// F1, F2 and F3 arrive as their second codes, codes no other key uses.
constexpr char kHelpKey = static_cast<char>(platform::scan::kF1);
constexpr char kMoveListKey = static_cast<char>(platform::scan::kF1 + 1);
constexpr char kRedoKey = static_cast<char>(platform::scan::kF1 + 2);
constexpr char kResultsKey = static_cast<char>(platform::scan::kF1 + 3);

// The arrows' second codes, and the same letters typed, step like the keypad.
char map_arrow(char key) {
    // H, P, K and M become up, down, left and right. Other keys pass unchanged, so the command
    // letters still reach the switch in human_turn.
    switch (key) {
        case 'H': return '8';
        case 'P': return '2';
        case 'K': return '4';
        case 'M': return '6';
        default: return key;
    }
}

// A note on line 22 that stays until the next key.
void show_note(GameLoop& g, const std::string& text) {
    g.note = text;
    show_on_line22(g.console, text);
}

void clear_note(GameLoop& g) {
    if (g.note.empty()) return;
    blank_line22(g.console);
    g.note.clear();
}

// The moves F3 and the question before N and F compare with start from
// the game as it is now.
void forget_redo(GameLoop& g) {
    g.redo_moves = g.engine.HISTORY;
    g.redo_count = g.engine.MOVE_COUNT;
}

void keep_moves(GameLoop& g) {
    g.kept_moves = g.engine.HISTORY;
    g.kept_count = g.engine.MOVE_COUNT;
}

bool same_moves(const std::array<uint8_t, 82>& a, const std::array<uint8_t, 82>& b, int count) {
    return std::equal(a.begin() + 1, a.begin() + 1 + count, b.begin() + 1);
}

// Before every step: a move other than the one F3 would play ends the
// moves it can play again.
void note_moves(GameLoop& g) {
    const Engine& e = g.engine;
    if (e.MOVE_COUNT > g.redo_count || !same_moves(e.HISTORY, g.redo_moves, e.MOVE_COUNT)) forget_redo(g);
}

// A game dealt or loaded has no part in the record until a move of it is
// played.
void new_result(GameLoop& g) {
    g.result_due = false;
    g.result_added = false;
}

void deal(GameLoop& g) {
    NEW_GAME(g.engine);
    cursor_to_marker(g);
    forget_redo(g);
    keep_moves(g);
    new_result(g);
    show_note(g, "F1 : aide");
}

constexpr const char* kAbandonQuestion = "Abandonner la partie en cours ? (O/N)";

// N and F lose the moves played since the last save or load: asked first.
bool may_abandon(GameLoop& g) {
    if (!unsaved(g)) return true;
    show_on_line22(g.console, kAbandonQuestion);
    const char key = read_upper_key(g.console);
    if (key == 0) g.console.read_key();
    blank_line22(g.console);
    g.note.clear();
    return key == 'O';
}

void take_back(GameLoop& g) {
    Engine& e = g.engine;
    TAKE_BACK(e, g.cursor_col, g.cursor_row);
    if (e.IS_COMPUTER[e.SIDE]) TAKE_BACK(e, g.cursor_col, g.cursor_row);
}

void save(GameLoop& g) {
    std::string note;
    if (ASK_SAVE(g.engine, g.console, note)) keep_moves(g);
    if (!note.empty()) show_note(g, note);
}

// C: a game with moves since the last save or load is asked about first,
// unless it is over.
void load(GameLoop& g, bool ask) {
    if (ask && !may_abandon(g)) return;
    std::string note;
    if (ASK_LOAD(g.engine, g.console, g.cursor_col, g.cursor_row, note)) {
        forget_redo(g);
        keep_moves(g);
        new_result(g);
        show_note(g, note);
    }
}

// Where nothing waits for the player (the computers play on, or the end
// message comes back), a save's or a load's note stays until a key.
void note_until_key(GameLoop& g) {
    if (g.note.empty()) return;
    show_until_key(g.console, with_any_key(g.note));
    g.note.clear();
}

// A key in the console's form: a character upper-cased, or kExtendedKey
// plus the second code of an extended key.
int read_whole_key(platform::Console& con) {
    const char key = read_upper_key(con);
    return key == 0 ? platform::kExtendedKey + con.read_key() : static_cast<uint8_t>(key);
}

// A page over the whole screen, then the screen as it was under it: the
// figures a computer's panel keeps from its previous move cannot be drawn
// again from the engine. Line 25, which the game leaves alone, stays as the
// page left it (writing its last cell would scroll the screen).
template <class Page>
void over_page(GameLoop& g, Page page) {
    platform::Console& con = g.console;
    constexpr int kLines = platform::kConsoleLines - 1;
    std::vector<platform::TextCell> kept;
    for (int y = 1; y <= kLines; ++y)
        for (int x = 1; x <= platform::kConsoleColumns; ++x) kept.push_back(con.cell(x, y));
    const platform::TextCell colours{' ', con.attribute()};
    page();
    const auto use = [&](const platform::TextCell& c) {
        con.text_color(c.attribute & 0x8F);
        con.text_background(c.background());
    };
    for (int y = 1; y <= kLines; ++y)
        for (int x = 1; x <= platform::kConsoleColumns; ++x) {
            const platform::TextCell& c = kept[static_cast<std::size_t>((y - 1) * platform::kConsoleColumns + x - 1)];
            con.goto_xy(x, y);
            use(c);
            con.write(std::string(1, static_cast<char>(c.character)));
        }
    use(colours);
}

// Enter, or a second click: the square under the cursor, or a line saying
// that it cannot be taken.
void play_cursor(GameLoop& g) {
    Engine& e = g.engine;
    const uint8_t moves_before = e.MOVE_COUNT;
    PLAY_HUMAN(e, g.cursor_col, g.cursor_row);
    static const std::string cannot_take = platform::utf8_to_cp437("Cette case ne peut pas être prise.");
    if (e.MOVE_COUNT == moves_before)
        show_note(g, cannot_take);
    else
        g.result_due = true;
}

// A click on one of the squares next to the marker brings the cursor
// there, a click on the square under the cursor takes it; a click anywhere
// else does nothing. A square is clicked on its label line, between its
// grid lines.
void click(GameLoop& g) {
    const int x = g.console.click_x();
    const int y = g.console.click_y();
    // A square is 6 columns wide and 2 lines high, its last column and its even line being the
    // grid. Column 1 covers x = 5 to 9, and row 1 is y = 3. A click at x = 30, y = 11 gives column
    // 31 / 6 = 5 and row 10 / 2 = 5.
    if (y % 2 == 0 || (x + 1) % 6 == 5) return;
    const int col = (x + 1) / 6;
    const int row = (y - 1) / 2;
    const Engine& e = g.engine;
    if (col < 1 || col > 9 || row < 1 || row > 9) return;
    // The same 3 by 3 block that MOVE_CURSOR keeps to, so mouse and keys reach the same squares.
    if (std::abs(col - e.MARKER_COL) > 1 || std::abs(row - e.MARKER_ROW) > 1) return;
    if (col == e.MARKER_COL && row == e.MARKER_ROW) return;
    if (col == g.cursor_col && row == g.cursor_row) {
        play_cursor(g);
    } else {
        g.cursor_col = col;
        g.cursor_row = row;
    }
}

void human_turn(GameLoop& g) {
    Engine& e = g.engine;
    char key = read_upper_key(g.console);
    clear_note(g);
    if (key == 0) {
        key = read_upper_key(g.console);
        if (static_cast<uint8_t>(key) == platform::scan::kClick) {
            g.last_key = key;
            click(g);
            return;
        }
    }
    key = map_arrow(key);
    g.last_key = key;
    switch (key) {
        case '1': case '2': case '3': case '4': case '6': case '7': case '8': case '9':
            MOVE_CURSOR(e, key, g.cursor_col, g.cursor_row);
            break;
        case '\r': play_cursor(g); break;
        case '?': hint(g); break;
        case 'R': take_back(g); break;
        case 'O': OPTIONS(e, g.console); break;
        case 'S': save(g); break;
        case 'C': load(g, true); break;
        case 'N':
        case 'F':
            if (!may_abandon(g)) g.last_key = ' ';
            break;
        case kHelpKey:
            over_page(g, [&] { show_help(g.console); });
            break;
        case kMoveListKey:
            over_page(g, [&] { show_move_list(e, g.console); });
            break;
        case kRedoKey: redo(g); break;
        case kResultsKey:
            over_page(g, [&] { show_results(g.console, g.results_dir); });
            break;
        default: break;
    }
}

// The computer's move, then which square it took and the coin there.
void computer_turn(GameLoop& g) {
    static const std::string thinking = platform::utf8_to_cp437("Je réfléchis...");
    static const std::string esc_hint = platform::utf8_to_cp437("< Échap : jouer tout de suite >");
    Engine& e = g.engine;
    const Board before = e.BOARD;
    const uint8_t moves_before = e.MOVE_COUNT;
    // The search reads the game and gives back its answer, which the game
    // then takes: nothing else crosses to the search's thread.
    const Game& game = e;
    const MoveRequest request = side_request(e);
    MoveResult result;
    think(e, g.console, thinking, esc_hint, [&] { result = answer_move(game, request, e); },
          std::chrono::seconds(e.TIME_LIMIT[e.SIDE]));
    take_move(e, result, g.cursor_col, g.cursor_row);
    if (e.MOVE_COUNT == moves_before) return;
    g.result_due = true;
    const int s = e.HISTORY[e.MOVE_COUNT];
    show_note(g, side_name(e, kOtherSide[e.SIDE]) + " prend " + square_name(square_col(s), square_row(s)) + " : " +
                     COIN_LABEL[before[s]]);
}

bool is_arrow_or_click(char code) {
    using namespace platform::scan;
    switch (static_cast<uint8_t>(code)) {
        case kUp: case kDown: case kLeft: case kRight: case kClick: return true;
        default: return false;
    }
}

// In a game between two computers, the keys typed during a move once it is
// played: F and N (after the question), O, S, C, F1, F2 and F4 act, in
// the order typed; the others are dropped (Esc has stopped the search it
// was typed in).
void between_moves(GameLoop& g) {
    platform::Console& con = g.console;
    while (g.last_key != 'F' && g.last_key != 'N' && con.key_pressed()) {
        char key = read_upper_key(con);
        if (key == 0) key = read_upper_key(con);
        switch (key) {
            case 'N':
            case 'F':
                if (may_abandon(g)) g.last_key = key;
                break;
            case 'O': OPTIONS(g.engine, con); break;
            case 'S':
                save(g);
                note_until_key(g);
                break;
            case 'C':
                load(g, true);
                note_until_key(g);
                break;
            case kHelpKey:
                over_page(g, [&] { show_help(con); });
                break;
            case kMoveListKey:
                over_page(g, [&] { show_move_list(g.engine, con); });
                break;
            case kResultsKey:
                over_page(g, [&] { show_results(con, g.results_dir); });
                break;
            default: break;
        }
    }
}

// The end message's key, on the finished board: F1, F2 and F4 show their
// pages, the arrows, a click, "?" and Esc nothing, and the message comes
// back; R, S, O and C act (the message comes back unless a game was
// loaded), F leaves, any other key deals again.
void end_of_game(GameLoop& g) {
    Engine& e = g.engine;
    g.note.clear();
    add_to_results(g);
    const int key = END_MESSAGE(e, g.console);
    const bool extended = key >= platform::kExtendedKey;
    const char code = static_cast<char>(key & 0xFF);
    g.last_key = extended ? ' ' : code;
    switch (code) {
        case kHelpKey:
            over_page(g, [&] { show_help(g.console); });
            break;
        case kMoveListKey:
            over_page(g, [&] { show_move_list(e, g.console); });
            break;
        case kResultsKey:  // this game counted already
            over_page(g, [&] { show_results(g.console, g.results_dir); });
            break;
        case '?':
        case platform::kEscapeKey: break;
        case 'R': take_back(g); break;
        case 'S':
            save(g);
            note_until_key(g);
            break;
        case 'O': OPTIONS(e, g.console); break;
        case 'C': load(g, false); break;
        case 'F': break;
        default:
            if (!extended || !is_arrow_or_click(code)) deal(g);
            break;
    }
}

}  // namespace

std::string results_error_text(int error) {
    switch (error) {
        case 0: return "pas de dossier (HOME)";
        case EACCES: case EPERM: case EROFS: return "accès refusé";
        case ENOSPC: case EDQUOT: return "disque plein";
        case EWOULDBLOCK: return "fichier occupé";
        case EFBIG: return "fichier trop long";
        case EIO: return "erreur d'écriture";
        case EISDIR:
        case platform::refusal::kFifo:
        case platform::refusal::kSocket:
        case platform::refusal::kBlockDevice:
        case platform::refusal::kCharDevice:
        case platform::refusal::kOther: return "pas un fichier";
        case platform::refusal::kForeignLink: return "lien d'un autre";
        default: return "chemin refusé";
    }
}

std::string square_name(int col, int row) {
    // Holds for columns and rows 1 to 9 only; a row of 10 would not give a digit.
    return std::string(1, static_cast<char>('A' + col - 1)) + static_cast<char>('0' + row);
}

void hint(GameLoop& g) {
    Engine& e = g.engine;
    // The answer is only shown: the game, the side's letter and the panels'
    // figures stay as they are.
    const Game& game = e;
    MoveRequest request = side_request(e);
    std::chrono::seconds limit(e.TIME_LIMIT[e.SIDE]);
    if (e.hint_by_expert) {
        // Expert keeps its own clock, the side's limit or 1 s, and searches
        // as deep as that allows; only Esc stops it early.
        request.algorithm = kExpertLetter;
        request.depth = 255;
        if (request.seconds == 0) request.seconds = 1;
        limit = std::chrono::seconds(0);
    }
    static const std::string esc_hint = platform::utf8_to_cp437("< Échap : tout de suite >");
    MoveResult result;
    think(e, g.console, "Je cherche un conseil...", esc_hint, [&] { result = answer_move(game, request, e); }, limit);
    if (result.square == 0) return;
    const int col = square_col(result.square);
    const int row = square_row(result.square);
    g.cursor_col = col;
    g.cursor_row = row;
    if (result.figures.LAST_STOPPED) {
        show_note(g, "Conseil : " + square_name(col, row) + " (recherche interrompue)");
        return;
    }
    std::string value = eval_text(result.figures.LAST_EVAL);
    value.erase(0, value.find_first_not_of(' '));
    show_note(g, "Conseil : " + square_name(col, row) + "  (Eval " + value + ")");
}

void MOVE_CURSOR(const Engine& e, char key, int& col, int& row) {
    const int mc = e.MARKER_COL;
    const int mr = e.MARKER_ROW;
    int c = col;
    int r = row;
    switch (key) {
        // A step is allowed unless the cursor already stands on that side of the marker; a
        // diagonal needs this in both directions. With the marker at column 5, '4' goes from 6 to
        // 5 and from 5 to 4, but not on to 3.
        case '1': if (col >= mc && row <= mr) { c = col - 1; r = row + 1; } break;
        case '2': if (row <= mr) r = row + 1; break;
        case '3': if (col <= mc && row <= mr) { c = col + 1; r = row + 1; } break;
        case '4': if (col >= mc) c = col - 1; break;
        case '6': if (col <= mc) c = col + 1; break;
        case '7': if (col >= mc && row >= mr) { c = col - 1; r = row - 1; } break;
        case '8': if (row >= mr) r = row - 1; break;
        case '9': if (col <= mc && row >= mr) { c = col + 1; r = row - 1; } break;
        default: break;
    }
    // At the board's edge the whole step is dropped: a diagonal does not slide along the border.
    if (c >= 1 && c <= 9 && r >= 1 && r <= 9) {
        col = c;
        row = r;
    }
}

void redo(GameLoop& g) {
    Engine& e = g.engine;
    if (e.MOVE_COUNT >= g.redo_count) return;
    do {
        play_move(e, g.redo_moves[e.MOVE_COUNT + 1]);
    } while (e.IS_COMPUTER[e.SIDE] && e.MOVE_COUNT < g.redo_count);
    cursor_to_marker(g);
    g.result_due = true;
}

void add_to_results(GameLoop& g) {
    if (!g.keep_results || !g.result_due || g.result_added) return;
    g.result_added = true;
    int error = ENOENT;
    int damaged = 0;
    if (!g.results_dir.empty())
        error = add_result(g.results_dir, finished_game(g.engine, std::chrono::system_clock::now()), damaged);
    std::string said;
    if (error != 0 && !g.told_unwritable) {
        g.told_unwritable = true;
        said = "Résultat non gardé : " + results_error_text(g.results_dir.empty() ? 0 : error);
    } else if (error == 0 && damaged > 0 && !g.told_damaged) {
        g.told_damaged = true;
        said = "Résultats : " + std::to_string(damaged) + (damaged == 1 ? " ligne abîmée gardée" : " lignes abîmées gardées");
    }
    if (said.empty()) return;
    const std::string tail = "  < Appuyez sur une touche... >";
    said = platform::utf8_to_cp437(said);
    if (said.size() + tail.size() <= kLine22Width) said += tail;
    show_on_line22(g.console, said);
    // As at the end message, only a key pressed once the line shows
    // answers it; an extended key is one key.
    while (g.console.key_pressed()) g.console.read_key();
    if (g.console.read_key() == 0) g.console.read_key();
}

bool unsaved(const GameLoop& g) {
    const Engine& e = g.engine;
    return e.MOVE_COUNT != g.kept_count || !same_moves(e.HISTORY, g.kept_moves, e.MOVE_COUNT);
}

int END_MESSAGE(const Engine& e, platform::Console& con) {
    if (!e.IS_COMPUTER[0] && !e.IS_COMPUTER[1])
        show_on_line22(con, "Le jeu est fini !    < Appuyez sur une touche... >");
    else if ((e.IS_COMPUTER[0] && e.SCORE[0] > e.SCORE[1]) || (e.IS_COMPUTER[1] && e.SCORE[1] > e.SCORE[0]))
        show_on_line22(con, platform::utf8_to_cp437("J'ai gagné...  < Appuyez sur une touche... >"));
    else
        show_on_line22(con, "J'ai perdu...  < Appuyez sur une touche... >");
    // Only a key pressed once the message shows answers it.
    while (con.key_pressed()) con.read_key();
    const int key = read_whole_key(con);
    blank_line22(con);
    return key;
}

void GAME_LOOP(GameLoop& g) {
    Engine& e = g.engine;
    platform::Console& con = g.console;
    do {
        note_moves(g);
        // Leaving from the message of a terminal too small asks as F does.
        con.set_leave_question(!GAME_OVER(e) && unsaved(g) ? kAbandonQuestion : "");
        DRAW_BOARD(e, con);
        DRAW_CURSOR(e, con, g.cursor_col, g.cursor_row);
        DRAW_PANELS(e, con);
        // A computer's search may take long: show the position it searches.
        con.flush();
        if (GAME_OVER(e)) {
            end_of_game(g);
        } else if (e.IS_COMPUTER[e.SIDE]) {
            computer_turn(g);
            if (e.IS_COMPUTER[0] && e.IS_COMPUTER[1]) between_moves(g);
        } else {
            human_turn(g);
        }
        if (g.last_key == 'N') {
            deal(g);
            g.last_key = ' ';
        }
    } while (g.last_key != 'F');
}

int play(Engine& e, platform::Console& con, std::optional<std::string> results_dir) {
    set_defaults(e);
    DRAW_SCREEN(con);
    GameLoop g{e, con};
    g.keep_results = results_dir.has_value();
    g.results_dir = results_dir.value_or("");
    deal(g);
    GAME_LOOP(g);
    restore_cursor(con);
    con.flush();
    return 0;
}

int run_console(uint32_t seed, unsigned threads, bool mouse) {
    std::string error;
    std::unique_ptr<platform::Console> con = platform::open_terminal_console(error, {mouse});
    if (!con) {
        std::fprintf(stderr, "coinboard: %s\n", error.c_str());
        return 1;
    }
    Engine e;
    e.random.seed(seed);
    e.threads = threads;
    return play(e, *con, platform::user_data_dir("coinboard"));
}

}  // namespace coinboard
