// Expert's search of one depth: principal variation search over a
// Position (position.h) with the transposition table, the table's move
// first, then the killer moves of the ply, then the moves with the best
// history, then the highest coin. Positions at depth 2 and their last
// ply are searched as AlphaBeta searches them (position.h's last ply);
// the table and the ordering start at depth 3. The iterations, the
// aspiration windows, the clock and the threads are expert.cpp's.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "coinboard/engine/position.h"
#include "coinboard/engine/transposition.h"

namespace coinboard {

// What every thread of one Expert search reads to know when to stop.
struct ExpertControl {
    const std::atomic<bool>* user_stop = nullptr;  // Esc, or the console's clock
    std::atomic<bool> done{false};                 // the search is over: helpers leave
    bool timed = false;
    std::chrono::steady_clock::time_point deadline{};
};

// One thread's search: its board, its ordering memory and its root.
struct ExpertWorker {
    Position p;
    TranspositionTable* table = nullptr;
    uint64_t key_mask = ~uint64_t{0};  // tests narrow it to force collisions
    bool reductions = true;            // late moves searched less deep first
    int table_plies = 255;             // the table is used this many plies from the root at most
    const ExpertControl* control = nullptr;
    uint64_t hash = 0;  // the key of the board and the marker, without DIFF
    uint32_t polls = 0;
    bool stopped = false;
    // Two moves per ply that last cut off there.
    std::array<std::array<uint8_t, 2>, 128> killers{};
    // For each square and its neighbour i, how much that move has cut.
    std::array<std::array<uint32_t, 8>, kBoardCells + 1> history{};
    int root = 0;           // the marker's square
    int root_best = 0;      // the root's best move established in this depth's search (0: none yet)
    int16_t root_value = 0;
};

// The value of the root to depth (1 or more) within (alpha, beta),
// fail-soft as ALPHA_BETA; root_best the best move (the last move that
// raised alpha once stopped, 0 if none did). A stopped search returns a
// value that means nothing.
struct ExpertProcedures {
    int16_t (*search_root)(ExpertWorker& w, int depth, int16_t alpha, int16_t beta);
};

// Built for any processor, with SSE4.1 and POPCNT, and with AVX2 (the last
// two on x86-64 only, with null procedures elsewhere), as the five.
extern const ExpertProcedures kPlainExpert;
extern const ExpertProcedures kSse41Expert;
extern const ExpertProcedures kAvx2Expert;

}  // namespace coinboard
