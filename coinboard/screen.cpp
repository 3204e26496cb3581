#include "coinboard/screen.h"

#include <cstdlib>
#include <string>

#include "coinboard/evaluation.h"

namespace coinboard {

using namespace platform::colour;

namespace {

// Code page 437: the grid lines and the full block.
constexpr const char* GRID_LINE = "\xC5\xC4\xC4\xC4\xC4\xC4\xC5";  // ┼─────┼
constexpr const char* CELL_LEFT = "\xB3 ";                          // │ and a blank
constexpr const char* CELL_RIGHT = " \xB3";
constexpr const char* FULL_BLOCKS = "\xDB\xDB\xDB";

// A value counted in tenths, with one decimal, right-aligned in 6 characters.
std::string tenths(int value) {
    std::string text = value < 0 ? "-" : "";
    const int magnitude = std::abs(value);
    text += std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
    if (text.size() < 6) text.insert(0, 6 - text.size(), ' ');
    return text;
}

int coin_colour(uint8_t k) {
    if (k <= 2) return kLightGreen;
    if (k <= 5) return kLightRed;
    return kYellow;
}

const char* algorithm_name(char letter) {
    switch (letter) {
        case MINIMAX_LETTER: return "Minimax  ";
        case ALPHA_BETA_LETTER: return "AlphaBeta";
        case SCOUT_LETTER: return "Scout    ";
        case PV_SEARCH_LETTER: return "PVSearch ";
        case ITER_PVS_LETTER: return "IterPVS  ";
        default: return "         ";
    }
}

void write_at(platform::Console& con, int x, int y, const std::string& text) {
    con.goto_xy(x, y);
    con.write(text);
}

void write_counter(platform::Console& con, int x, int y, long value) {
    con.goto_xy(x, y);
    con.write_number(value, 6);
    con.write("   ");
}

}  // namespace

void DRAW_SCREEN(platform::Console& con) {
    con.set_cursor_shape(platform::Console::kHiddenCursor, platform::Console::kHiddenCursor);
    con.text_color(kWhite);
    con.text_background(kBlack);
    con.clr_scr();
    con.goto_xy(7, 1);
    con.write_line("A     B     C     D     E     F     G     H     I");
    for (int i = 1; i <= 9; ++i) {
        con.goto_xy(1, 2 * i + 1);
        con.write_number(i, 2);
    }
    con.text_background(kLightGrey);
    con.text_color(kBlue);
    write_at(con, 3, 24, " (S)auve ");
    write_at(con, 15, 24, " (C)harge ");
    write_at(con, 28, 24, " (R)etour ");
    write_at(con, 41, 24, " (N)ouveau ");
    write_at(con, 55, 24, " (O)ptions ");
    write_at(con, 69, 24, " (F)in ");
}

void RESTORE_CURSOR(platform::Console& con) {
    con.set_cursor_shape(platform::Console::kNormalCursorStart, platform::Console::kNormalCursorEnd);
}

void DRAW_CELL(const Engine& e, platform::Console& con, int s) {
    const uint8_t k = e.BOARD[s];
    if (k >= BORDER) return;
    const int col = square_col(s);
    const int row = square_row(s);
    const int x0 = 6 * col - 2;
    const int y0 = 2 * row;
    con.text_color(kWhite);
    write_at(con, x0, y0, GRID_LINE);
    write_at(con, x0, y0 + 1, CELL_LEFT);
    con.text_color(coin_colour(k));
    con.write(COIN_LABEL[k]);
    con.text_color(kWhite);
    con.write(CELL_RIGHT);
    write_at(con, x0, y0 + 2, GRID_LINE);
}

void DRAW_BOARD(const Engine& e, platform::Console& con) {
    con.text_background(kBlue);
    for (int s = 12; s <= 100; ++s) DRAW_CELL(e, con, s);
    con.text_color(kLightGrey);
}

void DRAW_CURSOR(const Engine& e, platform::Console& con, int col, int row) {
    con.goto_xy(6 * col, 2 * row + 1);
    con.text_background(kCyan);
    const uint8_t k = e.BOARD[square_index(col, row)];
    con.text_color((k == EMPTY ? kBlue : coin_colour(k)) + kBlink);
    con.write(k == EMPTY ? FULL_BLOCKS : COIN_LABEL[k]);
    con.text_color(kWhite);
}

void DRAW_PANEL(const Engine& e, platform::Console& con, int b) {
    const int x = 10 * b;
    const bool computer = e.IS_COMPUTER[b];
    con.text_background(kBlack);
    con.text_color(b == e.SIDE ? kGreen : kWhite);
    write_at(con, x + 61, 2, computer ? " ORDI " : "JOUEUR");
    con.text_color(kYellow);
    write_at(con, x + 60, 4, tenths(e.SCORE[b]));
    con.text_color(kWhite);
    write_at(con, x + 60, 6, computer ? algorithm_name(e.ALGORITHM[b]) : "         ");

    if (!computer) {
        const std::string blanks(8, ' ');
        write_at(con, x + 60, 7, blanks);
        write_at(con, x + 62, 9, blanks);
        write_at(con, x + 60, 10, blanks);
        write_at(con, x + 62, 12, blanks);
        for (int y : {13, 15, 16, 18, 19}) write_at(con, x + 61, y, blanks);
        return;
    }
    // A computer side still to move keeps the figures of its previous move.
    if (b == e.SIDE) return;

    write_at(con, x + 60, 7, "Prof:" + std::to_string(e.DEPTH[b]) + " ");
    write_at(con, x + 62, 9, "Eval");
    if (e.LAST_EVAL >= WIN_BONUS)
        write_at(con, x + 60, 10, "  Vict");
    else if (e.LAST_EVAL <= -WIN_BONUS)
        write_at(con, x + 60, 10, "  D\x82" "f.");
    else
        write_at(con, x + 60, 10, tenths(e.LAST_EVAL));
    write_at(con, x + 62, 12, "Noeuds");
    write_counter(con, x + 61, 13, e.NODES);
    write_at(con, x + 61, 15, "Branches");
    write_counter(con, x + 61, 16, e.BRANCHES);
    write_at(con, x + 61, 18, "Feuilles");
    write_counter(con, x + 61, 19, e.LEAVES);
}

void DRAW_PANELS(const Engine& e, platform::Console& con) {
    DRAW_PANEL(e, con, 0);
    DRAW_PANEL(e, con, 1);
}

}  // namespace coinboard
