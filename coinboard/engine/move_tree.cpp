#include "coinboard/engine/move_tree.h"

#include <cstdlib>
#include <new>

#include "coinboard/engine/search.h"
#include "coinboard/engine/search_steps.h"
#include "platform/system/runtime.h"

namespace coinboard {

Arena::~Arena() { release(); }

// used_ starts at kBlockNodes, so the first call allocates a block just as a full one does. Blocks
// stay where they are when blocks_ grows, which keeps earlier node pointers valid.
TREE_NODE* Arena::make_node(uint8_t square, uint8_t coin) {
    if (used_ == kBlockNodes) {
        // Raw storage: a node is constructed only when it is handed out.
        void* block = std::malloc(kBlockNodes * sizeof(TREE_NODE));
        if (block == nullptr) platform::runtime_error(platform::error::kOutOfMemory, "coinboard move tree");
        blocks_.push_back(static_cast<TREE_NODE*>(block));
        used_ = 0;
    }
    TREE_NODE* node = new (blocks_.back() + used_) TREE_NODE;
    ++used_;
    ++count_;
    node->square = square;
    node->coin = coin;
    return node;
}

// No destructors are run, since TREE_NODE holds only numbers and plain pointers. Resetting used_
// makes the next make_node allocate afresh, and a second release finds nothing to free.
void Arena::release() {
    for (TREE_NODE* block : blocks_) std::free(block);
    blocks_.clear();
    used_ = kBlockNodes;
    count_ = 0;
}

// The list is kept in descending order of coin code, equal coins in
// direction order: the order of GEN_MOVES, which the position's move set
// already has, so each node is appended behind the last.
TREE_NODE* BUILD_CHILDREN(const Position& p, Arena& arena, int s) {
    TREE_NODE* head = nullptr;
    // The link to fill next: head itself at first, then the last node's next, so an empty move set
    // leaves head null.
    TREE_NODE** tail = &head;
    Moves moves = moves_of(p, s);
    while (moves != 0) {
        const int t = next_move(p, moves, s);
        TREE_NODE* node = arena.make_node(static_cast<uint8_t>(t), code_of(cell(p, t)));
        *tail = node;
        tail = &node->next;
    }
    return head;
}

// Moves the just valued cur into the sorted part, which runs from head to prev, and advances cur
// to the next unvalued node. With 40, 25, 10 valued and cur worth 30, cur goes between 40 and 25
// while prev stays at 10. A value equal to head's goes behind it, so head remains the first move
// that reached the maximum, the same one as best.
void REORDER_CHILD(TREE_NODE*& prev, TREE_NODE*& cur, TREE_NODE*& head) {
    if (prev == nullptr || cur->value <= prev->value) {
        prev = cur;
        cur = cur->next;
        return;
    }
    prev->next = cur->next;
    if (head->value < cur->value) {
        cur->next = head;
        head = cur;
    } else {
        // The valued part is in descending order and prev is below cur, so
        // the walk stops before it runs past prev.
        TREE_NODE* w = head;
        while (w->next->value > cur->value) w = w->next;
        cur->next = w->next;
        w->next = cur;
    }
    cur = prev->next;
}

namespace {

// The executors of the steps (search_steps.h) in the tree. TreeBuilder, the
// first pass: AlphaBeta on a list that BUILD_CHILDREN makes and that keeps
// every move's value in order; the list becomes the node's children.
class TreeBuilder {
  public:
    TreeBuilder(Position& p, Arena& arena, uint8_t depth, int square, TREE_NODE* node)
        : p_(p), arena_(arena), depth_(depth), square_(square), node_(node) {}

    bool enter() {
        if (poll_stop(p_)) return false;
        ++p_.NODES;
        return true;
    }
    bool has_moves() {
        head_ = BUILD_CHILDREN(p_, arena_, square_);
        cur_ = head_;
        return head_ != nullptr;
    }
    int16_t end_score() const { return END_SCORE(p_.DIFF); }
    int next() {
        if (depth_ > 1) k_ = make_move(p_, cur_->square);
        return cur_->square;
    }
    // REORDER_CHILD has moved cur to the next node not yet valued.
    bool more() const { return cur_ != nullptr; }
    void branch() { ++p_.BRANCHES; }
    int16_t search(AlphaBetaCall c) {
        if (depth_ == 1) return LEAF_EVAL(p_, cur_->square);
        int ignored;
        return TREE_ALPHA_BETA(p_, arena_, c.alpha, c.beta, static_cast<uint8_t>(depth_ - 1), cur_->square, ignored,
                               cur_);
    }
    void undo() {
        if (depth_ > 1) unmake_move(p_, cur_->square, k_);
    }
    bool stopped() const { return p_.stopped; }
    void improved(int, int16_t) {}
    int16_t raised(int16_t v) const { return v; }
    void settled(int16_t) {}
    // cur's value := v; REORDER_CHILD.
    void keep(int16_t v) {
        cur_->value = v;
        REORDER_CHILD(prev_, cur_, head_);
    }
    // node's children := head.
    void finish() { node_->children = head_; }

  private:
    Position& p_;
    Arena& arena_;
    uint8_t depth_;
    int square_;
    TREE_NODE* node_;
    TREE_NODE* head_ = nullptr;
    TREE_NODE* cur_ = nullptr;
    TREE_NODE* prev_ = nullptr;
    uint8_t k_ = 0;
};

// The second pass: the null-window test and PVSearch on node's children,
// in the tree's order. A child in the tree is searched by the tree's own
// search, one below it by NULL_TEST and ALPHA_BETA (not PV_SEARCH); a move
// inside the window is searched again at every depth but the last.
class TreeExecutor {
  public:
    TreeExecutor(Position& p, uint8_t depth, TREE_NODE* node) : p_(p), depth_(depth), next_(node->children) {}

    bool enter() {
        if (poll_stop(p_)) return false;
        ++p_.NODES;
        return true;
    }
    // The first pass gave the node its children.
    bool has_moves() const { return next_ != nullptr; }
    int16_t end_score() const { return END_SCORE(p_.DIFF); }
    int next() {
        cur_ = next_;
        next_ = cur_->next;
        if (depth_ > 1) k_ = make_move(p_, cur_->square);
        return cur_->square;
    }
    bool more() const { return next_ != nullptr; }
    void branch() { ++p_.BRANCHES; }
    int16_t search(NullTestCall c) {
        if (depth_ == 1) return LEAF_EVAL(p_, cur_->square);
        const uint8_t child = static_cast<uint8_t>(depth_ - 1);
        return cur_->children != nullptr ? TREE_TEST(p_, c.t, child, cur_)
                                         : fastest_search().NULL_TEST(p_, c.t, child, cur_->square);
    }
    int16_t search_here(PvSearchCall c) {
        if (depth_ == 1) return LEAF_EVAL(p_, cur_->square);
        const uint8_t child = static_cast<uint8_t>(depth_ - 1);
        int ignored;
        return cur_->children != nullptr ? TREE_PVS(p_, c.alpha, c.beta, child, ignored, cur_)
                                         : fastest_search().ALPHA_BETA(p_, c.alpha, c.beta, child, cur_->square, ignored);
    }
    void drop_later() {}
    void undo() {
        if (depth_ > 1) unmake_move(p_, cur_->square, k_);
    }
    bool stopped() const { return p_.stopped; }
    void improved(int t, int16_t v) {
        if (depth_ == p_.root_depth) {
            p_.root_best = t;
            p_.root_value = v;
        }
    }
    bool researches() const { return depth_ > 1; }

  private:
    Position& p_;
    uint8_t depth_;
    TREE_NODE* next_;
    TREE_NODE* cur_ = nullptr;
    uint8_t k_ = 0;
};

}  // namespace

int16_t TREE_ALPHA_BETA(Position& p, Arena& arena, int16_t alpha, int16_t beta, uint8_t depth, int s, int& best,
                        TREE_NODE* node) {
    TreeBuilder x(p, arena, depth, s, node);
    return alpha_beta_steps(x, alpha, beta, best);
}

int16_t TREE_TEST(Position& p, int16_t t, uint8_t depth, TREE_NODE* node) {
    TreeExecutor x(p, depth, node);
    return null_test_steps(x, t);
}

int16_t TREE_PVS(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int& best, TREE_NODE* node) {
    TreeExecutor x(p, depth, node);
    return pv_search_steps(x, alpha, beta, best);
}

int16_t ITER_PVS(Position& p, uint8_t depth, int square, int& best) {
    Arena arena;
    TREE_NODE* root = arena.make_node(0, 0);
    int16_t v = TREE_ALPHA_BETA(p, arena, kMinValue, kMaxValue, 6, square, best, root);
    // A root without moves has no children and keeps its end score from the first pass; TREE_PVS
    // would dereference the null list.
    if (root->children != nullptr && !p.stopped) v = TREE_PVS(p, kMinValue, kMaxValue, depth, best, root);
    arena.release();
    return v;
}

int16_t ITER_PVS(SearchState& state, uint8_t depth, int square, int& best) {
    return search_from(state, depth, best, [&](Position& p) { return ITER_PVS(p, depth, square, best); });
}

}  // namespace coinboard
