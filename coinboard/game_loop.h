// The game as a person plays it on the text console: the main loop, the
// keys of the human's turn and the end-of-game message.
#pragma once

#include <cstdint>
#include <string>

#include "coinboard/engine/board.h"
#include "platform/console.h"

namespace coinboard {

// The console's own state beside the engine: the square under the cursor,
// the key of the last command, and whether line 22 holds a message (a
// hint, a square that cannot be taken) that the next key clears.
struct GameLoop {
    Engine& engine;
    platform::Console& console;
    int cursor_col = 5;
    int cursor_row = 5;
    char last_key = ' ';
    bool message_shown = false;
};

// One step of the cursor by a keypad digit, kept within the 3 by 3 block
// around the marker and on the board.
void MOVE_CURSOR(const Engine& e, char key, int& col, int& row);

// The result of the game on line 22; returns the key that dismissed it,
// upper-cased.
char END_MESSAGE(const Engine& e, platform::Console& con);

// "?": searches the position for the side to move with its own letter and
// depth, as the computer would, on a copy of the engine; puts the cursor on
// the square found and names it with its value on line 22.
void hint(GameLoop& g);

// "E4": a square's column letter and row digit.
std::string square_name(int col, int row);

// Redraws, lets the computer play or reads the human's key, until "F".
void GAME_LOOP(GameLoop& g);

// The defaults, the screen, the first deal and the loop; the text cursor is
// put back at the end. Returns the exit status, 0.
int play(Engine& e, platform::Console& con);

// Deals from the given seed and plays on the text console until the player
// leaves, the computer searching with `threads` threads; returns the
// process's exit status. Without mouse the terminal keeps the mouse for
// its own text selection.
int run_console(uint32_t seed, unsigned threads, bool mouse = true);

}  // namespace coinboard
