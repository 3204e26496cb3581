/*
 * Chooses a move in two passes: the first searches six plies and leaves behind a tree of move
 * lists sorted by value, the second searches to the requested depth and takes its move order from
 * that tree. An Arena owns the nodes, so the links between them hold only until its release. Both
 * passes make and unmake moves on one Position; once its stopped flag is set, each level restores
 * the board and returns an unfinished value, which the level above discards.
 */
#include "coinboard/engine/move_tree.h"

#include <cstdlib>
#include <new>

#include "coinboard/engine/search.h"
#include "platform/runtime.h"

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

int16_t TREE_ALPHA_BETA(Position& p, Arena& arena, int16_t alpha, int16_t beta, uint8_t depth, int s, int& best,
                        TREE_NODE* node) {
    if (poll_stop(p)) return 0;
    ++p.NODES;
    TREE_NODE* head = BUILD_CHILDREN(p, arena, s);
    if (head == nullptr) return END_SCORE(p.DIFF);
    int16_t max = kMinValue;
    TREE_NODE* cur = head;
    TREE_NODE* prev = nullptr;
    int throw_away;
    do {
        ++p.BRANCHES;
        int16_t v;
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(p, cur->square));
        } else {
            const uint8_t k = make_move(p, cur->square);
            v = static_cast<int16_t>(-TREE_ALPHA_BETA(p, arena, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha),
                                                      static_cast<uint8_t>(depth - 1), cur->square, throw_away, cur));
            unmake_move(p, cur->square, k);
            if (p.stopped) return max;
        }
        cur->value = v;
        if (v > max) {
            max = v;
            best = cur->square;
        }
        if (v > alpha) alpha = v;
        REORDER_CHILD(prev, cur, head);
    } while (cur != nullptr && alpha < beta);
    // Stored after the loop because reordering may replace head. Moves skipped by a cutoff stay at
    // the end with kMinValue and no children; a stopped search leaves children null.
    node->children = head;
    return max;
}

// Tells whether the position is worth more than t, ending at the first move that is. The node must
// have children, as the list is read without a null test.
int16_t TREE_TEST(Position& p, int16_t t, uint8_t depth, TREE_NODE* node) {
    if (poll_stop(p)) return 0;
    ++p.NODES;
    int16_t max = kMinValue;
    TREE_NODE* cur = node->children;
    int16_t v;
    do {
        ++p.BRANCHES;
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(p, cur->square));
        } else {
            const uint8_t k = make_move(p, cur->square);
            // A move beats t exactly when the child's value is at most -t - 1. With t = 10 the
            // child is tested against -11; a child value of -11 gives v = 11 and ends the loop.
            const int16_t child_t = static_cast<int16_t>(-t - 1);
            const uint8_t child_depth = static_cast<uint8_t>(depth - 1);
            if (cur->children != nullptr)
                v = static_cast<int16_t>(-TREE_TEST(p, child_t, child_depth, cur));
            else
                v = static_cast<int16_t>(-fastest_search().NULL_TEST(p, child_t, child_depth, cur->square));
            unmake_move(p, cur->square, k);
            if (p.stopped) return max;
        }
        if (v > max) max = v;
        cur = cur->next;
    } while (cur != nullptr && v <= t);
    return max;
}

int16_t TREE_PVS(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int& best, TREE_NODE* node) {
    if (poll_stop(p)) return 0;
    ++p.NODES;
    int16_t max = kMinValue;
    TREE_NODE* cur = node->children;
    int throw_away;
    do {
        ++p.BRANCHES;
        int16_t v;
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(p, cur->square));
        } else {
            const uint8_t k = make_move(p, cur->square);
            // Depth 0 wraps to 255, more plies than there are coins to take, so such a search runs
            // until no move is left.
            const uint8_t child_depth = static_cast<uint8_t>(depth - 1);
            // The move's exact value in (a, b): the tree's own search where
            // the tree reaches, ALPHA_BETA below it.
            auto search = [&](int16_t a, int16_t b) {
                return static_cast<int16_t>(-(cur->children != nullptr
                                                  ? TREE_PVS(p, a, b, child_depth, throw_away, cur)
                                                  : fastest_search().ALPHA_BETA(p, a, b, child_depth, cur->square, throw_away)));
            };
            if (cur == node->children) {
                v = search(static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha));
            } else {
                // Asks only whether the move beats alpha. With alpha 20 and beta 90 the child is
                // tested against -21; a result of 35 leads to a second search in (-90, -35), while
                // 95 cuts at once.
                const int16_t test = static_cast<int16_t>(-alpha - 1);
                if (cur->children != nullptr)
                    v = static_cast<int16_t>(-TREE_TEST(p, test, child_depth, cur));
                else
                    v = static_cast<int16_t>(-fastest_search().NULL_TEST(p, test, child_depth, cur->square));
                // The test puts the move inside the window: value it exactly,
                // with the window starting at the tested value.
                if (!p.stopped && alpha < v && v < beta) {
                    ++p.BRANCHES;
                    v = search(static_cast<int16_t>(-beta), static_cast<int16_t>(-v));
                }
            }
            unmake_move(p, cur->square, k);
            if (p.stopped) return max;
        }
        if (v > max) {
            max = v;
            best = cur->square;
            // Deeper levels have another depth, so only the root records here. As stopped values
            // return earlier, root_best keeps the last improvement that was searched completely.
            if (depth == p.root_depth) {
                p.root_best = cur->square;
                p.root_value = v;
            }
        }
        if (v > alpha) alpha = v;
        cur = cur->next;
    } while (cur != nullptr && alpha < beta);
    return max;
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

int16_t ITER_PVS(Engine& e, uint8_t depth, int square, int& best) {
    return search_from(e, depth, best, [&](Position& p) { return ITER_PVS(p, depth, square, best); });
}

}  // namespace coinboard
