// The dialogues of line 22: the player set-up of the "O" command and the
// file name prompts of "S" and "C".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "coinboard/engine/board.h"
#include "platform/terminal/console.h"

namespace coinboard {

// Reads one key and upper-cases it (only a to z change).
char read_upper_key(platform::Console& con);

// Sets up side 0, then side 1, then who gives the hint. Esc at any prompt
// leaves the dialogue with every setting as it was.
void OPTIONS(Players& players, platform::Console& con);

// "Conseil par :" the side's own algorithm (A) or Expert (X). False when
// Esc left it, the setting unchanged.
bool ask_hint_by(Players& players, platform::Console& con);

// Human or computer for side b; for a computer its algorithm and depth.
// False when Esc left it, with side b's settings unchanged.
bool SETUP_PLAYER(Players& players, platform::Console& con, int b);

// The integer at the start of a typed line: blanks first, then an optional
// sign and decimal digits, or "$" and hexadecimal digits, up to the next
// blank; the rest of the line is ignored. False when the line holds no such
// number or it lies outside the 16-bit range.
bool parse_integer(std::string_view line, int& value);

// Asks for a depth until the entry is an integer whose low 8 bits are not 0,
// and returns those bits; nothing when Esc leaves the prompt.
std::optional<uint8_t> ask_depth(platform::Console& con);

// After the depth: the seconds a move may take, 0 (no limit) to 3600,
// asked until the entry is one (Enter alone is 0); nothing when Esc
// leaves the prompt.
inline constexpr int kMaxTimeLimit = 3600;
std::optional<uint16_t> ask_time_limit(platform::Console& con);

// The prompt for a file name, then the save. Esc at the prompt writes
// nothing; a name of blanks only or one that ends in "/" is refused, and
// note then says why. A name that ends in ".PRT" in any case gets no
// second one (game_file_name). A failed save shows its reason until a key
// is pressed. True when the game was saved; note then becomes "Partie
// sauvée : NAME.PRT".
bool ASK_SAVE(const Game& game, platform::Console& con, std::string& note);

// The prompt for a file name, then the load; on success col and row become
// the marker's and note "Partie chargée : NAME.PRT", on a failure or Esc
// the game and the cursor stay as they were. True when a game was loaded.
bool ASK_LOAD(Game& game, platform::Console& con, int& col, int& row, std::string& note);

// The French line for a failed load with its run-time error number, shown
// on line 22 until a key is pressed.
std::string file_error_text(int number);
void show_file_error(platform::Console& con, int number);

// The line for a failed save: the file module's reason for what failed.
std::string save_error_text(int error);

// The text and "< Appuyez sur une touche... >" when both fit line 22; a
// text too long for it is cut.
std::string with_any_key(const std::string& text);

// A line on line 22 until a key is pressed; line 22 is blank after it.
void show_until_key(platform::Console& con, const std::string& text);

}  // namespace coinboard
