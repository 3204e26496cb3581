// Game files NAME.PRT: the 111 cells of the board as dealt, the number of
// moves N, then the N squares taken; 112 + N bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "coinboard/engine/board.h"

namespace coinboard {

// The run-time error number for a file that is not a valid game: wrong
// length, a cell that breaks the board layout, too many moves or an
// illegal move.
inline constexpr int kMalformedGameFile = 154;

// The file a typed name stands for: name + ".PRT", or the name itself when
// it already ends in ".PRT" in any case ("abc.prt" stays "abc.prt").
std::string game_file_name(const std::string& name);

// Writes the game to game_file_name(name), replacing the file only once
// the new one is complete. Returns 0, or the run-time error number of the
// failure.
int SAVE_GAME(const Game& g, const std::string& name);

// The same for a file named by its whole path; returns 0 or the error of
// platform/files/replacement.h (an errno value or a refusal), which
// platform::file_reason words in French.
int save_game_file(const Game& g, const std::string& path);

// Reads game_file_name(name), checks it whole and replays it; returns 0 and the
// marker's column and row, or the run-time error number of platform/system/runtime.h
// (error::kFileNotFound, error::kReadPastEnd for a file too short...) or
// kMalformedGameFile, with the game untouched.
int LOAD_GAME(Game& g, const std::string& name, int& col, int& row);

// The same for a file named by its whole path.
int load_game_file(Game& g, const std::string& path);

// The same check and replay for the bytes of a file already read.
int load_game_bytes(Game& g, const uint8_t* data, std::size_t size);

}  // namespace coinboard
