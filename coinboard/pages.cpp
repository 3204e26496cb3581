#include "coinboard/pages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "coinboard/screen.h"
#include "platform/cp437.h"

namespace coinboard {

namespace {

using namespace platform::colour;

// The lines a page has below its title and above its last line.
constexpr int kFirstLine = 3;
constexpr int kPageLines = 19;

void start_page(platform::Console& con, const std::string& title) {
    con.text_color(kWhite);
    con.text_background(kBlack);
    con.clr_scr();
    con.goto_xy(3, 1);
    con.text_color(kYellow);
    con.write(platform::utf8_to_cp437(title));
    con.text_color(kWhite);
}

void write_at(platform::Console& con, int x, int y, const std::string& text) {
    con.goto_xy(x, y);
    con.write(platform::utf8_to_cp437(text));
}

// A key as one: an extended key's second code, 0x100 above the characters.
int read_whole_key(platform::Console& con) {
    const int key = con.read_key();
    return key == 0 ? 0x100 + con.read_key() : key;
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

}  // namespace

void show_help(platform::Console& con) {
    static const char* const kLines[] = {
        "Chaque joueur prend à son tour une pièce sur une case voisine de la",
        "dernière prise (le repère ▒▒▒) et en gagne la valeur. La partie finit",
        "quand le repère n'a plus de pièce autour de lui : le plus riche gagne.",
        "",
        "Pavé, flèches     déplacer le curseur autour du repère",
        "Entrée            prendre la pièce sous le curseur",
        "Souris            un clic amène le curseur, un second clic prend",
        "?, F5             un conseil de l'ordinateur",
        "Échap             l'ordinateur joue tout de suite ; quitte une question",
        "R, Inser          reprendre le dernier coup",
        "F3                rejouer un coup repris",
        "F2                la liste des coups",
        "S, Suppr          sauver la partie (NOM.PRT)",
        "C, F9             charger une partie",
        "N                 nouvelle partie",
        "O, Fin            les joueurs : humain ou ordinateur, algorithme,",
        "                  profondeur et temps par coup (0 : sans limite)",
        "F                 quitter",
        "Ctrl-L            redessiner l'écran        F1   cette aide",
    };
    start_page(con, "Aide");
    int y = kFirstLine;
    for (const char* line : kLines) write_at(con, 3, y++, line);
    write_at(con, 3, 24, "< Appuyez sur une touche... >");
    if (con.read_key() == 0) con.read_key();
}

std::vector<std::string> move_list_lines(const Engine& e) {
    std::vector<std::string> lines;
    Board board = e.START_BOARD;
    std::array<int, 2> score{};
    for (int i = 1; i <= e.MOVE_COUNT; ++i) {
        const int side = (i - 1) % 2;
        const int s = e.HISTORY[i];
        score[side] += COIN_VALUE[board[s]];
        const std::string square{static_cast<char>('A' + square_col(s) - 1), static_cast<char>('0' + square_row(s))};
        std::string line = padded(std::to_string(i), 3) + "   Joueur " + std::to_string(side + 1) + "   " + square +
                           "     " + COIN_LABEL[board[s]] + "     " + padded(tenths(score[0]), 8) + "   " +
                           padded(tenths(score[1]), 8);
        board[s] = kEmpty;
        lines.push_back(line);
    }
    if (GAME_OVER(e)) lines.push_back(result_text(e));
    return lines;
}

void show_move_list(const Engine& e, platform::Console& con) {
    const std::vector<std::string> lines = move_list_lines(e);
    const int last_top = std::max(0, static_cast<int>(lines.size()) - kPageLines);
    int top = last_top;  // the latest moves first
    for (;;) {
        start_page(con, "Coups de la partie");
        write_at(con, 3, 2, " N°   Trait      Case   Pièce    Score 1    Score 2");
        if (lines.empty()) write_at(con, 3, kFirstLine, "Aucun coup.");
        for (int i = 0; i < kPageLines && top + i < static_cast<int>(lines.size()); ++i)
            write_at(con, 3, kFirstLine + i, lines[top + i]);
        write_at(con, 3, 24, "< Flèches, PgPréc, PgSuiv : défiler   Échap : retour >");
        const int key = read_whole_key(con);
        if (key == platform::kEscapeKey) return;
        if (key == 0x100 + platform::scan::kUp) top = std::max(0, top - 1);
        if (key == 0x100 + platform::scan::kDown) top = std::min(last_top, top + 1);
        if (key == 0x100 + platform::scan::kPageUp) top = std::max(0, top - kPageLines);
        if (key == 0x100 + platform::scan::kPageDown) top = std::min(last_top, top + kPageLines);
    }
}

}  // namespace coinboard
