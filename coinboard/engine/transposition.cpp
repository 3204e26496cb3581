#include "coinboard/engine/transposition.h"

#include <bit>
#include <new>

#include "platform/system/runtime.h"

namespace coinboard {

namespace {

constexpr uint64_t splitmix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

// Fixed numbers, so that a search is the same from run to run.
const ZobristKeys kZobrist = [] {
    ZobristKeys z{};
    uint64_t state = 0xC0DEB0A2Dull;
    for (auto& k : z.empty) k = splitmix(state);
    for (auto& k : z.marker) k = splitmix(state);
    return z;
}();

uint64_t board_key(const Board& board, int square) {
    uint64_t key = kZobrist.marker[square];
    for (int i = 12; i <= 100; ++i)
        if (board[i] == kEmpty) key ^= kZobrist.empty[i];
    return key;
}

TranspositionTable::TranspositionTable(std::size_t mib) : mib_(mib) {
    // The largest power of two of buckets that fits.
    const std::size_t bytes = (mib == 0 ? 1 : mib) << 20;
    const std::size_t buckets = std::bit_floor(bytes / (kBucket * sizeof(Slot)));
    // --table may ask for 64 GiB: a table that cannot be had ends the run
    // with the run time's out-of-memory error, not an uncaught exception.
    slots_.reset(new (std::nothrow) Slot[buckets * kBucket]);
    if (!slots_) platform::runtime_error(platform::error::kOutOfMemory, "coinboard Expert's table");
    bucket_mask_ = buckets - 1;
}

void TranspositionTable::clear() {
    for (uint64_t i = 0; i <= bucket_mask_ * kBucket + kBucket - 1; ++i) {
        slots_[i].check.store(0, std::memory_order_relaxed);
        slots_[i].data.store(0, std::memory_order_relaxed);
    }
    age_ = 0;
}

}  // namespace coinboard
