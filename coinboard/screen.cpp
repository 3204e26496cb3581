#include "coinboard/screen.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "coinboard/engine/values.h"
#include "platform/system/cp437.h"

namespace coinboard {

using namespace platform::colour;

namespace {

// Text padded with blanks to width on the left (right-aligned) or right.
std::string right_aligned(std::string text, std::size_t width) {
    // The test also protects the subtraction, which is unsigned and would wrap for a longer text;
    // such a text comes back uncut.
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string left_aligned(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// The widths of the panel's figure fields, each as wide as its widest
// figure, so that a figure covers whatever the one before it left.
constexpr std::size_t kDepthField = 9;    // "Prof:255 "
constexpr std::size_t kEvalField = 8;     // "-1649.9", and the human side's 8 blanks
// Written from column x + 61, nine characters end at x + 69, just before the other side's panel
// begins.
constexpr std::size_t kCounterField = 9;  // the counter lines' 6 characters and 3 blanks

int coin_colour(uint8_t k) {
    if (k <= 2) return kLightGreen;
    if (k <= 5) return kLightRed;
    return kYellow;
}

void write_at(platform::Console& con, int x, int y, const std::string& text) {
    con.goto_xy(x, y);
    con.write(text);
}

// The game's state below the panels, under their titles from column 61 of
// lines 20 and 21 (free of the board there) at every screen height; each
// line covers the rest of the panels' columns.
constexpr int kStateX = 61;
constexpr int kStateY = 20;
constexpr std::size_t kStateWidth = 19;

void draw_game_state(const Engine& e, platform::Console& con) {
    std::string first;
    std::string second;
    if (GAME_OVER(e)) {
        first = "Fin : " + score_text(e.SCORE[0]) + " - " + score_text(e.SCORE[1]);
        if (e.SCORE[0] == e.SCORE[1])
            second = "Partie nulle";
        else
            second = side_name(e, e.SCORE[0] > e.SCORE[1] ? 0 : 1) + " gagne";
        con.text_color(kYellow);
    } else {
        first = "Coup " + std::to_string(e.MOVE_COUNT + 1);
        second = "Reste " + score_text(coins_left(e));
        con.text_color(kWhite);
    }
    write_at(con, kStateX, kStateY, left_aligned(first, kStateWidth));
    write_at(con, kStateX, kStateY + 1, left_aligned(second, kStateWidth));
    con.text_color(kWhite);
}

}  // namespace

const char* algorithm_name(char letter) {
    switch (letter) {
        case kMinimaxLetter: return "Minimax  ";
        case kAlphaBetaLetter: return "AlphaBeta";
        case kScoutLetter: return "Scout    ";
        case kPvSearchLetter: return "PVSearch ";
        case kIterPvsLetter: return "IterPVS  ";
        case kExpertLetter: return "Expert   ";
        default: return "         ";
    }
}

std::string side_name(const Players& players, int b) {
    std::string name = players.IS_COMPUTER[b] ? "ORDI" : "JOUEUR";
    if (players.IS_COMPUTER[0] == players.IS_COMPUTER[1]) {
        name += ' ';
        name += static_cast<char>('1' + b);
    }
    return name;
}

int coins_left(const Game& g) {
    int total = 0;
    for (int s = 12; s <= 100; ++s) total += COIN_VALUE[g.BOARD[s]];
    return total;
}

std::string score_text(int tenths_value) {
    std::string text = tenths(tenths_value);
    return text.substr(text.find_first_not_of(' '));
}

std::string result_text(const Engine& e) {
    std::string text = side_name(e, 0) + " " + score_text(e.SCORE[0]) + " - " + side_name(e, 1) + " " +
                       score_text(e.SCORE[1]) + " : ";
    if (e.SCORE[0] == e.SCORE[1]) return text + "partie nulle";
    return text + side_name(e, e.SCORE[0] > e.SCORE[1] ? 0 : 1) + " gagne";
}

void show_on_line22(platform::Console& con, std::string_view text) {
    con.goto_xy(kLine22X, kLine22Y);
    // A longer text (a note naming a long path) would run into line 23.
    con.write(text.substr(0, kLine22Width));
    if (text.size() < kLine22Width) con.write(std::string(kLine22Width - text.size(), ' '));
}

void blank_line22(platform::Console& con) { show_on_line22(con, {}); }

std::string tenths(int value) {
    // The sign is written apart because the division drops it for small values: -7 gives 0 and 7,
    // hence "  -0.7".
    std::string text = value < 0 ? "-" : "";
    const int magnitude = std::abs(value);
    text += std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
    return right_aligned(text, 6);
}

std::string counter_text(uint64_t value) {
    if (value <= 999'999'999) return left_aligned(right_aligned(std::to_string(value), 6), kCounterField);
    // Whole millions; past 8 digits of them, whole units of a thousand
    // times more, so that the figure never leaves the field.
    static constexpr char kUnit[] = {'M', 'G', 'T'};
    uint64_t scaled = value / 1'000'000;
    std::size_t unit = 0;
    // 123456789012345 gives 123456789 millions, one digit too many, and so becomes "  123456G".
    // The largest 64-bit value stops at "18446744T", which just fills the field.
    while (scaled > 99'999'999 && unit + 1 < std::size(kUnit)) {
        scaled /= 1000;
        ++unit;
    }
    return right_aligned(std::to_string(scaled) + kUnit[unit], kCounterField);
}

std::string eval_text(int16_t value) {
    if (value >= kWinBonus) return "  Vict";
    if (value <= -kWinBonus) {
        // Converted before any padding: "é" is two bytes in UTF-8 but one in CP437, and
        // left_aligned counts bytes.
        static const std::string lost = platform::utf8_to_cp437("  Déf.");
        return lost;
    }
    return tenths(value);
}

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

void restore_cursor(platform::Console& con) {
    con.set_cursor_shape(platform::Console::kNormalCursorStart, platform::Console::kNormalCursorEnd);
}

void DRAW_CELL(const Game& g, platform::Console& con, int s) {
    static const std::string grid_line = platform::utf8_to_cp437("┼─────┼");
    static const std::string cell_left = platform::utf8_to_cp437("│ ");
    static const std::string cell_right = platform::utf8_to_cp437(" │");
    const uint8_t k = g.BOARD[s];
    if (k >= kBorder) return;
    const int col = square_col(s);
    const int row = square_row(s);
    const int x0 = 6 * col - 2;
    const int y0 = 2 * row;
    con.text_color(kWhite);
    write_at(con, x0, y0, grid_line);
    write_at(con, x0, y0 + 1, cell_left);
    con.text_color(coin_colour(k));
    con.write(COIN_LABEL[k]);
    con.text_color(kWhite);
    con.write(cell_right);
    write_at(con, x0, y0 + 2, grid_line);
}

void DRAW_BOARD(const Game& g, platform::Console& con) {
    con.text_background(kBlue);
    for (int s = 12; s <= 100; ++s) DRAW_CELL(g, con, s);
    // The square the next move starts from stays findable when the cursor
    // has left it.
    static const std::string shade = platform::utf8_to_cp437("▒▒▒");
    con.text_color(kWhite);
    write_at(con, 6 * g.MARKER_COL, 2 * g.MARKER_ROW + 1, shade);
    con.text_color(kLightGrey);
}

void DRAW_CURSOR(const Game& g, platform::Console& con, int col, int row) {
    static const std::string full_blocks = platform::utf8_to_cp437("███");
    con.goto_xy(6 * col, 2 * row + 1);
    con.text_background(kCyan);
    const uint8_t k = g.BOARD[square_index(col, row)];
    con.text_color((k == kEmpty ? kBlue : coin_colour(k)) + kBlink);
    con.write(k == kEmpty ? std::string_view(full_blocks) : COIN_LABEL[k]);
    con.text_color(kWhite);
}

void DRAW_PANEL(const Engine& e, platform::Console& con, int b) {
    const int x = 10 * b;
    const bool computer = e.IS_COMPUTER[b];
    con.text_background(kBlack);
    con.text_color(b == e.SIDE ? kGreen : kWhite);
    // Eight columns: "JOUEUR 2" is the widest name, and each name covers the
    // one before it.
    const std::string name = side_name(e, b);
    write_at(con, x + 61, 2, left_aligned(name == "ORDI" ? " ORDI " : name, 8));
    con.text_color(kYellow);
    write_at(con, x + 60, 4, tenths(e.SCORE[b]));
    con.text_color(kWhite);
    write_at(con, x + 60, 6, computer ? algorithm_name(e.ALGORITHM[b]) : "         ");

    if (!computer) {
        const std::string blanks(8, ' ');
        write_at(con, x + 60, 7, std::string(kDepthField, ' '));
        write_at(con, x + 62, 9, blanks);
        write_at(con, x + 60, 10, std::string(kEvalField, ' '));
        write_at(con, x + 62, 12, blanks);
        for (int y : {13, 16, 19}) write_at(con, x + 61, y, std::string(kCounterField, ' '));
        for (int y : {15, 18}) write_at(con, x + 61, y, blanks);
        return;
    }
    // A computer side still to move keeps the figures of its previous move.
    if (b == e.SIDE) return;

    // Under a time limit the figures are those of the deepest depth done.
    const int depth = e.TIME_LIMIT[b] != 0 && e.LAST_DEPTH != 0 ? e.LAST_DEPTH : e.DEPTH[b];
    write_at(con, x + 60, 7, left_aligned("Prof:" + std::to_string(depth) + " ", kDepthField));
    write_at(con, x + 62, 9, "Eval");
    // A stopped search has counted, but its root value is no value.
    write_at(con, x + 60, 10, left_aligned(e.LAST_STOPPED ? "    --" : eval_text(e.LAST_EVAL), kEvalField));
    write_at(con, x + 62, 12, "Noeuds");
    write_at(con, x + 61, 13, counter_text(e.NODES));
    write_at(con, x + 61, 15, "Branches");
    write_at(con, x + 61, 16, counter_text(e.BRANCHES));
    write_at(con, x + 61, 18, "Feuilles");
    write_at(con, x + 61, 19, counter_text(e.LEAVES));
}

void DRAW_PANELS(const Engine& e, platform::Console& con) {
    DRAW_PANEL(e, con, 0);
    DRAW_PANEL(e, con, 1);
    draw_game_state(e, con);
}

}  // namespace coinboard
