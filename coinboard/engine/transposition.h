// Expert's memory of positions: what a search found out about a position,
// found again when the position comes back, in this search or a later one.
//
// A position is its board (which cells are empty: coins never change,
// cells only empty), its marker and its score difference DIFF. The key is
// a Zobrist hash of the first two, with DIFF mixed in: the end score is
// not linear in DIFF, so two positions that differ only by it are two.
// The side to move needs no key of its own: a board with n empty cells has
// had n - 1 moves.
//
// The table is buckets of four entries, one cache line each. Threads
// share it without a lock: each entry is two 64-bit words, written and
// read on their own, and the first is the key XOR the second, so that an
// entry torn by two writers reads as no entry at all. An entry's move is
// checked against the position before it is played, so even a true
// collision of two keys costs a wrong value, never a wrong move.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "coinboard/engine/board.h"

namespace coinboard {

// What a stored value says of the position's value.
enum class Bound : uint8_t { kNone = 0, kUpper = 1, kLower = 2, kExact = 3 };

struct TableEntry {
    int16_t value = 0;
    uint8_t move = 0;   // the square of the best or cutting move, 0 for none
    uint8_t depth = 0;  // how deep the value was searched
    Bound bound = Bound::kNone;
};

// The random numbers of the keys: one for each cell that is empty and one
// for each square the marker may stand on.
struct ZobristKeys {
    std::array<uint64_t, kBoardCells + 1> empty;
    std::array<uint64_t, kBoardCells + 1> marker;
};

extern const ZobristKeys kZobrist;

// The key of a board (its empty playing squares) with the marker on square.
uint64_t board_key(const Board& board, int square);

// The part of the key that DIFF gives.
inline uint64_t diff_key(int16_t diff) {
    uint64_t z = static_cast<uint64_t>(static_cast<uint16_t>(diff)) * 0x9E3779B97F4A7C15ull;
    return z ^ (z >> 29);
}

class TranspositionTable {
  public:
    explicit TranspositionTable(std::size_t mib);

    std::size_t mib() const { return mib_; }

    // Forgets everything.
    void clear();
    // A new move's search: entries of earlier ones give way first.
    void new_search() { age_ = static_cast<uint8_t>((age_ + 1) & kAgeMask); }

    // Starts loading key's bucket, for a probe a little later.
    void prefetch(uint64_t key) const { __builtin_prefetch(&slots_[(key & bucket_mask_) * kBucket]); }

    bool probe(uint64_t key, TableEntry& out) const {
        const Slot* bucket = &slots_[(key & bucket_mask_) * kBucket];
        for (int i = 0; i < kBucket; ++i) {
            const uint64_t data = bucket[i].data.load(std::memory_order_relaxed);
            const uint64_t check = bucket[i].check.load(std::memory_order_relaxed);
            if ((check ^ data) != key || data == 0) continue;
            out = unpack(data);
            return true;
        }
        return false;
    }

    // Keeps the entry for key, taking the place of the same key's entry
    // when it was searched less deep (or in an earlier search), else of the
    // bucket's entry that is worth least: the shallowest, the oldest first.
    void store(uint64_t key, int16_t value, Bound bound, int depth, int move) {
        Slot* bucket = &slots_[(key & bucket_mask_) * kBucket];
        Slot* victim = nullptr;
        int worst = 1 << 30;
        for (int i = 0; i < kBucket; ++i) {
            const uint64_t data = bucket[i].data.load(std::memory_order_relaxed);
            const uint64_t check = bucket[i].check.load(std::memory_order_relaxed);
            if ((check ^ data) == key && data != 0) {
                const TableEntry old = unpack(data);
                const bool same_search = ((data >> 40) & kAgeMask) == age_;
                if (same_search && old.depth > depth && bound != Bound::kExact) return;
                if (move == 0) move = old.move;
                victim = &bucket[i];
                break;
            }
            const int age_gap = (age_ - static_cast<int>((data >> 40) & kAgeMask)) & kAgeMask;
            const int worth = data == 0 ? -(1 << 20) : static_cast<int>((data >> 24) & 0xFF) - 8 * age_gap;
            if (worth < worst) {
                worst = worth;
                victim = &bucket[i];
            }
        }
        const uint64_t data = static_cast<uint64_t>(static_cast<uint16_t>(value)) |
                              static_cast<uint64_t>(move & 0xFF) << 16 |
                              static_cast<uint64_t>(depth < 255 ? depth : 255) << 24 |
                              static_cast<uint64_t>(bound) << 32 | static_cast<uint64_t>(age_) << 40 |
                              uint64_t{1} << 48;  // never 0: 0 is an empty slot
        victim->data.store(data, std::memory_order_relaxed);
        victim->check.store(key ^ data, std::memory_order_relaxed);
    }

  private:
    static constexpr int kBucket = 4;
    static constexpr uint8_t kAgeMask = 63;

    struct Slot {
        std::atomic<uint64_t> check{0};
        std::atomic<uint64_t> data{0};
    };

    static TableEntry unpack(uint64_t data) {
        TableEntry e;
        e.value = static_cast<int16_t>(data & 0xFFFF);
        e.move = static_cast<uint8_t>(data >> 16);
        e.depth = static_cast<uint8_t>(data >> 24);
        e.bound = static_cast<Bound>((data >> 32) & 3);
        return e;
    }

    std::size_t mib_;
    std::unique_ptr<Slot[]> slots_;
    uint64_t bucket_mask_ = 0;
    uint8_t age_ = 0;
};

}  // namespace coinboard
