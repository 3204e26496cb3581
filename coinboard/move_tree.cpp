/*
 * Searches a position in two passes over a tree kept in memory. ITER_PVS first runs
 * TREE_ALPHA_BETA six plies deep, which creates children for the nodes it enters and sorts them by
 * the values it finds. TREE_PVS then searches to the requested depth in that order, trying later
 * moves with TREE_TEST and going on with ALPHA_BETA or NULL_TEST where a node has no children
 * stored. Values are seen from the side to move, hence the negation at each level. The nodes
 * belong to one Arena and die with it.
 */
#include "coinboard/move_tree.h"

#include <cstdlib>
#include <new>

#include "coinboard/evaluation.h"
#include "coinboard/search.h"
#include "platform/runtime.h"

namespace coinboard {

Arena::~Arena() { release(); }

// Nodes are linked by raw pointers, so they must not move: a full block stays where it is and
// another is added, and only the vector of block pointers grows. The arena keeps ownership of the
// node.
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

// Frees whole blocks without running node destructors, so all nodes handed out become invalid.
// Setting used_ to kBlockNodes makes the next make_node allocate a block instead of indexing the
// empty blocks_. Calling it twice is harmless, as happens when the destructor follows ITER_PVS's
// own call.
void Arena::release() {
    for (TREE_NODE* block : blocks_) std::free(block);
    blocks_.clear();
    used_ = kBlockNodes;
    count_ = 0;
}

// The list is kept in descending order of coin code, equal coins in
// direction order: the order of GEN_MOVES, so it is built straight from
// the move set, each node appended behind the last.
TREE_NODE* BUILD_CHILDREN(const Engine& e, Arena& arena, int s) {
    TREE_NODE* head = nullptr;
    // tail points at the link to fill, first head itself and then the last node's next, so the
    // first node needs no special case. With no moves head stays null.
    TREE_NODE** tail = &head;
    MoveSet moves = MOVE_SET(e, s);
    while (moves != 0) {
        int t;
        uint8_t k;
        NEXT_MOVE(moves, s, t, k);
        TREE_NODE* node = arena.make_node(static_cast<uint8_t>(t), k);
        *tail = node;
        tail = &node->next;
    }
    return head;
}

// Called once cur has its value: keeps head to prev in descending order with the unvalued nodes
// behind, and advances cur to the next of those, or null. After 5, 3, a 4 is unlinked and put
// between them, while prev stays on 3. A value equal to the head's goes behind it, so the head
// remains the first move to reach the maximum.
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

int16_t TREE_ALPHA_BETA(Engine& e, Arena& arena, int16_t alpha, int16_t beta, uint8_t depth, int s, int& best,
                        TREE_NODE* node) {
    COUNT(e.NODES);
    // The 0 is no score, only a way out: a caller must check STOPPED before using it. depth must
    // be at least 1, since depth - 1 would wrap from 0 to 255.
    if (depth > 5 && STOPPED(e)) return 0;
    TREE_NODE* head = BUILD_CHILDREN(e, arena, s);
    if (head == nullptr) return END_SCORE(e);
    int16_t max = MIN_VALUE;
    TREE_NODE* cur = head;
    TREE_NODE* prev = nullptr;
    int throw_away;
    do {
        COUNT(e.BRANCHES);
        int16_t v;
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(e, cur->square));
        } else {
            MAKE_MOVE(e, cur->square, cur->coin);
            // cur is passed as the child's node, so the child hangs its own sorted moves on it.
            // Moves valued at depth 1 get none, which marks the edge of the tree for the second
            // pass.
            v = static_cast<int16_t>(-TREE_ALPHA_BETA(e, arena, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha),
                                                      static_cast<uint8_t>(depth - 1), cur->square, throw_away, cur));
            UNMAKE_MOVE(e, cur->square, cur->coin);
            // Tested after UNMAKE_MOVE, so a stop leaves the board restored, and before v is
            // stored, as it may come from an interrupted search.
            if (depth > 5) {
                if (STOPPED(e)) break;
                if (v > max && s == e.MARKER) e.ROOT_BEST = cur->square;
            }
        }
        cur->value = v;
        if (v > max) {
            max = v;
            best = cur->square;
        }
        if (v > alpha) alpha = v;
        REORDER_CHILD(prev, cur, head);
    } while (cur != nullptr && alpha < beta);
    // After a cutoff the list holds the valued moves in descending order, then the untried ones in
    // generation order, so the second pass still has every move.
    node->children = head;
    return max;
}

// Only asks whether some move scores above t, and stops at the first that does. node must have
// children, because the loop reads the first one before testing for null.
int16_t TREE_TEST(Engine& e, int16_t t, uint8_t depth, TREE_NODE* node) {
    COUNT(e.NODES);
    if (depth > 5 && STOPPED(e)) return 0;
    int16_t max = MIN_VALUE;
    TREE_NODE* cur = node->children;
    int16_t v;
    do {
        COUNT(e.BRANCHES);
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(e, cur->square));
        } else {
            MAKE_MOVE(e, cur->square, cur->coin);
            // v > t is the same as the child's value being at most -t - 1. With t = 10 the child
            // is tested against -11: if it returns -12, v is 12 and the loop ends; if it returns
            // -10, v is 10 and the next move is tried.
            int16_t child_t = static_cast<int16_t>(-t - 1);
            uint8_t child_depth = static_cast<uint8_t>(depth - 1);
            if (cur->children != nullptr)
                v = static_cast<int16_t>(-TREE_TEST(e, child_t, child_depth, cur));
            else
                v = static_cast<int16_t>(-NULL_TEST(e, child_t, child_depth, cur->square));
            UNMAKE_MOVE(e, cur->square, cur->coin);
            if (depth > 5 && STOPPED(e)) break;
        }
        if (v > max) max = v;
        cur = cur->next;
    } while (cur != nullptr && v <= t);
    return max;
}

int16_t TREE_PVS(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int& best, TREE_NODE* node) {
    COUNT(e.NODES);
    if (depth > 5 && STOPPED(e)) return 0;
    int16_t max = MIN_VALUE;
    TREE_NODE* cur = node->children;
    int throw_away;
    do {
        COUNT(e.BRANCHES);
        int16_t v;
        if (depth == 1) {
            v = static_cast<int16_t>(-LEAF_EVAL(e, cur->square));
        } else {
            MAKE_MOVE(e, cur->square, cur->coin);
            uint8_t child_depth = static_cast<uint8_t>(depth - 1);
            // The first move, the best of the first pass, gets the full window; its value usually
            // raises alpha enough for the cheaper tests below to reject the others.
            if (cur == node->children) {
                if (cur->children != nullptr)
                    v = static_cast<int16_t>(-TREE_PVS(e, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha),
                                                       child_depth, throw_away, cur));
                else
                    v = static_cast<int16_t>(-ALPHA_BETA(e, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha),
                                                         child_depth, cur->square, throw_away));
            } else {
                int16_t test = static_cast<int16_t>(-alpha - 1);
                if (cur->children != nullptr)
                    v = static_cast<int16_t>(-TREE_TEST(e, test, child_depth, cur));
                else
                    v = static_cast<int16_t>(-NULL_TEST(e, test, child_depth, cur->square));
                // The test puts the move inside the window: value it exactly,
                // with the window starting at the tested value.
                if (alpha < v && v < beta) {
                    // The second search of the same move counts as another branch. It runs before
                    // UNMAKE_MOVE, with the move still on the board. With alpha 10 and beta 50, a
                    // test giving 20 leads to a child window of -50 to -20; a test giving 50 or
                    // more needs no second search, since it cuts off.
                    COUNT(e.BRANCHES);
                    if (cur->children != nullptr)
                        v = static_cast<int16_t>(-TREE_PVS(e, static_cast<int16_t>(-beta), static_cast<int16_t>(-v),
                                                           child_depth, throw_away, cur));
                    else
                        v = static_cast<int16_t>(-ALPHA_BETA(e, static_cast<int16_t>(-beta), static_cast<int16_t>(-v),
                                                             child_depth, cur->square, throw_away));
                }
            }
            UNMAKE_MOVE(e, cur->square, cur->coin);
            if (depth > 5) {
                if (STOPPED(e)) break;
                // The root's node is the only one without a square.
                if (v > max && node->square == 0) e.ROOT_BEST = cur->square;
            }
        }
        if (v > max) {
            max = v;
            best = cur->square;
        }
        if (v > alpha) alpha = v;
        cur = cur->next;
    } while (cur != nullptr && alpha < beta);
    return max;
}

int16_t ITER_PVS(Engine& e, uint8_t depth, int square, int& best) {
    Arena arena;
    TREE_NODE* root = arena.make_node(0, 0);
    int16_t v = TREE_ALPHA_BETA(e, arena, MIN_VALUE, MAX_VALUE, 6, square, best, root);
    // Without root moves v is already the end score, and after a stop the first pass's value and
    // best stand. depth counts from the root again, not from the edge of the tree.
    if (root->children != nullptr && !STOPPED(e)) v = TREE_PVS(e, MIN_VALUE, MAX_VALUE, depth, best, root);
    arena.release();
    return v;
}

}  // namespace coinboard
