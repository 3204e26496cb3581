// The dialogues of line 22: the player set-up of the "O" command and the
// file name prompts of "S" and "C".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "coinboard/engine/board.h"
#include "platform/console.h"

namespace coinboard {

// Reads one key and upper-cases it (only a to z change).
char read_upper_key(platform::Console& con);

// Sets up side 0, then side 1. Esc at any prompt leaves the dialogue with
// both sides' settings as they were.
void OPTIONS(Engine& e, platform::Console& con);

// Human or computer for side b; for a computer its algorithm and depth.
// False when Esc left it, with side b's settings unchanged.
bool SETUP_PLAYER(Engine& e, platform::Console& con, int b);

// The integer at the start of a typed line: blanks first, then an optional
// sign and decimal digits, or "$" and hexadecimal digits, up to the next
// blank; the rest of the line is ignored. False when the line holds no such
// number or it lies outside the 16-bit range.
bool parse_integer(std::string_view line, int& value);

// Asks for a depth until the entry is an integer whose low 8 bits are not 0,
// and returns those bits; nothing when Esc leaves the prompt.
std::optional<uint8_t> ask_depth(platform::Console& con);

// The prompt for a file name, then the save; a failure shows its line.
// Esc at the prompt writes nothing.
void ASK_SAVE(const Engine& e, platform::Console& con);

// The prompt for a file name, then the load; on success col and row become
// the marker's, on a failure or Esc the game and the cursor stay as they were.
void ASK_LOAD(Engine& e, platform::Console& con, int& col, int& row);

// The French line for a failed file operation with its run-time error
// number, shown on line 22 until a key is pressed.
std::string file_error_text(int number);
void show_file_error(platform::Console& con, int number);

}  // namespace coinboard
