// What coinboard draws outside the dialogue line: the frame of the screen,
// the board with its coins, the cursor square and one panel per side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "coinboard/engine/board.h"
#include "platform/terminal/console.h"

namespace coinboard {

// Line 22, where the game speaks to the player, from column 10 to 79: the
// end message, the thinking line, the dialogues' questions and the short
// notes (a hint, a save, the computer's move). Each text covers whatever
// the one before it left.
inline constexpr int kLine22X = 10;
inline constexpr int kLine22Y = 22;
inline constexpr std::size_t kLine22Width = 70;

// The text at the start of line 22, the rest of it blanked.
void show_on_line22(platform::Console& con, std::string_view text);
void blank_line22(platform::Console& con);

// Hides the text cursor, clears the screen and draws the column letters,
// the row numbers and the menu bar.
void DRAW_SCREEN(platform::Console& con);

// Puts the text cursor back to its normal shape, as the program leaves it.
void restore_cursor(platform::Console& con);

// One playing square s (12 to 100) with its grid lines and coin label.
void DRAW_CELL(const Game& g, platform::Console& con, int s);

// Every square, the marker's shown as "▒▒▒" (the cursor, when it stands
// there, covers it).
void DRAW_BOARD(const Game& g, platform::Console& con);

// The square under the cursor, blinking on cyan.
void DRAW_CURSOR(const Game& g, platform::Console& con, int col, int row);

// The side's kind, score, algorithm and the figures of its last search.
void DRAW_PANEL(const Engine& e, platform::Console& con, int b);

// Both panels, then below them the game's state: the move to be played
// ("Coup 12") and the coins left on the board ("Reste 48.3"), or once the
// game is over its result on two lines ("Fin : 50.2 - 58.7", "ORDI gagne").
void DRAW_PANELS(const Engine& e, platform::Console& con);

// Side b as the panels, the move line and the result name it: "JOUEUR" or
// "ORDI", with the side's number when both sides are of one kind
// ("ORDI 1", "JOUEUR 2").
std::string side_name(const Players& players, int b);

// The value of the coins still on the board, in tenths.
int coins_left(const Game& g);

// A finished game's result in one line: "JOUEUR 50.2 - ORDI 58.7 : ORDI
// gagne", or "... : partie nulle".
std::string result_text(const Engine& e);

// A score as the result writes it, one decimal without leading blanks.
std::string score_text(int tenths_value);

// The display name of an algorithm letter ("IterPVS  ", 9 characters), 9
// blanks for a letter the screen does not know.
const char* algorithm_name(char letter);

// A value counted in tenths with one decimal, right-aligned in 6 characters.
std::string tenths(int value);

// The panel's root value: "  Vict" or "  Déf." for a decided game, else tenths.
std::string eval_text(int16_t value);

// A counter as the panel writes it, always 9 characters: up to 9 digits
// right-aligned in 6 (a wider number takes the room it needs) and padded;
// from 10 digits on the whole millions and "M" (2847123456 is "2847M"),
// right-aligned; past 8 digits of millions, thousands of millions ("G").
std::string counter_text(uint64_t value);

}  // namespace coinboard
