#include "coinboard/game_loop.h"

#include <cstdio>
#include <memory>
#include <string>

#include "coinboard/computer.h"
#include "coinboard/dialogue.h"
#include "coinboard/screen.h"

namespace coinboard {

namespace {

void cursor_to_marker(GameLoop& g) {
    g.CURSOR_COL = g.ENGINE.MARKER_COL;
    g.CURSOR_ROW = g.ENGINE.MARKER_ROW;
}

// The arrows' second codes, and the same letters typed, step like the keypad.
char map_arrow(char key) {
    switch (key) {
        case 'H': return '8';
        case 'P': return '2';
        case 'K': return '4';
        case 'M': return '6';
        default: return key;
    }
}

void human_turn(GameLoop& g) {
    Engine& e = g.ENGINE;
    char key = READ_UPPER_KEY(g.CONSOLE);
    if (key == 0) key = READ_UPPER_KEY(g.CONSOLE);
    key = map_arrow(key);
    g.LAST_KEY = key;
    switch (key) {
        case '1': case '2': case '3': case '4': case '6': case '7': case '8': case '9':
            MOVE_CURSOR(e, key, g.CURSOR_COL, g.CURSOR_ROW);
            break;
        case '\r': PLAY_HUMAN(e, g.CURSOR_COL, g.CURSOR_ROW); break;
        case 'R':
            TAKE_BACK(e, g.CURSOR_COL, g.CURSOR_ROW);
            if (e.IS_COMPUTER[e.SIDE]) TAKE_BACK(e, g.CURSOR_COL, g.CURSOR_ROW);
            break;
        case 'O': OPTIONS(e, g.CONSOLE); break;
        case 'S': ASK_SAVE(e, g.CONSOLE); break;
        case 'C': ASK_LOAD(e, g.CONSOLE, g.CURSOR_COL, g.CURSOR_ROW); break;
        default: break;
    }
}

}  // namespace

void MOVE_CURSOR(const Engine& e, char key, int& col, int& row) {
    const int mc = e.MARKER_COL;
    const int mr = e.MARKER_ROW;
    int c = col;
    int r = row;
    switch (key) {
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
        con.write("J'ai gagn\x82...  < Appuyez sur une touche... >");
    else
        con.write("J'ai perdu...  < Appuyez sur une touche... >");
    const char key = READ_UPPER_KEY(con);
    con.goto_xy(10, 22);
    con.write(std::string(50, ' '));
    return key;
}

void GAME_LOOP(GameLoop& g) {
    Engine& e = g.ENGINE;
    platform::Console& con = g.CONSOLE;
    do {
        DRAW_BOARD(e, con);
        DRAW_CURSOR(e, con, g.CURSOR_COL, g.CURSOR_ROW);
        DRAW_PANELS(e, con);
        // A computer's search may take long: show the position it searches.
        con.flush();
        if (GAME_OVER(e)) {
            g.LAST_KEY = END_MESSAGE(e, con);
            NEW_GAME(e);
            cursor_to_marker(g);
        } else if (e.IS_COMPUTER[e.SIDE]) {
            COMPUTER_MOVE(e, e.DEPTH[e.SIDE], g.CURSOR_COL, g.CURSOR_ROW);
        } else {
            human_turn(g);
        }
        if (g.LAST_KEY == 'N') {
            NEW_GAME(e);
            cursor_to_marker(g);
            g.LAST_KEY = ' ';
        }
    } while (g.LAST_KEY != 'F');
}

int PLAY(Engine& e, platform::Console& con) {
    SET_DEFAULTS(e);
    DRAW_SCREEN(con);
    NEW_GAME(e);
    GameLoop g{e, con};
    cursor_to_marker(g);
    GAME_LOOP(g);
    RESTORE_CURSOR(con);
    con.flush();
    return 0;
}

int run_console(uint32_t seed, unsigned threads) {
    std::string error;
    std::unique_ptr<platform::Console> con = platform::open_terminal_console(error);
    if (!con) {
        std::fprintf(stderr, "coinboard: %s\n", error.c_str());
        return 1;
    }
    Engine e;
    e.RANDOM.seed(seed);
    e.THREADS = threads;
    return PLAY(e, *con);
}

}  // namespace coinboard
