// The record of results: every finished game is one line of a small text
// file in the user's data folder (platform/files/user_data.h), added under a lock
// so that games ending at once all keep their line:
//
//   # the header, written when the file is made; '#' lines are comments
//   2027-01-04T18:30:12Z H I:10:0 50.2 58.7
//
// the date and time (UTC), side 1's and side 2's settings ("H" a human; for
// the computer its algorithm letter, depth and time limit in seconds) and
// both totals in francs. A line that does not read so is damaged: it is
// skipped and kept as it is when the file is written again.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coinboard/engine/board.h"

namespace coinboard {

inline constexpr const char* kResultsFileName = "resultats.txt";
inline constexpr const char* kResultsLockName = "resultats.lock";
// Some 100000 games; a longer file is left alone rather than read.
inline constexpr std::size_t kMaxResultsBytes = 4u << 20;

struct SideSetting {
    bool computer = false;
    char letter = 0;  // the algorithm letter as the game has it
    int depth = 0;
    int seconds = 0;  // the time limit, 0 for none
    bool operator==(const SideSetting&) const = default;
};

struct GameResult {
    std::string date;  // "2027-01-04T18:30:12Z"
    std::array<SideSetting, 2> sides;
    std::array<int, 2> score{};  // in tenths
};

// The game as it stands, ended at `when`.
GameResult finished_game(const Engine& e, std::chrono::system_clock::time_point when);

std::string setting_text(const SideSetting& s);
std::string result_line(const GameResult& r);

// The result a line holds; nothing for a damaged line. A trailing CR is
// allowed.
std::optional<GameResult> parse_result_line(std::string_view line);

// The results of a file's text, in order, and how many lines are damaged
// (comments and blank lines are neither).
struct ResultsText {
    std::vector<GameResult> games;
    int damaged = 0;
};
ResultsText read_results_text(std::string_view text);

// Reads the record at path; a file that is not there holds no games.
// Returns 0 or the error of platform/files/files.h (EFBIG past kMaxResultsBytes).
int read_results(const std::string& path, ResultsText& out);

// Adds r to the record in the folder dir (made when missing): takes the
// lock file beside the record, reads the record, and replaces it whole
// with every line it had and r's after them. damaged becomes the number of
// damaged lines it kept. Returns 0 or the error; on an error the record is
// as it was.
int add_result(const std::string& dir, const GameResult& r, int& damaged);

// The games of each pair of settings, side 1's then side 2's, in the order
// each pair first appears: side 1's wins, draws and losses and the sum of
// its margins (its total less side 2's).
struct PairSummary {
    std::array<SideSetting, 2> sides;
    int games = 0;
    int wins = 0;
    int draws = 0;
    int losses = 0;
    long long margin = 0;  // in tenths
};
std::vector<PairSummary> summarise(const std::vector<GameResult>& games);

}  // namespace coinboard
