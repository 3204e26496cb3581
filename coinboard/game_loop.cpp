/*
 * Plays the game on the console in one loop: every pass redraws the position, then ends a finished
 * game, lets the computer search or handles one input of the human. GameLoop carries the cursor,
 * the last key and the message flag from pass to pass. The human's commands act on the engine
 * directly, except N and F, which are only stored in last_key and take effect at the bottom of the
 * loop. After a new deal the cursor goes back to the marker, because its steps are limited to the
 * squares around it.
 */
#include "coinboard/game_loop.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "coinboard/engine/computer.h"
#include "coinboard/dialogue.h"
#include "coinboard/screen.h"
#include "coinboard/thinking.h"
#include "platform/cp437.h"

namespace coinboard {

namespace {

void cursor_to_marker(GameLoop& g) {
    g.cursor_col = g.engine.MARKER_COL;
    g.cursor_row = g.engine.MARKER_ROW;
}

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

// END_MESSAGE writes at the same place with its own 10 and 22, so a change here has to be made
// there too.
constexpr int kMessageX = 10;
constexpr int kMessageY = 22;

// A short line on line 22 that stays until the next key.
void show_message(GameLoop& g, const std::string& text) {
    g.console.goto_xy(kMessageX, kMessageY);
    g.console.write(text);
    g.message_shown = true;
}

void clear_message(GameLoop& g) {
    if (!g.message_shown) return;
    g.console.goto_xy(kMessageX, kMessageY);
    g.console.write(std::string(56, ' '));
    g.message_shown = false;
}

// Enter, or a second click: the square under the cursor, or a line saying
// that it cannot be taken.
void play_cursor(GameLoop& g) {
    Engine& e = g.engine;
    // An unchanged move count after PLAY_HUMAN is the sign that the square was refused.
    const uint8_t moves_before = e.MOVE_COUNT;
    PLAY_HUMAN(e, g.cursor_col, g.cursor_row);
    static const std::string cannot_take = platform::utf8_to_cp437("Cette case ne peut pas être prise.");
    if (e.MOVE_COUNT == moves_before) show_message(g, cannot_take);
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
    // Cleared before the command runs, so that a message the command itself puts up stays until
    // the next key.
    clear_message(g);
    // A zero announces a two-part key: the second read gives its code, either a click or a key
    // such as an arrow.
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
        case 'R':
            TAKE_BACK(e, g.cursor_col, g.cursor_row);
            // Against the computer, the first step back undoes its reply and leaves it to move.
            // Without the second step the loop would let it play again at once.
            if (e.IS_COMPUTER[e.SIDE]) TAKE_BACK(e, g.cursor_col, g.cursor_row);
            break;
        case 'O': OPTIONS(e, g.console); break;
        case 'S': ASK_SAVE(e, g.console); break;
        case 'C': ASK_LOAD(e, g.console, g.cursor_col, g.cursor_row); break;
        default: break;
    }
}

}  // namespace

std::string square_name(int col, int row) {
    // Holds for columns and rows 1 to 9 only; a row of 10 would not give a digit.
    return std::string(1, static_cast<char>('A' + col - 1)) + static_cast<char>('0' + row);
}

void hint(GameLoop& g) {
    const Engine& e = g.engine;
    // The search runs on a copy: the game, the side's letter and the panels'
    // figures stay as they are.
    Engine copy = e;
    int col = g.cursor_col;
    int row = g.cursor_row;
    static const std::string esc_hint = platform::utf8_to_cp437("< Échap : tout de suite >");
    think(copy, g.console, "Je cherche un conseil...", esc_hint,
          [&](Engine& searched) { COMPUTER_MOVE(searched, searched.DEPTH[searched.SIDE], col, row); });
    // COMPUTER_MOVE plays its move on the copy, so equal counts mean that no move was found and
    // the cursor stays where it is.
    if (copy.MOVE_COUNT == e.MOVE_COUNT) return;
    g.cursor_col = col;
    g.cursor_row = row;
    std::string value = eval_text(copy.LAST_EVAL);
    value.erase(0, value.find_first_not_of(' '));
    show_message(g, "Conseil : " + square_name(col, row) + "  (Eval " + value + ")");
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

char END_MESSAGE(const Engine& e, platform::Console& con) {
    con.goto_xy(10, 22);
    if (!e.IS_COMPUTER[0] && !e.IS_COMPUTER[1])
        con.write("Le jeu est fini !    < Appuyez sur une touche... >");
    else if ((e.IS_COMPUTER[0] && e.SCORE[0] > e.SCORE[1]) || (e.IS_COMPUTER[1] && e.SCORE[1] > e.SCORE[0]))
        con.write(platform::utf8_to_cp437("J'ai gagné...  < Appuyez sur une touche... >"));
    else
        con.write("J'ai perdu...  < Appuyez sur une touche... >");
    const char key = read_upper_key(con);
    con.goto_xy(10, 22);
    // The longest of the three messages has exactly 50 characters; a longer one needs more blanks
    // here.
    con.write(std::string(50, ' '));
    return key;
}

void GAME_LOOP(GameLoop& g) {
    static const std::string thinking = platform::utf8_to_cp437("Je réfléchis...");
    static const std::string esc_hint = platform::utf8_to_cp437("< Échap : jouer tout de suite >");
    Engine& e = g.engine;
    platform::Console& con = g.console;
    do {
        DRAW_BOARD(e, con);
        DRAW_CURSOR(e, con, g.cursor_col, g.cursor_row);
        DRAW_PANELS(e, con);
        // A computer's search may take long: show the position it searches.
        con.flush();
        if (GAME_OVER(e)) {
            // The dismissing key also counts as a command: F leaves the loop, though a new game
            // has been dealt by then.
            g.last_key = END_MESSAGE(e, con);
            NEW_GAME(e);
            cursor_to_marker(g);
        } else if (e.IS_COMPUTER[e.SIDE]) {
            // The search writes its square into locals, and the cursor follows only once think has
            // returned.
            int col = g.cursor_col;
            int row = g.cursor_row;
            think(e, con, thinking, esc_hint,
                  [&](Engine& searched) { COMPUTER_MOVE(searched, searched.DEPTH[searched.SIDE], col, row); });
            g.cursor_col = col;
            g.cursor_row = row;
        } else {
            human_turn(g);
        }
        if (g.last_key == 'N') {
            NEW_GAME(e);
            cursor_to_marker(g);
            // A computer's turn does not write last_key, so an N left here would deal again on
            // every pass.
            g.last_key = ' ';
        }
    } while (g.last_key != 'F');
}

int play(Engine& e, platform::Console& con) {
    set_defaults(e);
    DRAW_SCREEN(con);
    NEW_GAME(e);
    GameLoop g{e, con};
    cursor_to_marker(g);
    GAME_LOOP(g);
    // The flush comes last so that the restored cursor is sent out as well.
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
    // Seeded before play, which makes the first deal.
    e.random.seed(seed);
    e.threads = threads;
    return play(e, *con);
}

}  // namespace coinboard
