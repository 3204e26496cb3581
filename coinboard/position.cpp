#include "coinboard/position.h"

namespace coinboard {

namespace {

// Where the last ply gathers the neighbour in direction d (1 to 8).
constexpr std::array<uint8_t, 9> LANE_OF_DIRECTION = {0, 1, 2, 3, 11, 13, 5, 6, 7};
// Where MOVES finds it: register A or B and the byte (0x80: not there).
constexpr std::array<uint8_t, 9> MOVE_LANE_A_OF_DIRECTION = {0, 0, 1, 2, 0x80, 8, 0x80, 0x80, 0x80};
constexpr std::array<uint8_t, 9> MOVE_LANE_B_OF_DIRECTION = {0, 0x80, 0x80, 0x80, 3, 0x80, 8, 9, 10};

constexpr auto CODE_TABLE = [] {
    std::array<uint8_t, 256> codes{};
    codes.fill(EMPTY);
    for (uint8_t code = 0; code < EMPTY; ++code) codes[COIN_VALUE[code]] = code;
    return codes;
}();

}  // namespace

uint8_t CODE_OF(uint8_t value) { return CODE_TABLE[value]; }

Position POSITION_OF(const Engine& e) {
    Position p;
    for (int i = 1; i <= BOARD_CELLS; ++i) p.CELL[CELL_OFFSET + i] = static_cast<uint8_t>(COIN_VALUE[e.BOARD[i]]);
    p.DIFF = e.DIFF;
    p.STOP = e.STOP;
    for (int s = 0; s <= BOARD_CELLS; ++s) {
        Neighbours& n = p.NEIGHBOURS[s];
        n.LANE.fill(0x80);
        n.MOVE_LANE_A.fill(0x80);
        n.MOVE_LANE_B.fill(0x80);
        n.STEP.fill(0);
        n.COUNT = 0;
        if (s < 12 || s > 100 || BOARD_TEMPLATE[s] == BORDER) continue;
        // Insertion in direction order behind every coin at least as high:
        // the order of GEN_MOVES.
        for (int d = 1; d <= 8; ++d) {
            const uint8_t value = cell(p, s + DIRECTION[d]);
            if (value == 0) continue;
            int i = n.COUNT++;
            while (i > 0 && cell(p, s + n.STEP[i - 1]) < value) {
                n.STEP[i] = n.STEP[i - 1];
                n.LANE[i] = n.LANE[i - 1];
                n.MOVE_LANE_A[i] = n.MOVE_LANE_A[i - 1];
                n.MOVE_LANE_B[i] = n.MOVE_LANE_B[i - 1];
                --i;
            }
            n.STEP[i] = static_cast<int8_t>(DIRECTION[d]);
            n.LANE[i] = LANE_OF_DIRECTION[d];
            n.MOVE_LANE_A[i] = MOVE_LANE_A_OF_DIRECTION[d];
            n.MOVE_LANE_B[i] = MOVE_LANE_B_OF_DIRECTION[d];
        }
    }
    return p;
}

}  // namespace coinboard
