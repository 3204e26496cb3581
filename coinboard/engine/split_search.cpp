#include "coinboard/engine/split_search.h"

#include <array>
#include <cstdint>
#include <optional>

#include "coinboard/engine/move_tree.h"
#include "coinboard/engine/search.h"
#include "coinboard/engine/search_steps.h"
#include "coinboard/engine/work_pool.h"

namespace coinboard {

// AlphaBeta, Scout, PVSearch and IterPVS: the positions at least
// kSplitDepth deep hand their later moves out to the pool of threads of
// work_pool.h (see the header).
namespace speculative {

namespace {

// Positions this deep or deeper hand their later moves out; below, a
// move's search is too short to be worth a task.
constexpr int kSplitDepth = 12;
// Below this depth the whole search lasts less than starting the threads.
constexpr int kSpeculativeDepth = 15;

// The moves of one position at least kSplitDepth deep, each move's value
// (from the moved-to position's side) taken in the sequential order.
class Split {
  public:
    Split(Context c, Position& p, int square, uint8_t depth) : c_(c), p_(p), child_(static_cast<uint8_t>(depth - 1)) {
        Moves moves = moves_of(p, square);
        while (moves != 0) moves_[count_++] = next_move(p, moves, square);
        group_.owner = c.owner;
    }
    // The moves of IterPVS's tree node, in the tree's order.
    Split(Context c, Position& p, TREE_NODE* node, uint8_t depth)
        : c_(c), p_(p), child_(static_cast<uint8_t>(depth - 1)) {
        for (TREE_NODE* cur = node->children; cur != nullptr; cur = cur->next) {
            nodes_[count_] = cur;
            moves_[count_++] = cur->square;
        }
        group_.owner = c.owner;
    }
    ~Split() { c_.pool.close(group_); }
    Split(const Split&) = delete;
    Split& operator=(const Split&) = delete;

    int count() const { return count_; }
    int move(int i) const { return moves_[i]; }

    // Searched here, in the position itself.
    int16_t searched(int i, Call call) {
        call = of_move(i, call);
        int ignored;
        const uint8_t k = make_move(p_, moves_[i]);
        const Path path = c_.path->then(i);
        const int16_t v = speculative_search(Context{c_.pool, c_.owner, &path}, call, p_, child_, moves_[i], ignored);
        unmake_move(p_, moves_[i], k);
        return v;
    }

    // From the task that searched it with call; when the move has none, it
    // and the later moves are handed out (again) with call. A result cut
    // short by a stop stops this position too.
    int16_t handed_out(int i, Call call) {
        std::array<Call, kMaxPositionMoves> calls;
        // count_ never exceeds kMaxPositionMoves; the second bound only
        // tells the compiler so, the pool's calls being out of its sight.
        for (int j = i; j < count_ && j < kMaxPositionMoves; ++j) calls[j] = of_move(j, call);
        Job* t = group_.slot[i];
        // A task dropped early (see Pool::drop_after) though the window
        // stayed is handed out again, with those after it.
        if (t == nullptr || !(t->call == calls[i])) t = hand_out_from(i, calls);
        while (!c_.pool.wait(group_, *t)) t = hand_out_from(i, calls);
        group_.slot[i] = nullptr;
        // A stopped task's counts are what it searched before the stop:
        // this position is stopped with it, and a stopped search counts
        // all it did.
        p_.NODES += t->nodes;
        p_.BRANCHES += t->branches;
        p_.LEAVES += t->leaves;
        if (!t->finished) {
            p_.stopped = true;
            return 0;
        }
        return t->value;
    }

    // The first move is searched here; the later ones are handed out.
    int16_t value(int i, Call call) { return i == 0 ? searched(i, call) : handed_out(i, call); }

    // The later moves' results will not be wanted.
    void drop_after(int i) { c_.pool.discard(group_, i + 1, count_); }

  private:
    Job* hand_out_from(int i, const std::array<Call, kMaxPositionMoves>& calls) {
        c_.pool.discard(group_, i, count_);
        c_.pool.hand_out(group_, p_, *c_.path, moves_.data(), i, count_, calls.data(), child_);
        return group_.slot[i];
    }

    // A tree search goes on in the move's node, or, where the tree ends,
    // as the search it stands for.
    Call of_move(int i, Call call) const {
        if (call.kind != Kind::TREE_TEST && call.kind != Kind::TREE_PVS) return call;
        call.node = nodes_[i];
        if (call.node->children == nullptr) {
            call.kind = call.kind == Kind::TREE_TEST ? Kind::NULL_TEST : Kind::ALPHA_BETA;
            call.node = nullptr;
        }
        return call;
    }

    Context c_;
    Position& p_;
    uint8_t child_;
    std::array<int, kMaxPositionMoves> moves_{};
    std::array<TREE_NODE*, kMaxPositionMoves> nodes_{};
    int count_ = 0;
    Group group_;
};

// The executor of the steps (search_steps.h) at a position at least
// kSplitDepth deep: the first move searched here, the later ones handed
// out with the window they would get, re-searches here after dropping
// the later moves' results. With a node, IterPVS's second pass there: the
// moves in the tree's order, the tests and searches the tree's own.
class SplitExecutor {
  public:
    SplitExecutor(Context c, Position& p, uint8_t depth, int square, TREE_NODE* node)
        : c_(c), p_(p), depth_(depth), square_(square), node_(node) {}

    bool enter() {
        c_.pool.check_user_stop();
        if (poll_stop(p_)) return false;
        ++p_.NODES;
        return true;
    }
    bool has_moves() {
        if (node_ != nullptr)
            split_.emplace(c_, p_, node_, depth_);
        else
            split_.emplace(c_, p_, square_, depth_);
        return split_->count() != 0;
    }
    int16_t end_score() const { return END_SCORE(p_.DIFF); }
    int next() { return split_->move(++i_); }
    bool more() const { return i_ + 1 < split_->count(); }
    void branch() { ++p_.BRANCHES; }
    template <class C>
    int16_t search(C c) {
        return split_->value(i_, call_of(c));
    }
    template <class C>
    int16_t search_here(C c) {
        return split_->searched(i_, call_of(c));
    }
    void drop_later() { split_->drop_after(i_); }
    void undo() {}
    bool stopped() const { return p_.stopped; }
    void improved(int t, int16_t v) {
        if (depth_ == p_.root_depth) {
            p_.root_best = t;
            p_.root_value = v;
        }
    }
    int16_t raised(int16_t v) const { return v; }
    void settled(int16_t) {}
    // The tree re-searches at depth 2 too.
    bool researches() const { return depth_ > (node_ != nullptr ? 1 : 2); }
    void keep(int16_t) {}
    void finish() {}

  private:
    static Call call_of(AlphaBetaCall c) { return {Kind::ALPHA_BETA, c.alpha, c.beta}; }
    Call call_of(NullTestCall c) const { return {node_ != nullptr ? Kind::TREE_TEST : Kind::NULL_TEST, c.t}; }
    static Call call_of(ScoutCall) { return {Kind::SCOUT}; }
    Call call_of(PvSearchCall c) const {
        return {node_ != nullptr ? Kind::TREE_PVS : Kind::PV_SEARCH, c.alpha, c.beta};
    }

    Context c_;
    Position& p_;
    uint8_t depth_;
    int square_;
    TREE_NODE* node_;
    std::optional<Split> split_;
    int i_ = -1;
};

}  // namespace

int16_t speculative_search(Context c, Call call, Position& p, uint8_t depth, int square, int& best) {
    const SearchProcedures& sequential = fastest_search();
    if (depth < kSplitDepth) {
        switch (call.kind) {
            case Kind::ALPHA_BETA: return sequential.ALPHA_BETA(p, call.a, call.b, depth, square, best);
            case Kind::NULL_TEST: return sequential.NULL_TEST(p, call.a, depth, square);
            case Kind::SCOUT: return sequential.SCOUT(p, depth, square, best);
            case Kind::PV_SEARCH: return sequential.PV_SEARCH(p, call.a, call.b, depth, square, best);
            case Kind::TREE_TEST: return TREE_TEST(p, call.a, depth, call.node);
            case Kind::TREE_PVS: return TREE_PVS(p, call.a, call.b, depth, best, call.node);
        }
    }
    // The tree's calls carry their node, the others none.
    SplitExecutor x(c, p, depth, square, call.node);
    switch (call.kind) {
        case Kind::ALPHA_BETA: return alpha_beta_steps(x, call.a, call.b, best);
        case Kind::NULL_TEST:
        case Kind::TREE_TEST: return null_test_steps(x, call.a);
        case Kind::SCOUT: return scout_steps(x, best);
        case Kind::PV_SEARCH:
        case Kind::TREE_PVS: return pv_search_steps(x, call.a, call.b, best);
    }
    return 0;
}

namespace {

// A search that completes counts the results it took, those of the
// sequential search. After a stop nothing is taken in that order any
// more: the root then counts everything its threads searched, the
// results thrown away included.
void count_all_when_stopped(Position& p, const Pool& pool) {
    if (!p.stopped) return;
    p.NODES += pool.discarded_counts().nodes;
    p.BRANCHES += pool.discarded_counts().branches;
    p.LEAVES += pool.discarded_counts().leaves;
}

int16_t speculative_root(SearchState& state, Call call, uint8_t depth, int square, int& best, unsigned threads,
                         uint64_t* discarded) {
    return search_from(state, depth, best, [&](Position& p) {
        Pool pool(p, threads);
        const Path root;
        const int16_t v = speculative_search(Context{pool, &pool.caller(), &root}, call, p, depth, square, best);
        count_all_when_stopped(p, pool);
        if (discarded != nullptr) *discarded += pool.discarded();
        return v;
    });
}

}  // namespace

}  // namespace speculative

using speculative::Context;
using speculative::count_all_when_stopped;
using speculative::Kind;
using speculative::kSpeculativeDepth;
using speculative::Path;
using speculative::Pool;
using speculative::speculative_root;
using speculative::speculative_search;

int16_t parallel_alpha_beta(SearchState& state, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best,
                            unsigned threads, uint64_t* discarded) {
    if (threads <= 1 || depth < kSpeculativeDepth) return ALPHA_BETA(state, alpha, beta, depth, square, best);
    return speculative_root(state, {Kind::ALPHA_BETA, alpha, beta}, depth, square, best, threads, discarded);
}

int16_t parallel_iter_pvs(SearchState& state, uint8_t depth, int square, int& best, unsigned threads, uint64_t* discarded) {
    if (threads <= 1 || depth < kSpeculativeDepth) return ITER_PVS(state, depth, square, best);
    // ITER_PVS's steps: the tree pass is short and stays on this thread.
    return search_from(state, depth, best, [&](Position& p) {
        Arena arena;
        TREE_NODE* root = arena.make_node(0, 0);
        int16_t v = TREE_ALPHA_BETA(p, arena, kMinValue, kMaxValue, 6, square, best, root);
        if (root->children != nullptr && !p.stopped) {
            Pool pool(p, threads);
            const Path path;
            v = speculative_search(Context{pool, &pool.caller(), &path}, {Kind::TREE_PVS, kMinValue, kMaxValue, root},
                                   p, depth, square, best);
            count_all_when_stopped(p, pool);
            if (discarded != nullptr) *discarded += pool.discarded();
        }
        arena.release();
        return v;
    });
}

int16_t parallel_scout(SearchState& state, uint8_t depth, int square, int& best, unsigned threads, uint64_t* discarded) {
    if (threads <= 1 || depth < kSpeculativeDepth) return SCOUT(state, depth, square, best);
    return speculative_root(state, {Kind::SCOUT}, depth, square, best, threads, discarded);
}

int16_t parallel_pv_search(SearchState& state, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best,
                           unsigned threads, uint64_t* discarded) {
    if (threads <= 1 || depth < kSpeculativeDepth) return PV_SEARCH(state, alpha, beta, depth, square, best);
    return speculative_root(state, {Kind::PV_SEARCH, alpha, beta}, depth, square, best, threads, discarded);
}

}  // namespace coinboard
