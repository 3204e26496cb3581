/*
 * Builds the lines of full-screen text pages and shows them on the console until a key dismisses
 * them. The move list and the results are first turned into plain vectors of UTF-8 strings,
 * without touching the console, and one shared scroller then draws them, repainting the whole page
 * after each key until Esc. Text is converted to code page 437 only at the moment it is written.
 * Nothing is kept between calls, and the screen underneath is not restored on return.
 */
#include "coinboard/pages.h"

#include <cerrno>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "coinboard/results.h"
#include "coinboard/screen.h"
#include "platform/files/file_errors.h"
#include "platform/files/shown_name.h"
#include "platform/system/cp437.h"

namespace coinboard {

namespace {

using namespace platform::colour;

// The lines a page has below its title and above its last line.
constexpr int kFirstLine = 3;
// Rows 3 to 21 hold the list, notes included; row 24 holds the key prompt.
constexpr int kPageLines = 19;

// Leaves white on black set, which the lines written afterwards rely on.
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

// Right-aligns by adding spaces in front; text already as wide as the column comes back whole, so
// it pushes later columns right rather than losing digits.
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
        "?, F5             un conseil : algorithme du joueur ou Expert (O)",
        "Échap             l'ordinateur joue tout de suite ; quitte une question",
        "R, Inser          reprendre le dernier coup",
        "F3                rejouer un coup repris",
        "F2                la liste des coups",
        "F4, >             les résultats des parties finies, gardés dans un fichier",
        "S, Suppr          sauver la partie : NOM.PRT, NOM tel que tapé (un chemin)",
        "C, F9             charger une partie (.PRT n'est pas ajouté s'il y est)",
        "N                 nouvelle partie",
        "O, Fin            les joueurs : humain ou ordinateur, algorithme,",
        "                  profondeur et temps par coup (0 : sans limite), conseil",
        "F                 quitter",
        "Ctrl-L            redessiner l'écran        F1   cette aide",
        "Entre deux ordinateurs, les touches agissent après le coup en cours.",
    };
    // The 21 help lines fill rows 3 to 23, right up to the prompt on row 24: one more line would
    // be overwritten by it.
    start_page(con, "Aide");
    int y = kFirstLine;
    for (const char* line : kLines) write_at(con, 3, y++, line);
    write_at(con, 3, 24, "< Appuyez sur une touche... >");
    // An extended key arrives as 0 and then a second code; that code is read here too, or the
    // caller would take it for a new key.
    if (con.read_key() == 0) con.read_key();
}

// Replays the game from the starting board, because a coin's value and label can only be read
// while it is still on its square. HISTORY is used from index 1 to MOVE_COUNT.
std::vector<std::string> move_list_lines(const Engine& e) {
    std::vector<std::string> lines;
    Board board = e.START_BOARD;
    std::array<int, 2> score{};
    for (int i = 1; i <= e.MOVE_COUNT; ++i) {
        // Odd moves belong to side 0, shown as Joueur 1: move 1 gives 0, move 2 gives 1.
        const int side = (i - 1) % 2;
        const int s = e.HISTORY[i];
        score[side] += COIN_VALUE[board[s]];
        // Column 1, row 3 becomes "A3". The braces make a string of two characters; a row must be
        // a single digit.
        const std::string square{static_cast<char>('A' + square_col(s) - 1), static_cast<char>('0' + square_row(s))};
        std::string line = padded(std::to_string(i), 3) + "   Joueur " + std::to_string(side + 1) + "   " + square +
                           "     " + COIN_LABEL[board[s]] + "     " + padded(tenths(score[0]), 8) + "   " +
                           padded(tenths(score[1]), 8);
        // Emptied only after both the score and the line have read the coin.
        board[s] = kEmpty;
        lines.push_back(line);
    }
    if (GAME_OVER(e)) lines.push_back(result_text(e));
    return lines;
}

namespace {

// Lines a page at a time below a title and a heading, the latest first
// when there are more than a page: the arrows, PgUp and PgDn scroll, Esc
// leaves. notes are written on the lines between the list and the keys.
void show_scrolling(platform::Console& con, const std::string& title, const std::string& heading,
                    const std::vector<std::string>& lines, const std::string& empty,
                    const std::vector<std::string>& notes = {}) {
    // Each note takes one row from the list: with 2 notes, 17 list rows remain (3 to 19) and the
    // notes go on rows 20 and 21.
    const int page_lines = kPageLines - static_cast<int>(notes.size());
    // The highest first line that still fills the page: 40 lines at 19 a page give 21, showing
    // indexes 21 to 39. A list that fits gives 0, so scrolling does nothing.
    const int last_top = std::max(0, static_cast<int>(lines.size()) - page_lines);
    int top = last_top;
    for (;;) {
        start_page(con, title);
        write_at(con, 3, 2, heading);
        if (lines.empty()) write_at(con, 3, kFirstLine, empty);
        for (int i = 0; i < page_lines && top + i < static_cast<int>(lines.size()); ++i)
            write_at(con, 3, kFirstLine + i, lines[top + i]);
        for (std::size_t i = 0; i < notes.size(); ++i)
            write_at(con, 3, kFirstLine + page_lines + static_cast<int>(i), notes[i]);
        write_at(con, 3, 24, "< Flèches, PgPréc, PgSuiv : défiler   Échap : retour >");
        const int key = read_whole_key(con);
        if (key == platform::kEscapeKey) return;
        if (key == 0x100 + platform::scan::kUp) top = std::max(0, top - 1);
        if (key == 0x100 + platform::scan::kDown) top = std::min(last_top, top + 1);
        if (key == 0x100 + platform::scan::kPageUp) top = std::max(0, top - page_lines);
        if (key == 0x100 + platform::scan::kPageDown) top = std::min(last_top, top + page_lines);
    }
}

// The counterpart of padded: spaces go behind, for left-aligned columns. Width is counted in
// bytes, so it matches screen columns only for single-byte characters.
std::string left_padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

void show_move_list(const Engine& e, platform::Console& con) {
    // The heading's spacing is matched by hand to the widths in move_list_lines; change both
    // together.
    show_scrolling(con, "Coups de la partie", " N°   Trait      Case   Pièce    Score 1    Score 2", move_list_lines(e),
                   "Aucun coup.");
}

std::string setting_label(const SideSetting& s) {
    if (!s.computer) return "Humain";
    std::string name = algorithm_name(s.letter);
    // For a name that is empty or all blanks, find_last_not_of returns npos, and npos + 1 wraps to
    // 0: everything is erased and the letter takes over below.
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.empty()) name = std::string(1, s.letter);
    name += ' ';
    name += std::to_string(s.depth);
    // Zero seconds means no time limit, so only the depth is shown.
    if (s.seconds != 0) {
        name += ' ';
        name += std::to_string(s.seconds);
        name += " s";
    }
    return name;
}

// Each pair must have at least one game, since the margin is divided by the number of games.
std::vector<std::string> results_lines(const std::vector<PairSummary>& pairs) {
    std::vector<std::string> lines;
    for (const PairSummary& p : pairs) {
        // The average margin in tenths, rounded half away from zero.
        const long long twice = 2 * p.margin / p.games;
        // A margin of 7 over 2 games gives twice = 7, then (7 + 1) / 2 = 4 for 3.5; -7 gives -4.
        // Integer division drops the rest towards zero, hence the step away from zero first.
        const long long average = (twice + (twice > 0 ? 1 : twice < 0 ? -1 : 0)) / 2;
        // The sign comes from the rounded average, so -1 over 3 games, which rounds to 0, shows
        // none.
        std::string margin(average > 0 ? "+" : average < 0 ? "-" : "");
        margin += score_text(static_cast<int>(std::llabs(average)));
        // The widths add up to 77, so a row written from column 3 ends at column 79. They must
        // agree with the heading in show_results.
        lines.push_back(left_padded(setting_label(p.sides[0]), 20) + left_padded(setting_label(p.sides[1]), 20) +
                        padded(std::to_string(p.games), 7) + padded(std::to_string(p.wins), 8) +
                        padded(std::to_string(p.draws), 7) + padded(std::to_string(p.losses), 8) + padded(margin, 7));
    }
    return lines;
}

void show_results(platform::Console& con, const std::string& dir) {
    std::vector<std::string> notes;
    std::vector<std::string> lines;
    if (dir.empty()) {
        notes.push_back("Pas de dossier pour les résultats (HOME n'est pas donné).");
    } else {
        const std::string path = dir + "/" + kResultsFileName;
        ResultsText record;
        // EFBIG is the record's own bound (kMaxResultsBytes), not the
        // system's file-size limit that file_reason words.
        if (const int error = read_results(path, record); error != 0)
            notes.push_back("Lecture impossible : " + (error == EFBIG ? std::string("fichier de plus de 4 Mio, laissé tel quel")
                                                                      : platform::file_reason(error)));
        // Runs after a failed read too, on whatever the record then holds.
        lines = results_lines(summarise(record.games));
        if (record.damaged > 0)
            notes.push_back(std::to_string(record.damaged) +
                            (record.damaged == 1 ? " ligne abîmée, passée et gardée dans le fichier"
                                                 : " lignes abîmées, passées et gardées dans le fichier"));
        std::string shown = platform::shown_name(path);
        // With the 10 characters of "Fichier : ", 67 more reach column 79. A longer path keeps its
        // last 64 characters after the dots, because the file's name is at the end.
        if (shown.size() > 67) shown = "..." + shown.substr(shown.size() - 64);
        notes.push_back("Fichier : " + shown);
    }
    // At most three notes can have been added, which leaves the list 16 rows or more.
    show_scrolling(con, "Résultats des parties (par réglages des joueurs)",
                   "Joueur 1            Joueur 2            Parties Gagnées Nulles Perdues  Écart", lines,
                   "Aucune partie finie enregistrée.", notes);
}

}  // namespace coinboard
