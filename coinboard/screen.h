// What coinboard draws outside the dialogue line: the frame of the screen,
// the board with its coins, the cursor square and one panel per side.
#pragma once

#include "coinboard/board.h"
#include "platform/console.h"

namespace coinboard {

// Hides the text cursor, clears the screen and draws the column letters,
// the row numbers and the menu bar.
void DRAW_SCREEN(platform::Console& con);

// Puts the text cursor back to its normal shape, as the program leaves it.
void RESTORE_CURSOR(platform::Console& con);

// One playing square s (12 to 100) with its grid lines and coin label.
void DRAW_CELL(const Engine& e, platform::Console& con, int s);

void DRAW_BOARD(const Engine& e, platform::Console& con);

// The square under the cursor, blinking on cyan.
void DRAW_CURSOR(const Engine& e, platform::Console& con, int col, int row);

// The side's kind, score, algorithm and the figures of its last search.
void DRAW_PANEL(const Engine& e, platform::Console& con, int b);

void DRAW_PANELS(const Engine& e, platform::Console& con);

}  // namespace coinboard
