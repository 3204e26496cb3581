#include "coinboard/engine/position.h"

namespace coinboard {

namespace {

// Where the last ply gathers the neighbour in direction d (1 to 8).
constexpr std::array<uint8_t, 9> kLaneOfDirection = {0, 1, 2, 3, 11, 13, 5, 6, 7};
// Where moves_of finds it: register A or B and the byte (0x80: not there).
constexpr std::array<uint8_t, 9> kMoveLaneAOfDirection = {0, 0, 1, 2, 0x80, 8, 0x80, 0x80, 0x80};
constexpr std::array<uint8_t, 9> kMoveLaneBOfDirection = {0, 0x80, 0x80, 0x80, 3, 0x80, 8, 9, 10};

constexpr auto kCodeTable = [] {
    std::array<uint8_t, 256> codes{};
    codes.fill(kEmpty);
    for (uint8_t code = 0; code < kEmpty; ++code) codes[COIN_VALUE[code]] = code;
    return codes;
}();

}  // namespace

uint8_t code_of(uint8_t value) { return kCodeTable[value]; }

Position position_of(const SearchState& state) {
    Position p;
    for (int i = 1; i <= kBoardCells; ++i) p.cells[kCellOffset + i] = static_cast<uint8_t>(COIN_VALUE[state.BOARD[i]]);
    p.DIFF = state.DIFF;
    p.stop = state.stop;
    for (int s = 0; s <= kBoardCells; ++s) {
        Neighbours& n = p.neighbours[s];
        n.lane.fill(0x80);
        n.move_lane_a.fill(0x80);
        n.move_lane_b.fill(0x80);
        n.step.fill(0);
        n.back.fill(0);
        n.dir.fill(0);
        n.count = 0;
        if (s < 12 || s > 100 || BOARD_TEMPLATE[s] == kBorder) continue;
        // Insertion in direction order behind every coin at least as high:
        // the order of GEN_MOVES.
        for (int d = 1; d <= 8; ++d) {
            const uint8_t value = cell(p, s + DIRECTION[d]);
            if (value == 0) continue;
            int i = n.count++;
            while (i > 0 && cell(p, s + n.step[i - 1]) < value) {
                n.step[i] = n.step[i - 1];
                n.dir[i] = n.dir[i - 1];
                n.lane[i] = n.lane[i - 1];
                n.move_lane_a[i] = n.move_lane_a[i - 1];
                n.move_lane_b[i] = n.move_lane_b[i - 1];
                --i;
            }
            n.step[i] = static_cast<int8_t>(DIRECTION[d]);
            n.dir[i] = static_cast<uint8_t>(d);
            n.lane[i] = kLaneOfDirection[d];
            n.move_lane_a[i] = kMoveLaneAOfDirection[d];
            n.move_lane_b[i] = kMoveLaneBOfDirection[d];
        }
    }
    // The back bits, once every list is known.
    for (int s = 12; s <= 100; ++s) {
        Neighbours& n = p.neighbours[s];
        for (int i = 0; i < n.count; ++i) {
            const Neighbours& m = p.neighbours[s + n.step[i]];
            for (int j = 0; j < m.count; ++j)
                if (m.step[j] == -n.step[i]) n.back[i] = static_cast<uint8_t>(1u << j);
        }
    }
    return p;
}

}  // namespace coinboard
