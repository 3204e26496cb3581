// What the searches share: the score difference kept up to date by making
// and unmaking moves, the value of a finished position and of a last-level
// move, and the counters.
#pragma once

#include <cstdint>

#if defined(__SSE4_1__)
#include <smmintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "coinboard/board.h"

namespace coinboard {

// Every maximum in a search starts here, below any value a position can have.
inline constexpr int16_t MIN_VALUE = -32000;
inline constexpr int16_t MAX_VALUE = 32000;
inline constexpr int16_t WIN_BONUS = 16500;

inline void COUNT(uint64_t& counter, uint64_t n = 1) { counter += n; }

// True once whoever started the search has asked it to stop. A relaxed
// load: the searches read it only at nodes far above the leaves.
inline bool STOPPED(const Engine& e) { return e.STOP != nullptr && e.STOP->load(std::memory_order_relaxed); }

// The move onto s takes coin k: the side to move changes, so the difference
// is negated before the coin is counted. Unmaking does the same arithmetic.
// DIFF is read before the board is written: a store to a byte of the
// board may, for the compiler, change any member, and reading first lets it
// keep the difference in a register instead of reloading it.
inline void MAKE_MOVE(Engine& e, int s, uint8_t k) {
    const int16_t diff = e.DIFF;
    e.BOARD[s] = EMPTY;
    e.DIFF = static_cast<int16_t>(-diff - COIN_VALUE[k]);
}

inline void UNMAKE_MOVE(Engine& e, int s, uint8_t k) {
    const int16_t diff = e.DIFF;
    e.BOARD[s] = k;
    e.DIFF = static_cast<int16_t>(-diff - COIN_VALUE[k]);
}

// The value of a search position whose side to move has no move.
inline int16_t END_SCORE(const Engine& e) {
    if (e.DIFF > 0) return static_cast<int16_t>(e.DIFF + WIN_BONUS);
    if (e.DIFF < 0) return static_cast<int16_t>(e.DIFF - WIN_BONUS);
    return 0;
}

// The highest coin value among the eight cells around the playing square s
// (12 to 100); empty and border cells count 0. The values are compared as
// unsigned bytes (they all fit).
inline int16_t BEST_NEIGHBOUR(const Engine& e, int s) {
    const uint8_t* cell = e.BOARD.data() + s;
#if defined(__SSE4_1__)
    // The coin values rise with the code, so the best neighbour holds the
    // highest code below 8. Two loads of 16 cells, from s - 11 and from
    // s - 4 (both inside cells 1 to 111), hold the eight neighbours; one
    // blend of 16-bit words gathers them (bytes 0, 1, 2 and 10 from the
    // first load, 5, 13, 14 and 15 from the second). One exclusive or then
    // turns a neighbour's code into its rank, 7 - code for a coin and 15 or
    // 14 for an empty or border cell, and every other byte into 240 or
    // more, so that the lowest byte is the rank of the best neighbour. The
    // chain is kept short because the searches' cut-offs wait on it.
    const __m128i to_rank = _mm_setr_epi8(7, 7, 7, -16, -16, 7, -16, -16, -16, -16, 7, -16, -16, 7, 7, 7);
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell - 11));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell - 4));
    __m128i r = _mm_xor_si128(_mm_blend_epi16(a, b, 0xC4), to_rank);
    // Each 16-bit word becomes the lower of its two bytes, zero-extended,
    // so that one minimum search over the words finds the lowest byte.
    __m128i m = _mm_minpos_epu16(_mm_min_epu8(r, _mm_srli_epi16(r, 8)));
    // The rank's value by a byte shuffle: ranks 0 to 7 name a coin, 14 and
    // 15 none.
    const __m128i rank_value = _mm_setr_epi8(static_cast<char>(200), 100, 50, 20, 10, 5, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    return static_cast<int16_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(rank_value, m)) & 0xFF);
#elif defined(__SSE2__)
    // The same ranks from 7 - code, where empty and border cells wrap
    // round to 255 and 254, without the blend, the word minimum and the
    // shuffle: each load's other bytes are pushed to 255.
    const __m128i seven = _mm_set1_epi8(7);
    const __m128i others_a = _mm_setr_epi8(0, 0, 0, -1, -1, -1, -1, -1, -1, -1, 0, -1, 0, -1, -1, -1);
    const __m128i others_b = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0);
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell - 11));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell - 4));
    __m128i m = _mm_min_epu8(_mm_or_si128(_mm_sub_epi8(seven, a), others_a),
                             _mm_or_si128(_mm_sub_epi8(seven, b), others_b));
    m = _mm_min_epu8(m, _mm_srli_si128(m, 8));
    m = _mm_min_epu8(m, _mm_srli_si128(m, 4));
    m = _mm_min_epu8(m, _mm_srli_si128(m, 2));
    m = _mm_min_epu8(m, _mm_srli_si128(m, 1));
    // Ranks 0 to 7 name a coin; 254 and 255 (no coin around) end in 14 and 15.
    static constexpr int16_t RANK_VALUE[16] = {200, 100, 50, 20, 10, 5, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    return RANK_VALUE[_mm_cvtsi128_si32(m) & 15];
#else
    uint8_t v[8];
    for (int d = 0; d < 8; ++d) v[d] = static_cast<uint8_t>(COIN_VALUE[cell[DIRECTION[d + 1]]]);
    // Pairwise, so that the comparisons do not wait on one another.
    auto larger = [](uint8_t a, uint8_t b) { return a > b ? a : b; };
    return larger(larger(larger(v[0], v[1]), larger(v[2], v[3])), larger(larger(v[4], v[5]), larger(v[6], v[7])));
#endif
}

// The value after the move onto s, seen from the side that moves next
// (the caller negates it), computed without making the move. LEAF_VALUE
// leaves the counting to the caller, which also knows the coin code k on s
// from its move list.
inline int16_t LEAF_VALUE(const Engine& e, int s, uint8_t k) {
    int16_t m = BEST_NEIGHBOUR(e, s);
    return static_cast<int16_t>(m - e.DIFF - COIN_VALUE[k]);
}

inline int16_t LEAF_EVAL(Engine& e, int s) {
    COUNT(e.LEAVES);
    return LEAF_VALUE(e, s, e.BOARD[s]);
}

}  // namespace coinboard
