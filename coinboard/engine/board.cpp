/*
 * Deals the board, lists and plays moves on it, and rebuilds earlier positions. NEW_GAME keeps the
 * dealt board in START_BOARD, and play_move empties squares and records them in HISTORY; TAKE_BACK
 * relies on both, shortening MOVE_COUNT and letting REPLAY run the remaining moves from the deal.
 * The ring of border cells lets neighbour scans start from any playing square without a bounds
 * check.
 */
#include "coinboard/engine/board.h"

#include <cstdlib>

namespace coinboard {

namespace {

constexpr Board make_template() {
    Board b{};
    for (int i = 0; i <= kBoardCells; ++i) b[i] = kBorder;
    // Columns and rows 1 to 9 cover indices 12 to 100; the 0 written here marks a square still to
    // be dealt.
    for (int col = 1; col <= 9; ++col)
        for (int row = 1; row <= 9; ++row) b[square_index(col, row)] = 0;
    b[kCentre] = kEmpty;
    return b;
}

}  // namespace

const Board BOARD_TEMPLATE = make_template();

void Random::seed(uint64_t s) { state = s; }

// splitmix64: small, fast and good enough for dealing coins.
double Random::next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly, so the result stays below 1.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

void set_defaults(Engine& e) {
    e.IS_COMPUTER = {false, true};
    e.ALGORITHM = {kAlphaBetaLetter, kIterPvsLetter};
    e.DEPTH = {10, 10};
}

void NEW_GAME(Engine& e) {
    e.BOARD = BOARD_TEMPLATE;
    set_marker(e, kCentre);
    e.SCORE = {0, 0};
    e.SIDE = 0;
    e.NODES = 0;
    e.BRANCHES = 0;
    e.LEAVES = 0;
    e.LAST_EVAL = 0;
    e.LAST_STOPPED = false;
    for (int i = 12; i <= 100; ++i) {
        // Skips the border and the centre, which the template sets to 9 and 8.
        if (e.BOARD[i] != 0) continue;
        double r = e.random.next();
        uint8_t code = 0;
        // The first threshold below r decides: 0.6 passes 0.56 at k = 3 and gives code 4. At 0.08
        // or less none is passed and the code stays 0.
        for (int k = 0; k < 7; ++k) {
            if (r > COIN_THRESHOLD[k]) {
                code = static_cast<uint8_t>(7 - k);
                break;
            }
        }
        e.BOARD[i] = code;
    }
    e.START_BOARD = e.BOARD;
    e.HISTORY = {};
    e.MOVE_COUNT = 0;
}

void GEN_MOVES(const Board& board, int square, MoveList& list) {
    list.count = 0;
    for (int d = 1; d <= 8; ++d) {
        const int t = square + DIRECTION[d];
        const uint8_t k = board[t];
        if (k >= kEmpty) continue;
        int i = list.count++;
        // The strict comparison stops behind an equal coin: codes 3, 5, 3 end as 5, 3, 3 with the
        // first 3 still ahead.
        while (i > 0 && list.coin[i - 1] < k) {
            list.square[i] = list.square[i - 1];
            list.coin[i] = list.coin[i - 1];
            --i;
        }
        list.square[i] = static_cast<uint8_t>(t);
        list.coin[i] = k;
    }
}

void set_marker(Game& g, int square) {
    g.MARKER = square;
    g.MARKER_COL = square_col(square);
    g.MARKER_ROW = square_row(square);
}

void play_move(Game& g, int s) {
    // The coin has to be scored before its cell is emptied, as an empty cell is worth 0.
    g.SCORE[g.SIDE] = static_cast<int16_t>(g.SCORE[g.SIDE] + COIN_VALUE[g.BOARD[s]]);
    g.BOARD[s] = kEmpty;
    g.SIDE = kOtherSide[g.SIDE];
    set_marker(g, s);
    g.MOVE_COUNT = static_cast<uint8_t>(g.MOVE_COUNT + 1);
    g.HISTORY[g.MOVE_COUNT] = static_cast<uint8_t>(s);
}

void PLAY_HUMAN(Game& g, int col, int row) {
    int s = square_index(col, row);
    // These distances are the sizes of the DIRECTION steps. A step that wraps into the next column
    // lands on a border cell, which the cell test below refuses.
    int distance = std::abs(g.MARKER - s);
    bool touches = distance == 1 || distance == 9 || distance == 10 || distance == 11;
    // The column and row may come from anywhere; only a real board index is
    // looked at.
    if (!touches || s < 1 || s > kBoardCells || g.BOARD[s] >= kEmpty) return;
    // A game holds at most 80 moves, so a legal move always fits HISTORY.
    play_move(g, s);
}

bool GAME_OVER(const Game& g) {
    for (int d = 1; d <= 8; ++d)
        if (g.BOARD[g.MARKER + DIRECTION[d]] < kEmpty) return false;
    return true;
}

// Needs n to be no more than the moves recorded. MOVE_COUNT is left alone, so the caller sets it;
// with n = 0 the marker returns to the centre.
void REPLAY(Game& g, int n) {
    g.BOARD = g.START_BOARD;
    g.SCORE = {0, 0};
    g.SIDE = 0;
    int last = kCentre;
    for (int i = 1; i <= n; ++i) {
        int s = g.HISTORY[i];
        last = s;
        g.SCORE[g.SIDE] = static_cast<int16_t>(g.SCORE[g.SIDE] + COIN_VALUE[g.BOARD[s]]);
        g.BOARD[s] = kEmpty;
        g.SIDE = kOtherSide[g.SIDE];
    }
    set_marker(g, last);
}

SearchState search_state(const Game& g, const SearchControl& control, unsigned threads) {
    SearchState s;
    static_cast<SearchControl&>(s) = control;
    s.BOARD = g.BOARD;
    s.MARKER = g.MARKER;
    // With scores 30 and 45 and side 1 to move, DIFF is 15.
    s.DIFF = static_cast<int16_t>(g.SCORE[g.SIDE] - g.SCORE[kOtherSide[g.SIDE]]);
    s.threads = threads;
    return s;
}

void TAKE_BACK(Engine& e, int& col, int& row) {
    int last_mover = kOtherSide[e.SIDE];
    // Against a computer, 6 moves become 4 and the human is to move again. If the computer's
    // opening move is the only one, 1 - 2 is raised to 0.
    int k = e.MOVE_COUNT - (e.IS_COMPUTER[last_mover] ? 2 : 1);
    if (k < 0) k = 0;
    e.MOVE_COUNT = static_cast<uint8_t>(k);
    REPLAY(e, k);
    col = e.MARKER_COL;
    row = e.MARKER_ROW;
}

}  // namespace coinboard
