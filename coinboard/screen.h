// What coinboard draws outside the dialogue line: the frame of the screen,
// the board with its coins, the cursor square and one panel per side.
#pragma once

#include <cstdint>
#include <string>

#include "coinboard/engine/board.h"
#include "platform/console.h"

namespace coinboard {

// Hides the text cursor, clears the screen and draws the column letters,
// the row numbers and the menu bar.
void DRAW_SCREEN(platform::Console& con);

// Puts the text cursor back to its normal shape, as the program leaves it.
void restore_cursor(platform::Console& con);

// One playing square s (12 to 100) with its grid lines and coin label.
void DRAW_CELL(const Engine& e, platform::Console& con, int s);

void DRAW_BOARD(const Engine& e, platform::Console& con);

// The square under the cursor, blinking on cyan.
void DRAW_CURSOR(const Engine& e, platform::Console& con, int col, int row);

// The side's kind, score, algorithm and the figures of its last search.
void DRAW_PANEL(const Engine& e, platform::Console& con, int b);

void DRAW_PANELS(const Engine& e, platform::Console& con);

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
