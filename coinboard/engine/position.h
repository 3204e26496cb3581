// The board as the searches see it. Everything that makes the searches fast
// lives here: one byte per cell holding the coin's value, the neighbour
// lists sorted once per search, making and unmaking a move, the walk
// that keeps DIFF and the counters in registers, and the last ply, which
// values every move of a position at once.
//
// Cell i of the game board (index 10 * col + row + 1) is byte
// cells[kCellOffset + i]. It holds the coin's value (1 to 200), and 0 for an
// empty cell, for the border ring and for the padding around it, so that a
// neighbour needs no test before it is compared.
//
//   col:   0     1     2    ...   9    10
//   row 0 [ 1] [11] [21]  ...  [91] [101]    row 0 of column c + 1 is also
//   row 1 [ 2] [12] [22]  ...  [92] [102]    the border below column c:
//    ...  ...  ...  ...        ...   ...     stepping a row is +-1, a
//   row 9 [10] [20] [30]  ...  [100] [110]   column +-10, a diagonal +-9
//                                     [111]  or +-11.
//
// Coins never change during a search; cells only empty and refill. So the
// coin-holding neighbours of each cell are sorted once, at the start of a
// search, into the move order (highest coin first, ties in DIRECTION
// order), and a position's moves are that list with the emptied cells
// masked out: bit i of a move set stands for entry i of the list.
//
// The last ply (a position searched to depth 1) values all of its moves
// together. Around the marker square s, four 16-byte loads each hold two
// columns of five cells (rows -2 to +2), the column pairs (-2,-1), (-1,0),
// (0,+1) and (+1,+2):
//
//   byte:   0  1  2  3  4   5 .. 9   10 11 12 13 14   15
//   load   [c  c  c  c  c]  (other) [c' c' c' c' c']  (other)
//          rows -2 .. +2             rows -2 .. +2 of the next column
//
// Byte shifts give every cell the largest of its row neighbours (h2) and
// of itself and them (h3); the best coin around a candidate t in column c
// is then the largest of h3 of columns c - 1 and c + 1 and h2 of column c.
// (With AVX2, loads 0 and 2 share one 32-byte register, and loads 1 and
// 3 another, and each step is taken for both at once.)
// The eight results land in one register in the byte lanes
//
//   direction: -11 -10 -9 | +9 +10 +11 | -1 +1
//   byte:        1   2  3 |  5   6   7 | 11 13
//
// and one byte shuffle per cell (neighbours[s].lane) puts them, and the
// candidates' own coins, in move order.
//
// The three moves into positions at depths 3, 2 and 1 leave their cells
// as they are: a byte store followed by a wide load over the same cell
// waits for the store, and costs more than the whole last ply. Instead
// each position clears in its registers the squares that it knows were
// emptied: its own (left out of its loads), the square it was reached from
// (its "back" bit, cleared from its move set), and at the last ply also
// the square one ply further up (a mask of its loads).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE4_1__)
#include <smmintrin.h>
#endif

#include "coinboard/engine/board.h"
#include "coinboard/engine/values.h"

namespace coinboard {

inline constexpr int kCellOffset = 16;
// The last ply reads from cell s - 22 to cell s + 23, s being 12 to 100.
inline constexpr int kCellBytes = 144;

// A search polls its stop flag at positions this deep or deeper (and at a
// root searched to the end of the game): far enough above the leaves to
// cost nothing, close enough to stop within microseconds.
inline constexpr int kStopDepth = 6;

// The coin-holding neighbours of one cell at the start of a search, in
// move order.
struct Neighbours {
    alignas(16) std::array<uint8_t, 16> lane;  // byte of neighbour i in the last ply's registers; 0x80 past count
    // The same for the two registers of moves_of, 0x80 where the other one
    // holds the neighbour.
    alignas(16) std::array<uint8_t, 16> move_lane_a;
    alignas(16) std::array<uint8_t, 16> move_lane_b;
    std::array<int8_t, 8> step;                // from the cell to neighbour i
    std::array<uint8_t, 8> back;               // in neighbour i's move set, the bit of this cell (0: none)
    std::array<uint8_t, 8> dir;                // d of step i = DIRECTION[d]
    uint8_t count;
};

// One search's board, difference, counters and control. It is a value: a
// search on a copy leaves the original as it was.
struct Position {
    alignas(16) std::array<uint8_t, kCellBytes> cells{};
    int16_t DIFF = 0;
    uint64_t NODES = 0;
    uint64_t BRANCHES = 0;
    uint64_t LEAVES = 0;
    const std::atomic<bool>* stop = nullptr;
    bool stopped = false;  // set when stop was read true; every search then unwinds at once
    int root_depth = -1;   // the root's depth: its improvements go to root_best
    int root_best = 0;
    int16_t root_value = 0;
    std::array<Neighbours, kBoardCells + 1> neighbours{};
};

// A Position as one search procedure walks it: DIFF and the counters are
// locals, kept in registers through the inline levels, where a store to a
// member would be reloaded after every store to a cell. They go back to
// the Position when the procedure calls another one (DIFF) and when it
// ends.
// Every branch of a last ply ends in a leaf, so there the walk counts
// only the leaves, and they go to BRANCHES too at the end.
struct Walk {
    Position& p;
    int16_t DIFF;
    uint64_t NODES = 0;
    uint64_t BRANCHES = 0;  // the branches above the last plies
    uint64_t LEAVES = 0;
};

inline Walk walk_of(Position& p) { return {p, p.DIFF}; }

// Hands DIFF and the counts back to the Position.
inline void end_walk(Walk& w) {
    w.p.DIFF = w.DIFF;
    w.p.NODES += w.NODES;
    w.p.BRANCHES += w.BRANCHES + w.LEAVES;
    w.p.LEAVES += w.LEAVES;
}

// The state's board and difference as a search sees them, with the
// neighbour lists for every playing square.
Position position_of(const SearchState& state);

// The coin code of a cell value (0 to 200); 8 for 0.
uint8_t code_of(uint8_t value);

// Bit i stands for neighbours[square] entry i.
using Moves = uint32_t;

#ifdef __EMSCRIPTEN__
// A web page has no threads: the search runs on the page's own thread, and
// its stop polls call this to give the page its turn now and then
// (coinboard/thinking.cpp sets it while a search runs there). One for every
// build of the searches, so it stands outside their namespaces.
inline void (*page_turn)() = nullptr;
#endif

// The inline procedures are compiled once for each processor kind the
// searches are built for; their names differ by kind, so that no program
// mixes up two builds of one function.
#if defined(__AVX2__)
inline namespace avx2 {
#elif defined(__SSE4_1__)
inline namespace sse41 {
#else
inline namespace plain {
#endif

inline uint8_t& cell(Position& p, int square) { return p.cells[kCellOffset + square]; }
inline uint8_t cell(const Position& p, int square) { return p.cells[kCellOffset + square]; }

// The moves of a marker on square, as a set.
[[gnu::always_inline]] inline Moves moves_of(const Position& p, int square) {
    const Neighbours& n = p.neighbours[square];
#if defined(__SSE4_1__)
    // Loads that leave out the square itself, which the move that led here
    // may have left holding its coin: register A holds cells -11 to -4 and +1 to +8,
    // register B cells -4 to -1 (byte 3 is -1) and +9 to +16.
    const uint8_t* c = p.cells.data() + kCellOffset + square;
    auto load8 = [](const uint8_t* a) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)); };
    int32_t before;
    __builtin_memcpy(&before, c - 4, 4);
    const __m128i a = _mm_unpacklo_epi64(load8(c - 11), load8(c + 1));
    const __m128i b = _mm_unpacklo_epi64(_mm_cvtsi32_si128(before), load8(c + 9));
    auto lanes = [](const std::array<uint8_t, 16>& l) { return _mm_load_si128(reinterpret_cast<const __m128i*>(l.data())); };
    const __m128i own = _mm_or_si128(_mm_shuffle_epi8(a, lanes(n.move_lane_a)), _mm_shuffle_epi8(b, lanes(n.move_lane_b)));
    const Moves empty = static_cast<Moves>(_mm_movemask_epi8(_mm_cmpeq_epi8(own, _mm_setzero_si128())));
    return ~empty & ((Moves{1} << n.count) - 1);
#else
    Moves set = 0;
    for (int i = 0; i < n.count; ++i) set |= static_cast<Moves>(cell(p, square + n.step[i]) != 0) << i;
    return set;
#endif
}

// Takes the first move out of a non-empty set: its square.
[[gnu::always_inline]] inline int next_move(const Position& p, Moves& set, int square) {
    const int i = std::countr_zero(set);
    set &= set - 1;
    return square + p.neighbours[square].step[i];
}

// How the searches reached a position: the square moved from (at a root,
// the root's own square, which is empty), that square's bit in the
// position's move set (0 at a root) and the move's direction d (its step
// DIRECTION[d]; 0 at a root). The move that left `from` may not have been
// stored, so the bit is cleared from the position's moves.
struct Reached {
    int from;
    Moves back;
    uint8_t dir;
};

inline Reached root_of(int square) { return {square, 0, 0}; }

// The moves of a position on square reached as r.
[[gnu::always_inline]] inline Moves moves_of(const Position& p, int square, Reached r) { return moves_of(p, square) & ~r.back; }

// Takes the first move out of a non-empty set: its square, and how the
// position after it is reached.
[[gnu::always_inline]] inline int next_move(const Position& p, Moves& set, int square, Reached& child) {
    const int i = std::countr_zero(set);
    set &= set - 1;
    const Neighbours& n = p.neighbours[square];
    child = {square, n.back[i], n.dir[i]};
    return square + n.step[i];
}

inline int16_t END_SCORE(int16_t diff) {
    if (diff > 0) return static_cast<int16_t>(diff + kWinBonus);
    if (diff < 0) return static_cast<int16_t>(diff - kWinBonus);
    return 0;
}

// Making the move onto t empties it and changes the side to move;
// unmaking refills it. Moves into positions at depths 1 to 3 leave the
// cell as it is (see the top of this file).
constexpr bool stores(uint8_t child_depth) { return child_depth == 0 || child_depth > 3; }

[[gnu::always_inline]] inline uint8_t make_move(Walk& w, int t, uint8_t child_depth) {
    const uint8_t k = cell(w.p, t);
    if (stores(child_depth)) cell(w.p, t) = 0;
    w.DIFF = static_cast<int16_t>(-w.DIFF - k);
    return k;
}

[[gnu::always_inline]] inline void unmake_move(Walk& w, int t, uint8_t k, uint8_t child_depth) {
    if (stores(child_depth)) cell(w.p, t) = k;
    w.DIFF = static_cast<int16_t>(-w.DIFF - k);
}

// The move tree's and the threads' make and unmake, on the Position, which
// always store: the tree's own last ply values the moves one by one from
// the board.
inline uint8_t make_move(Position& p, int t) {
    const uint8_t k = cell(p, t);
    cell(p, t) = 0;
    p.DIFF = static_cast<int16_t>(-p.DIFF - k);
    return k;
}

inline void unmake_move(Position& p, int t, uint8_t k) {
    cell(p, t) = k;
    p.DIFF = static_cast<int16_t>(-p.DIFF - k);
}

// The value after the move onto t, seen from the side that moves next;
// counts a leaf. For the move tree, which values its moves one by one.
inline int16_t LEAF_EVAL(Position& p, int t) {
    ++p.LEAVES;
    uint8_t m = 0;
    for (int d = 1; d <= 8; ++d) m = std::max(m, cell(p, t + DIRECTION[d]));
    return static_cast<int16_t>(m - p.DIFF - cell(p, t));
}

// Whether the search must stop; reads stop at most once per position.
inline bool poll_stop(Position& p) {
#ifdef __EMSCRIPTEN__
    if (page_turn != nullptr) page_turn();
#endif
    if (p.stop != nullptr && p.stop->load(std::memory_order_relaxed)) p.stopped = true;
    return p.stopped;
}

inline bool polls(uint8_t depth) { return depth >= kStopDepth || depth == 0; }

// The last ply's figures for the moves from square, in move order: for
// move i, u[i] = best coin around its target - the coin taken (so that its
// value -LEAF_EVAL is DIFF - u[i]), and bit i of the returned set when the
// move exists.
struct LastPly {
#if defined(__SSE4_1__)
    __m128i u;  // 16-bit lanes; 0x7FFF where there is no move
#else
    std::array<int16_t, 8> u;
#endif
    Moves moves;
};

// For the last ply at s reached as `here` from a position reached as
// `above`, the bytes of its four loads that stay: all but s and the two
// squares above it, which the moves that led here emptied without
// storing. Indexed by above.dir and here.dir (0 and 0 at a root, which
// clears s alone; above.dir 0 below a root, which clears s and `from`).
struct alignas(32) LastPlyKeep {
    std::array<std::array<uint8_t, 16>, 4> slot;  // loads 0, 2, 1, 3: the pairs of a 32-byte register
};

inline constexpr int kLastPlyLoadStart[4] = {-22, -12, -2, 8};
inline constexpr int kLastPlySlot[4] = {0, 2, 1, 3};

inline constexpr auto kLastPlyKeep = [] {
    std::array<std::array<LastPlyKeep, 9>, 9> keep{};
    for (int above = 0; above <= 8; ++above) {
        for (int here = 0; here <= 8; ++here) {
            const int from = -DIRECTION[here];
            const int from2 = from - DIRECTION[above];
            for (int k = 0; k < 4; ++k) {
                for (int b = 0; b < 16; ++b) {
                    const int at = kLastPlyLoadStart[k] + b;
                    keep[above][here].slot[kLastPlySlot[k]][b] = at == 0 || at == from || at == from2 ? 0 : 0xFF;
                }
            }
        }
    }
    return keep;
}();

[[gnu::always_inline]] inline LastPly last_ply(const Position& p, int s, Reached here, Reached above) {
    const Neighbours& n = p.neighbours[s];
#if defined(__AVX2__)
    const uint8_t* c = p.cells.data() + kCellOffset + s;
    const LastPlyKeep& keep = kLastPlyKeep[above.dir][here.dir];
    auto load = [&](int k, int k2) {
        const __m256i cells = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(c + kLastPlyLoadStart[k2]),
                                                  reinterpret_cast<const __m128i*>(c + kLastPlyLoadStart[k]));
        return _mm256_and_si256(cells, _mm256_load_si256(reinterpret_cast<const __m256i*>(keep.slot[kLastPlySlot[k]].data())));
    };
    const __m256i p02 = load(0, 2);
    const __m256i p13 = load(1, 3);
    auto h2 = [](__m256i x) { return _mm256_max_epu8(_mm256_slli_si256(x, 1), _mm256_srli_si256(x, 1)); };
    const __m256i h3_02 = _mm256_max_epu8(h2(p02), p02);
    const __m256i h2_13 = h2(p13);
    const __m256i h3_13 = _mm256_max_epu8(h2_13, p13);
    // x (columns -1 and 0) in the low half, y (column +1) in the high one.
    const __m256i z = _mm256_permute2x128_si256(h3_02, _mm256_srli_si256(h3_13, 10), 0x31);
    const __m256i xy = _mm256_max_epu8(_mm256_max_epu8(h3_02, z), h2_13);
    const __m128i ring = _mm_blend_epi16(_mm256_castsi256_si128(xy), _mm_slli_si128(_mm256_extracti128_si256(xy, 1), 4), 0x0C);
    const __m128i own = _mm_blend_epi16(_mm256_castsi256_si128(p13), _mm_slli_si128(_mm256_extracti128_si256(p13, 1), 4), 0x0C);
    const __m128i lane = _mm_load_si128(reinterpret_cast<const __m128i*>(n.lane.data()));
    const __m128i own_m = _mm_cvtepu8_epi16(_mm_shuffle_epi8(own, lane));
    const __m128i ring_m = _mm_cvtepu8_epi16(_mm_shuffle_epi8(ring, lane));
    const __m128i none = _mm_cmpeq_epi16(own_m, _mm_setzero_si128());
    LastPly l;
    l.u = _mm_blendv_epi8(_mm_sub_epi16(ring_m, own_m), _mm_set1_epi16(0x7FFF), none);
    l.moves = static_cast<Moves>(~_mm_movemask_epi8(_mm_packs_epi16(none, none)) & 0xFF);
    return l;
#elif defined(__SSE4_1__)
    const uint8_t* c = p.cells.data() + kCellOffset + s;
    const LastPlyKeep& keep = kLastPlyKeep[above.dir][here.dir];
    auto load = [&](int k) {
        return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + kLastPlyLoadStart[k])),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(keep.slot[kLastPlySlot[k]].data())));
    };
    const __m128i p0 = load(0);
    const __m128i p1 = load(1);
    const __m128i p2 = load(2);
    const __m128i p3 = load(3);
    auto h2 = [](__m128i x) { return _mm_max_epu8(_mm_slli_si128(x, 1), _mm_srli_si128(x, 1)); };
    const __m128i h3_0 = _mm_max_epu8(h2(p0), p0);
    const __m128i h2_1 = h2(p1);
    const __m128i h3_2 = _mm_max_epu8(h2(p2), p2);
    const __m128i h2_3 = h2(p3);
    const __m128i h3_3 = _mm_max_epu8(h2_3, p3);
    // Columns -1 (bytes 1-3) and 0 (bytes 11 and 13); then column +1.
    const __m128i x = _mm_max_epu8(_mm_max_epu8(h3_0, h3_2), h2_1);
    const __m128i y = _mm_max_epu8(_mm_max_epu8(h3_2, _mm_srli_si128(h3_3, 10)), h2_3);
    const __m128i ring = _mm_blend_epi16(x, _mm_slli_si128(y, 4), 0x0C);
    const __m128i own = _mm_blend_epi16(p1, _mm_slli_si128(p3, 4), 0x0C);
    const __m128i lane = _mm_load_si128(reinterpret_cast<const __m128i*>(n.lane.data()));
    const __m128i own_m = _mm_cvtepu8_epi16(_mm_shuffle_epi8(own, lane));
    const __m128i ring_m = _mm_cvtepu8_epi16(_mm_shuffle_epi8(ring, lane));
    const __m128i none = _mm_cmpeq_epi16(own_m, _mm_setzero_si128());
    LastPly l;
    l.u = _mm_blendv_epi8(_mm_sub_epi16(ring_m, own_m), _mm_set1_epi16(0x7FFF), none);
    l.moves = static_cast<Moves>(~_mm_movemask_epi8(_mm_packs_epi16(none, none)) & 0xFF);
    return l;
#else
    LastPly l;
    l.u.fill(0x7FFF);
    l.moves = 0;
    const int from = here.from;
    const int from2 = above.from;
    for (int i = 0; i < n.count; ++i) {
        const int t = s + n.step[i];
        const uint8_t own = t == from || t == from2 ? 0 : cell(p, t);
        if (own == 0) continue;
        uint8_t m = 0;
        for (int d = 1; d <= 8; ++d) {
            const int around = t + DIRECTION[d];
            if (around != s && around != from && around != from2) m = std::max(m, cell(p, around));
        }
        l.u[i] = static_cast<int16_t>(m - own);
        l.moves |= Moves{1} << i;
    }
    return l;
#endif
}

// Of the moves, the first with the smallest u: its lane and u.
[[gnu::always_inline]] inline int first_smallest(const LastPly& l, int16_t& u) {
#if defined(__SSE4_1__)
    // Unsigned order of u + 32768 is the signed order of u; lanes without
    // a move become 65535.
    const __m128i m = _mm_minpos_epu16(_mm_xor_si128(l.u, _mm_set1_epi16(-32768)));
    u = static_cast<int16_t>((_mm_cvtsi128_si32(m) & 0xFFFF) ^ 0x8000);
    return (_mm_cvtsi128_si32(m) >> 16) & 7;
#else
    int lane = 0;
    u = 0x7FFF;
    for (int i = 7; i >= 0; --i) {
        if (l.u[i] <= u) {
            u = l.u[i];
            lane = i;
        }
    }
    return lane;
#endif
}

// The lanes whose value DIFF - u reaches `at`.
[[gnu::always_inline]] inline Moves reaching(const LastPly& l, int16_t diff, int at) {
    int limit = diff - at;  // value >= at exactly when u <= limit
    if (limit < -32768) return 0;
    if (limit > 32766) limit = 32766;  // every move; never the lanes without one
#if defined(__SSE4_1__)
    const __m128i above = _mm_cmpgt_epi16(l.u, _mm_set1_epi16(static_cast<int16_t>(limit)));
    return static_cast<Moves>(~_mm_movemask_epi8(_mm_packs_epi16(above, above)) & 0xFF) & l.moves;
#else
    Moves set = 0;
    for (int i = 0; i < 8; ++i) set |= static_cast<Moves>(l.u[i] <= limit) << i;
    return set & l.moves;
#endif
}

// The move at which a loop that stops at the first move worth `at` or
// more stops: of the moves whose value DIFF - u reaches `at`, the first,
// else the first with the smallest u. Its lane and u, and the moves up to
// it.
[[gnu::always_inline]] inline Moves first_reaching(const LastPly& l, int16_t diff, int16_t at, int& lane, int16_t& u) {
#if defined(__SSE4_1__)
    // u <= DIFF - at, the difference saturated (u is -200 to 200).
    const __m128i limit = _mm_subs_epi16(_mm_set1_epi16(diff), _mm_set1_epi16(at));
    const __m128i above = _mm_cmpgt_epi16(l.u, limit);
    // One minimum for both: u + 256 (56 to 456) in the low 9 bits, above
    // them the lane for a move that reaches `at` and 8 for one that does
    // not, which leaves the ties to the lowest lane. A lane without a move
    // (u 0x7FFF) is larger than all of them either way, and not in cuts.
    const __m128i high = _mm_blendv_epi8(_mm_setr_epi16(256, 768, 1280, 1792, 2304, 2816, 3328, 3840),
                                         _mm_set1_epi16(4096 + 256), above);
    const int first = _mm_cvtsi128_si32(_mm_minpos_epu16(_mm_add_epi16(l.u, high)));
    lane = (first >> 16) & 7;
    u = static_cast<int16_t>((first & 511) - 256);
    const Moves cuts = static_cast<Moves>(~_mm_movemask_epi8(_mm_packs_epi16(above, above))) & l.moves;
#else
    const Moves cuts = reaching(l, diff, at);
    lane = cuts != 0 ? std::countr_zero(cuts) : first_smallest(l, u);
    u = l.u[lane];
#endif
    // The moves up to the lowest of cuts (all of them for none).
    return l.moves & (cuts ^ (cuts - 1));
}

// A position at depth 1 whose moves are all taken up: MINIMAX's and
// SCOUT's last ply. Counts the node, its moves and their leaves.
[[gnu::always_inline]] inline int16_t last_ply_minimax(Walk& w, int s, Reached here, Reached above, int& best) {
    const Position& p = w.p;
    ++w.NODES;
    const LastPly l = last_ply(p, s, here, above);
    if (l.moves == 0) return END_SCORE(w.DIFF);
    const int n = std::popcount(l.moves);
    w.LEAVES += n;
    int16_t u;
    const int lane = first_smallest(l, u);
    best = s + p.neighbours[s].step[lane];
    return static_cast<int16_t>(w.DIFF - u);
}

// A position at depth 1 whose move loop stops after the first move worth
// `cut` or more, or after the first move when `first_only`: ALPHA_BETA's
// and NULL_TEST's last ply.
[[gnu::always_inline]] inline int16_t last_ply_cut(Walk& w, int s, Reached here, Reached above, int cut, bool first_only, int& best) {
    const Position& p = w.p;
    ++w.NODES;
    const LastPly l = last_ply(p, s, here, above);
    if (l.moves == 0) return END_SCORE(w.DIFF);
    int16_t u;
    int lane;
    // No move is worth 32767 or more (DIFF is at most the sum of the coins).
    const int16_t at = first_only ? kMinValue : static_cast<int16_t>(std::min(cut, 32767));
    const int n = std::popcount(first_reaching(l, w.DIFF, at, lane, u));
    w.LEAVES += n;
    best = s + p.neighbours[s].step[lane];
    return static_cast<int16_t>(w.DIFF - u);
}

[[gnu::always_inline]] inline int16_t last_ply_alpha_beta(Walk& w, int16_t alpha, int16_t beta, int s, Reached here,
                                                          Reached above, int& best) {
    return last_ply_cut(w, s, here, above, beta, alpha >= beta, best);
}

// As last_ply_alpha_beta, and in `exact` the position's full value (the
// best of all its moves, whatever the window). A parent at depth 2 raises
// its alpha by -exact: equal to raising it by the window's value, since a
// position that cuts is worth at least its cut, but known without the
// window, so that the next move's search need not wait for this one's cut.
[[gnu::always_inline]] inline int16_t last_ply_alpha_beta(Walk& w, int16_t alpha, int16_t beta, int s, Reached here,
                                                          Reached above, int& best, int16_t& exact) {
    const Position& p = w.p;
    ++w.NODES;
    const LastPly l = last_ply(p, s, here, above);
    if (l.moves == 0) return exact = END_SCORE(w.DIFF);
    int16_t u;
    first_smallest(l, u);
    exact = static_cast<int16_t>(w.DIFF - u);
    int lane;
    // The loop stops at the first move that reaches beta, or after the
    // first move when alpha >= beta (every move is worth more than
    // kMinValue: DIFF is at most the sum of the coins).
    const int n = std::popcount(first_reaching(l, w.DIFF, alpha >= beta ? kMinValue : beta, lane, u));
    w.LEAVES += n;
    best = s + p.neighbours[s].step[lane];
    return static_cast<int16_t>(w.DIFF - u);
}

[[gnu::always_inline]] inline int16_t last_ply_null_test(Walk& w, int16_t t, int s, Reached here, Reached above) {
    int ignored;
    return last_ply_cut(w, s, here, above, t + 1, false, ignored);
}

}  // inline namespace

}  // namespace coinboard
