// Compiled once for every processor kind, as search.cpp.
#include "coinboard/engine/expert_search.h"

#include <bit>

#include "coinboard/engine/values.h"

namespace coinboard {

namespace {

// The positions at depth 3 or more between two looks at the stop flags
// and the clock: some microseconds.
constexpr uint32_t kPollEvery = 256;

// Ordering keys, highest first: the table's move, the killers, the
// history, the coin.
constexpr uint64_t kTableMoveKey = uint64_t{1} << 62;
constexpr uint64_t kKillerKey = uint64_t{1} << 60;
constexpr uint32_t kHistoryCap = 1u << 24;
// The table is read and written from this depth on: below it a position
// costs less to search again than its entry's cache miss.
constexpr int kTableDepth = 6;
// Late moves are reduced from this depth on.
constexpr int kReduceFrom = 4;

bool must_stop(ExpertWorker& w) {
    if (w.stopped) return true;
    if (++w.polls % kPollEvery != 0) return false;
    const ExpertControl& c = *w.control;
    if ((c.user_stop != nullptr && c.user_stop->load(std::memory_order_relaxed)) ||
        c.done.load(std::memory_order_relaxed) || (c.timed && std::chrono::steady_clock::now() >= c.deadline))
        w.stopped = true;
#ifdef __EMSCRIPTEN__
    if (page_turn != nullptr) page_turn();
#endif
    return w.stopped;
}

// Depth 1: the last ply valued at once. The position's own square was
// emptied by a stored move, so it is reached as a root.
inline int16_t last_ply(ExpertWorker& x, int16_t alpha, int16_t beta, int s) {
    Walk w = walk_of(x.p);
    int ignored;
    const Reached r = root_of(s);
    const int16_t v = last_ply_alpha_beta(w, alpha, beta, s, r, r, ignored);
    end_walk(w);
    return v;
}

// Depth 2: AlphaBeta's steps, the moves into the last ply left unstored.
inline int16_t depth_two(ExpertWorker& x, int16_t alpha, int16_t beta, int s) {
    Position& p = x.p;
    Walk w = walk_of(p);
    ++w.NODES;
    const Reached r = root_of(s);
    Moves moves = moves_of(p, s, r);
    int16_t max;
    if (moves == 0) {
        max = END_SCORE(w.DIFF);
    } else {
        max = kMinValue;
        Reached next;
        int ignored;
        do {
            const int t = next_move(p, moves, s, next);
            ++w.BRANCHES;
            const uint8_t k = make_move(w, t, 1);
            const int16_t v = static_cast<int16_t>(
                -last_ply_alpha_beta(w, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha), t, next, r, ignored));
            unmake_move(w, t, k, 1);
            if (v > max) max = v;
            if (v > alpha) alpha = v;
        } while (moves != 0 && alpha < beta);
    }
    end_walk(w);
    return max;
}

int16_t search(ExpertWorker& x, int16_t alpha, int16_t beta, int depth, int s, int ply);

// A search with reductions may miss what a full one sees: its entries are
// kept apart, by the depth they are stored with. A full search's entry
// (depth + kFullMark) serves both, a reduced one's only a reduced search.
constexpr int kFullMark = 128;

inline int mark(const ExpertWorker& x) { return x.reductions ? 0 : kFullMark; }

inline bool usable(const ExpertWorker& x, const TableEntry& e, int depth) {
    return x.reductions ? (e.depth & (kFullMark - 1)) >= depth : e.depth >= depth + kFullMark;
}

// A child's value: the move onto t made, searched, unmade, the key kept.
inline int16_t child(ExpertWorker& x, int16_t alpha, int16_t beta, int depth, int s, int t, int ply) {
    Position& p = x.p;
    const uint64_t hash = x.hash;
    x.hash ^= kZobrist.empty[t] ^ kZobrist.marker[s] ^ kZobrist.marker[t];
    const uint8_t k = make_move(p, t);
    int16_t v;
    if (depth == 1)
        v = last_ply(x, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha), t);
    else if (depth == 2)
        v = depth_two(x, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha), t);
    else
        v = search(x, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha), depth, t, ply + 1);
    unmake_move(p, t, k);
    x.hash = hash;
    return static_cast<int16_t>(-v);
}

// The moves of s in search order: key[i] for the move onto square[i].
struct Ordered {
    int count = 0;
    std::array<uint8_t, 8> square{};
    std::array<uint8_t, 8> index{};
    std::array<uint64_t, 8> key{};

    // The remaining move with the highest key, taken out.
    int take() {
        int b = 0;
        for (int i = 1; i < count; ++i)
            if (key[i] > key[b]) b = i;
        const int i = b;
        const int t = square[i];
        index_taken = index[i];
        --count;
        square[i] = square[count];
        index[i] = index[count];
        key[i] = key[count];
        return t;
    }
    uint8_t index_taken = 0;
};

// The shallow value of each move (the coin taken less the best coin the
// other side can take next, as the last ply values it) orders the moves
// after the table's move and the killers, then their history, then coin.
inline Ordered order(const ExpertWorker& x, int s, int table_move, int ply) {
    const Position& p = x.p;
    const Neighbours& n = p.neighbours[s];
    const LastPly l = last_ply(p, s, root_of(s), root_of(s));
#if defined(__SSE4_1__)
    alignas(16) std::array<int16_t, 8> u;
    _mm_store_si128(reinterpret_cast<__m128i*>(u.data()), l.u);
#else
    const std::array<int16_t, 8>& u = l.u;
#endif
    Moves set = l.moves;
    Ordered o;
    const auto& killers = x.killers[ply];
    while (set != 0) {
        const int i = std::countr_zero(set);
        set &= set - 1;
        const int t = s + n.step[i];
        // u lies in -200 .. 200.
        uint64_t key = static_cast<uint64_t>(400 - u[i]) << 40 | static_cast<uint64_t>(x.history[s][i]) << 8 | cell(p, t);
        if (t == table_move)
            key |= kTableMoveKey;
        else if (t == killers[0])
            key |= kKillerKey << 1;
        else if (t == killers[1])
            key |= kKillerKey;
        o.square[o.count] = static_cast<uint8_t>(t);
        o.index[o.count] = static_cast<uint8_t>(i);
        o.key[o.count] = key;
        ++o.count;
    }
    return o;
}

inline void cut_by(ExpertWorker& x, int s, int index, int t, int depth, int ply) {
    auto& killers = x.killers[ply];
    if (killers[0] != t) {
        killers[1] = killers[0];
        killers[0] = static_cast<uint8_t>(t);
    }
    uint32_t& h = x.history[s][index];
    h += static_cast<uint32_t>(depth * depth);
    if (h >= kHistoryCap)
        for (auto& square : x.history)
            for (uint32_t& v : square) v /= 2;
}

// Depth 3 or more.
int16_t search(ExpertWorker& x, int16_t alpha, int16_t beta, int depth, int s, int ply) {
    Position& p = x.p;
    if (must_stop(x)) return 0;
    ++p.NODES;
    const bool kept = depth >= kTableDepth && ply <= x.table_plies;
    const uint64_t key = (x.hash ^ diff_key(p.DIFF)) & x.key_mask;
    TableEntry entry;
    int table_move = 0;
    if (kept && x.table->probe(key, entry)) {
        if (usable(x, entry, depth)) {
            if (entry.bound == Bound::kExact) return entry.value;
            if (entry.bound == Bound::kLower && entry.value >= beta) return entry.value;
            if (entry.bound == Bound::kUpper && entry.value <= alpha) return entry.value;
        }
        table_move = entry.move;
    }
    Ordered moves = order(x, s, table_move, ply);
    if (moves.count == 0) return END_SCORE(p.DIFF);
    // The children's entries are loaded while the first of them is searched.
    if (depth - 1 >= kTableDepth && ply + 1 <= x.table_plies) {
        for (int i = 0; i < moves.count; ++i) {
            const int t = moves.square[i];
            const uint64_t child_hash = x.hash ^ kZobrist.empty[t] ^ kZobrist.marker[s] ^ kZobrist.marker[t];
            x.table->prefetch((child_hash ^ diff_key(static_cast<int16_t>(-p.DIFF - cell(p, t)))) & x.key_mask);
        }
    }
    const int16_t alpha_in = alpha;
    int16_t max = kMinValue;
    int best = 0;
    bool first = true;
    int moves_taken = 0;
    while (moves.count > 0) {
        const int t = moves.take();
        const int index = moves.index_taken;
        ++moves_taken;
        ++p.BRANCHES;
        int16_t v;
        if (first) {
            v = child(x, alpha, beta, depth - 1, s, t, ply);
            first = false;
        } else {
            // Late moves, which the ordering expects to fail low, are
            // tested less deep first; one that does not is tested again.
            const int late = moves_taken - 2;
            const int r = x.reductions && depth >= kReduceFrom && late > 0 ? (late > 2 && depth >= 6 ? 2 : 1) : 0;
            v = child(x, alpha, static_cast<int16_t>(alpha + 1), depth - 1 - r, s, t, ply);
            if (r > 0 && v > alpha && !x.stopped) v = child(x, alpha, static_cast<int16_t>(alpha + 1), depth - 1, s, t, ply);
            if (v > alpha && v < beta && !x.stopped) {
                ++p.BRANCHES;
                v = child(x, alpha, beta, depth - 1, s, t, ply);
            }
        }
        if (x.stopped) return 0;
        if (v > max) {
            max = v;
            best = t;
        }
        if (v > alpha) alpha = v;
        if (alpha >= beta) {
            cut_by(x, s, index, t, depth, ply);
            break;
        }
    }
    if (kept) {
        const Bound bound = max >= beta ? Bound::kLower : max > alpha_in ? Bound::kExact : Bound::kUpper;
        x.table->store(key, max, bound, depth + mark(x), best);
    }
    return max;
}

int16_t search_root(ExpertWorker& x, int depth, int16_t alpha, int16_t beta) {
    Position& p = x.p;
    const int s = x.root;
    x.root_best = 0;
    ++p.NODES;
    const uint64_t key = (x.hash ^ diff_key(p.DIFF)) & x.key_mask;
    TableEntry entry;
    const int table_move = x.table->probe(key, entry) ? entry.move : 0;
    Ordered moves = order(x, s, table_move, 0);
    if (moves.count == 0) return END_SCORE(p.DIFF);
    const int16_t alpha_in = alpha;
    int16_t max = kMinValue;
    int best = 0;
    bool first = true;
    while (moves.count > 0) {
        const int t = moves.take();
        ++p.BRANCHES;
        int16_t v;
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(p, t));
        } else if (first) {
            v = child(x, alpha, beta, depth - 1, s, t, 0);
        } else {
            v = child(x, alpha, static_cast<int16_t>(alpha + 1), depth - 1, s, t, 0);
            if (v > alpha && v < beta && !x.stopped) {
                ++p.BRANCHES;
                v = child(x, alpha, beta, depth - 1, s, t, 0);
            }
        }
        first = false;
        if (x.stopped) return max;
        if (v > max) {
            max = v;
            best = t;
        }
        if (v > alpha) {
            alpha = v;
            x.root_best = t;
            x.root_value = v;
        }
        if (alpha >= beta) break;
    }
    x.root_best = best;
    x.root_value = max;
    const Bound bound = max >= beta ? Bound::kLower : max > alpha_in ? Bound::kExact : Bound::kUpper;
    x.table->store(key, max, bound, depth + mark(x), best);
    return max;
}

}  // namespace

#if defined(__AVX2__)
const ExpertProcedures kAvx2Expert = {search_root};
#elif defined(__SSE4_1__)
const ExpertProcedures kSse41Expert = {search_root};
#else
const ExpertProcedures kPlainExpert = {search_root};
#endif

}  // namespace coinboard
