// The game as a person plays it on the text console: the main loop, the
// keys of the human's turn and the end-of-game message.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "coinboard/engine/board.h"
#include "platform/terminal/console.h"

namespace coinboard {

// The console's own state beside the engine: the square under the cursor,
// the key of the last command, line 22's note, the moves F3 can play again
// and the game as last saved.
struct GameLoop {
    GameLoop(Engine& e, platform::Console& con) : engine(e), console(con) {}
    Engine& engine;
    platform::Console& console;
    int cursor_col = 5;
    int cursor_row = 5;
    char last_key = ' ';
    // A short line (a hint, a square that cannot be taken, a save, the
    // computer's move, "F1 : aide") that stays on line 22 until the next key.
    std::string note;
    // The moves as they were before the take-backs: entries MOVE_COUNT + 1
    // to redo_count are those F3 plays again, until a different move is
    // played.
    std::array<uint8_t, 82> redo_moves{};
    uint8_t redo_count = 0;
    // The moves as last dealt, saved or loaded: N and F ask before losing
    // other ones.
    std::array<uint8_t, 82> kept_moves{};
    uint8_t kept_count = 0;
    // The record of results: whether finished games are added to it (not
    // in the tests), the folder it is kept in (empty when there is none),
    // and the game on the board's part in it: a game counts once, with the
    // result it first ended with, and only when a move of it was played
    // here (a game loaded finished is not added again).
    bool keep_results = false;
    std::string results_dir;
    bool result_due = false;
    bool result_added = false;
    // Each trouble with the record is told once a run.
    bool told_unwritable = false;
    bool told_damaged = false;
};

// One step of the cursor by a keypad digit, kept within the 3 by 3 block
// around the marker and on the board.
void MOVE_CURSOR(const Engine& e, char key, int& col, int& row);

// The result of the game on line 22; returns the first key pressed once it
// shows (keys typed before are dropped), a character upper-cased, or
// platform::kExtendedKey plus an extended key's second code.
int END_MESSAGE(const Engine& e, platform::Console& con);

// "?": searches the position for the side to move with its own letter and
// depth, as the computer would, or, when the Options chose Expert for the
// hint, with Expert in the side's time limit (1 s without one), on a copy
// of the engine; puts the cursor on the square found and names it with its
// value on line 22.
void hint(GameLoop& g);

// "E4": a square's column letter and row digit.
std::string square_name(int col, int row);

// F3: plays again the next move a take-back removed, and the computer's
// reply after it, as "R" took them back.
void redo(GameLoop& g);

// Whether N and F would lose moves: the game's moves differ from those
// last dealt, saved or loaded.
bool unsaved(const GameLoop& g);

// The game just ended, added to the record when it is due; a record that
// cannot be written or holds damaged lines is said on line 22 (once a
// run), and the game goes on.
void add_to_results(GameLoop& g);

// The short reason line 22 gives for a record not written (0: no folder).
std::string results_error_text(int error);

// Redraws, lets the computer play or reads the human's key, until "F". In
// a game between two computers the keys typed act between the moves. At
// the end message F1, F2, F4, R, S, O, C and F act on the finished game,
// the arrows, a click, "?" and Esc do nothing, and any other key deals a
// new game.
void GAME_LOOP(GameLoop& g);

// The defaults, the screen, the first deal and the loop; the text cursor is
// put back at the end; finished games are added to the record in
// results_dir when one is given (an empty one: the record cannot be kept).
// Returns the exit status, 0.
int play(Engine& e, platform::Console& con, std::optional<std::string> results_dir = std::nullopt);

// Deals from the given seed and plays on the text console until the player
// leaves, the computer searching with `threads` threads; returns the
// process's exit status. Without mouse the terminal keeps the mouse for
// its own text selection.
// Finished games are added to the record in the user's data folder.
int run_console(uint32_t seed, unsigned threads, bool mouse = true);

}  // namespace coinboard
