// Games between two settings of the computer, without a terminal: how
// strength is measured. Every deal is played twice, each setting having
// side 0 (who moves first) once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coinboard/engine/board.h"

namespace coinboard {

// An algorithm letter with a depth, a time per move or both: "I:20",
// "X:1s", "X:0.2s", "A:12:1s".
struct MatchSetting {
    std::string text;
    char letter = kAlphaBetaLetter;
    uint8_t depth = 0;   // 0: none (as deep as the time allows)
    double seconds = 0;  // 0: none
};

// The setting of text, or nothing when it is not one.
std::optional<MatchSetting> parse_setting(std::string_view text);

struct MatchOptions {
    MatchSetting first;
    MatchSetting second;
    unsigned games = 2;
    uint64_t seed = 1;     // deal k (0, 1, ...) is dealt from seed + k
    unsigned threads = 1;  // each search's
    unsigned jobs = 1;     // games played at once
    unsigned table_mib = 64;
};

struct GameRecord {
    uint64_t deal_seed = 0;
    bool first_moves_first = true;  // the first setting had side 0
    std::vector<uint8_t> moves;     // the squares taken, in order
    std::array<int16_t, 2> score{};  // side 0's and side 1's, in tenths of a franc
};

// The computer's move for the side to move with `seconds` to think, a
// clock of its own setting e.stop at the limit. Depth 0 is no depth: as
// deep as the time allows.
void clocked_move(Engine& e, uint8_t depth, double seconds, int& col, int& row);

// Game i: deal i / 2, the first setting on side 0 when i is even.
GameRecord play_match_game(const MatchOptions& o, unsigned game);

struct SettingResult {
    unsigned wins = 0;
    unsigned draws = 0;
    unsigned losses = 0;
    double points = 0;
    double score = 0;  // per cent of the points
    double elo = 0;
    double elo_low = 0;  // the 95 % interval, by a normal approximation
    double elo_high = 0;
    double margin = 0;   // the average of its score minus the other's, in francs
};

struct MatchResult {
    std::vector<GameRecord> games;
    SettingResult first;
    SettingResult second;
};

// The figures of the games played so far, from both settings' sides.
void tally(MatchResult& r);

// Plays every game, `jobs` at once, and tells `progress` (standard error)
// after each one: games done and the first setting's score so far.
MatchResult run_match(const MatchOptions& o, std::FILE* progress);

// One line per setting, then the JSON line.
void print_match(const MatchOptions& o, const MatchResult& r, std::FILE* out);

// A game per line: its number, the deal's seed, the settings of sides 0
// and 1, the scores, and the squares taken ("D5 C4 ..."); the seed deals
// the same board as `coinboard --seed`.
void write_games(const MatchOptions& o, const MatchResult& r, std::FILE* out);

}  // namespace coinboard
