// The board, the coins, the moves and the game state of the coin game: the
// game's own board, as the screen, the game files and the reference
// searches see it. The engine's searches run on their own representation
// of it, position.h.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace coinboard {

// Cell codes: 0 to 7 a coin, 8 empty, 9 border.
inline constexpr uint8_t kEmpty = 8;
inline constexpr uint8_t kBorder = 9;

// The board is 11 columns of 10 cells plus one cell behind the last column,
// indexed 1 to 111 (index 0 is unused); the playing squares are 12 to 100.
inline constexpr int kBoardCells = 111;
inline constexpr int kCentre = 56;
// A game ends within 80 moves: one for each coin dealt.
inline constexpr int kMaxGameMoves = 80;

inline constexpr int square_index(int col, int row) { return 10 * col + row + 1; }
inline constexpr int square_col(int index) { return (index - 1) / 10; }
inline constexpr int square_row(int index) { return (index - 1) % 10; }

// Indexed by cell code; empty and border are worth 0, which the leaf
// evaluation relies on when it looks at every neighbour.
inline constexpr std::array<const char*, 10> COIN_LABEL = {
    "10c", "20c", "50c", "1 F", "2 F", "5 F", "10F", "20F", "   ", ""};
inline constexpr std::array<int16_t, 10> COIN_VALUE = {1, 2, 5, 10, 20, 50, 100, 200, 0, 0};

// Entries 1 to 8 (index 0 unused), the order of every scan of the neighbours.
inline constexpr std::array<int, 9> DIRECTION = {0, -11, -10, -9, -1, +1, +9, +10, +11};

// For codes 7 down to 1.
inline constexpr std::array<double, 7> COIN_THRESHOLD = {0.94, 0.84, 0.72, 0.56, 0.38, 0.22, 0.08};

using Board = std::array<uint8_t, kBoardCells + 1>;

// 9 on the border, 8 on the centre, 0 on the other playing squares.
extern const Board BOARD_TEMPLATE;

// The deal's source of uniform reals in [0, 1), seeded explicitly so that a
// deal can be repeated.
struct Random {
    uint64_t state = 0;
    void seed(uint64_t s);
    double next();
};

// Search algorithm letters.
inline constexpr char kMinimaxLetter = 'M';
inline constexpr char kAlphaBetaLetter = 'A';
inline constexpr char kScoutLetter = 'S';
inline constexpr char kPvSearchLetter = 'P';
inline constexpr char kIterPvsLetter = 'I';
// Ours, beside the five: the strongest search (expert.h).
inline constexpr char kExpertLetter = 'X';

class TranspositionTable;

// The game: the board, the marker, the side to move, the scores and the
// moves played.
struct Game {
    Board BOARD{};
    int MARKER = kCentre;
    int MARKER_COL = 5;
    int MARKER_ROW = 5;
    int SIDE = 0;
    std::array<int16_t, 2> SCORE{};
    Board START_BOARD{};
    std::array<uint8_t, 82> HISTORY{};  // entries 1 to 81
    uint8_t MOVE_COUNT = 0;
};

// The players' settings, one entry per side, which the options set and a
// computer move reads (and changes only as its result says).
struct Players {
    std::array<bool, 2> IS_COMPUTER = {false, true};
    std::array<char, 2> ALGORITHM = {kAlphaBetaLetter, kIterPvsLetter};
    std::array<uint8_t, 2> DEPTH = {10, 10};
    // Seconds a move may take, 0 for no limit: the search then deepens one
    // ply at a time up to DEPTH and plays the deepest it completed.
    std::array<uint16_t, 2> TIME_LIMIT = {0, 0};
    // The hint (?, F5) by Expert in the side's time limit (1 s without
    // one), rather than by the side's own algorithm; one for the game.
    bool hint_by_expert = false;
};

// The figures of a computer move's search, as the panel shows them: its
// counters, its root value and the depth it was searched to.
struct SearchFigures {
    uint64_t NODES = 0;
    uint64_t BRANCHES = 0;
    uint64_t LEAVES = 0;
    int16_t LAST_EVAL = 0;
    uint8_t LAST_DEPTH = 0;
    // Set when the search was stopped before it completed (Esc with no
    // time limit): the counters are what it counted, LAST_EVAL no value.
    bool LAST_STOPPED = false;
};

// What a search is run with besides its position: the stop it watches
// and Expert's memory of positions.
struct SearchControl {
    const std::atomic<bool>* stop = nullptr;  // when it reads true, a running search unwinds promptly
    // Expert's memory of positions, made at its first search with table_mib
    // MiB and kept from move to move; the copies of a control share it.
    std::shared_ptr<TranspositionTable> expert_table;
    unsigned table_mib = 64;
};

// The engine: the game, the players' settings, the last computer move's
// figures and the control of its searches, each a part of its own that a
// unit can be handed alone. The program owns one; each test makes its own.
struct Engine : Game, Players, SearchFigures, SearchControl {
    unsigned threads = 1;  // how many threads a computer move may search with
    Random random;
};

// What a search runs on: its own copy of the position (the board, the
// marker square it starts from and DIFF, the score difference from the
// side to move, all changed in place and handed back as they were), the
// threads it may use, the counters it adds to and what it has found.
struct SearchState : SearchControl {
    Board BOARD{};
    int MARKER = kCentre;
    int16_t DIFF = 0;
    unsigned threads = 1;
    uint64_t NODES = 0;
    uint64_t BRANCHES = 0;
    uint64_t LEAVES = 0;
    int root_best = 0;    // the root's best move whose value the search has established so far (0: none yet)
    uint8_t reached = 0;  // Expert: the deepest depth it completed
};

inline constexpr int kOtherSide[2] = {1, 0};

// The moves of a marker on one square, highest coin first, ties in
// direction order.
struct MoveList {
    int count = 0;
    uint8_t square[8];
    uint8_t coin[8];
};

// The player defaults: side 0 human with "A", side 1 computer with "I",
// both depths 10.
void set_defaults(Engine& e);

// Deals a new board from e.random and resets the game and the figures.
void NEW_GAME(Engine& e);

// The moves of a marker on `square`, highest coin first, equal coins in
// direction order: each coin found in direction order is sorted in behind
// every coin at least as high.
void GEN_MOVES(const Board& board, int square, MoveList& list);

// Sets MARKER with its column and row.
void set_marker(Game& g, int square);

// The playing step onto square s: score, empty cell, side, marker, history.
void play_move(Game& g, int s);

// Plays onto (col, row) when that is a legal move; otherwise changes nothing.
void PLAY_HUMAN(Game& g, int col, int row);

bool GAME_OVER(const Game& g);

// Rebuilds the position after the first n moves of HISTORY.
void REPLAY(Game& g, int n);

// The state a search of the game's position starts from: the game's board
// and marker, DIFF from its scores, and the control given.
SearchState search_state(const Game& g, const SearchControl& control = {}, unsigned threads = 1);

// Takes one move back, or two when the side that made the last move is a
// computer; returns the marker's column and row.
void TAKE_BACK(Engine& e, int& col, int& row);

}  // namespace coinboard
