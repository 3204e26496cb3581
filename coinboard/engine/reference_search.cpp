// The tests' own transcription of the searches, kept apart from the
// engine's steps (search_steps.h) on purpose: written the plain way on the
// game's board, it shares no code with what it checks, so that a fault in
// the engine's steps cannot hide in both. Only the tests and
// `coinboard bench --reference` run it; the game never does. A change to a
// search's steps is made in search_steps.h and, written out again by hand,
// here.
#include "coinboard/engine/reference_search.h"

#include <algorithm>
#include <vector>

namespace coinboard::reference {

namespace {

// Entry i pairs a target square with the coin code found there. Entries from count on are never
// set, so loops must stop at count; eight places are enough because a square has eight directions.
struct Moves {
    int count = 0;
    int square[8];
    uint8_t coin[8];
};

// Insertion sort by falling coin code, reading the directions in order. The strict comparison
// leaves equal coins in direction order: codes 3, 5, 3 in directions 1, 2, 3 come out as
// directions 2, 1, 3. That order decides ties and cuts in the searches, and so their counts.
Moves moves(const SearchState& state, int s) {
    Moves list;
    for (int d = 1; d <= 8; ++d) {
        int t = s + DIRECTION[d];
        uint8_t k = state.BOARD[t];
        // Codes 0 to 7 are coins; 8, which make() writes into an emptied square, and anything
        // above it is no move.
        if (k >= 8) continue;
        int i = list.count++;
        while (i > 0 && list.coin[i - 1] < k) {
            list.square[i] = list.square[i - 1];
            list.coin[i] = list.coin[i - 1];
            --i;
        }
        list.square[i] = t;
        list.coin[i] = k;
    }
    return list;
}

// Values the move onto s for the side that moves next, without making it. With DIFF 10, a coin
// worth 20 and a best neighbour worth 50, the result is 50 - 10 - 20 = 20, which the caller
// negates to -20. With no coin around s, m stays 0 and no end score is applied.
int leaf(SearchState& state, int s) {
    state.LEAVES++;
    int m = 0;
    for (int d = 1; d <= 8; ++d) m = std::max<int>(m, COIN_VALUE[state.BOARD[s + DIRECTION[d]]]);
    return m - state.DIFF - COIN_VALUE[state.BOARD[s]];
}

// Seen from the side to move, which has no move left: a lead of 30 gives 16530, a deficit of 30
// gives -16530 and a level game 0.
int end_score(const SearchState& state) { return state.DIFF > 0 ? state.DIFF + 16500 : state.DIFF < 0 ? state.DIFF - 16500 : 0; }

// DIFF belongs to the side to move, so it changes sign with the turn: from 10, taking a coin worth
// 20 gives -30. k must be the code that stands on s, since the board no longer holds it
// afterwards.
void make(SearchState& state, int s, uint8_t k) {
    state.BOARD[s] = 8;
    state.DIFF = static_cast<int16_t>(-state.DIFF - COIN_VALUE[k]);
}

void unmake(SearchState& state, int s, uint8_t k) {
    state.BOARD[s] = k;
    // The formula of make() is its own inverse: -(-30) - 20 is 10 again.
    state.DIFF = static_cast<int16_t>(-state.DIFF - COIN_VALUE[k]);
}

}  // namespace

// Negamax without cuts. When the side to move has no move, best keeps what the caller put there.
int minimax(SearchState& state, int depth, int s, int& best) {
    state.NODES++;
    Moves list = moves(state, s);
    if (list.count == 0) return end_score(state);
    int max = -32000, ignored;
    for (int i = 0; i < list.count; ++i) {
        state.BRANCHES++;
        int t = list.square[i], v;
        if (depth == 1) {
            v = -leaf(state, t);
        } else {
            make(state, t, list.coin[i]);
            // Depth 0 wraps to 255 and so means a search to the end: every move empties a square,
            // so the moves run out long before the depth could count down to 1.
            v = -minimax(state, (depth - 1) & 255, t, ignored);
            unmake(state, t, list.coin[i]);
        }
        // Only a strictly better value replaces the best, so the first of equal moves wins.
        if (v > max) max = v, best = t;
    }
    return max;
}

int alpha_beta(SearchState& state, int alpha, int beta, int depth, int s, int& best) {
    state.NODES++;
    Moves list = moves(state, s);
    if (list.count == 0) return end_score(state);
    int max = -32000, ignored;
    for (int i = 0; i < list.count; ++i) {
        state.BRANCHES++;
        int t = list.square[i], v;
        if (depth == 1) {
            v = -leaf(state, t);
        } else {
            make(state, t, list.coin[i]);
            // The child sees the window negated and swapped: (10, 30) becomes (-30, -10).
            v = -alpha_beta(state, -beta, -alpha, (depth - 1) & 255, t, ignored);
            unmake(state, t, list.coin[i]);
        }
        if (v > max) max = v, best = t;
        if (v > alpha) alpha = v;
        // Tested after a move, so a window that is already closed on entry still searches and
        // counts one move. The result is max, not alpha, and may lie outside the window.
        if (alpha >= beta) break;
    }
    return max;
}

// Answers only whether the position is worth more than t. A result above t is a lower bound, one
// at or below t an upper bound.
int null_test(SearchState& state, int t, int depth, int s) {
    state.NODES++;
    Moves list = moves(state, s);
    if (list.count == 0) return end_score(state);
    int max = -32000;
    for (int i = 0; i < list.count; ++i) {
        state.BRANCHES++;
        int m = list.square[i], v;
        if (depth == 1) {
            v = -leaf(state, m);
        } else {
            make(state, m, list.coin[i]);
            // For whole numbers, v > 10 means that the child is worth at most -11, so the child is
            // tested against -10 - 1 = -11.
            v = -null_test(state, -t - 1, (depth - 1) & 255, m);
            unmake(state, m, list.coin[i]);
        }
        if (v > max) max = v;
        if (max > t) break;
    }
    return max;
}

int scout(SearchState& state, int depth, int s, int& best) {
    state.NODES++;
    Moves list = moves(state, s);
    if (list.count == 0) return end_score(state);
    int max = -32000, ignored;
    bool first = true;
    for (int i = 0; i < list.count; ++i) {
        state.BRANCHES++;
        int t = list.square[i], v;
        if (depth == 1) {
            v = -leaf(state, t);
        } else {
            make(state, t, list.coin[i]);
            if (first) {
                v = -scout(state, (depth - 1) & 255, t, ignored);
                first = false;
            } else {
                // Later moves only have to show whether they beat max. One that fails returns at
                // most max, so the comparison below leaves max and best alone.
                v = -null_test(state, -max - 1, (depth - 1) & 255, t);
                if (v > max) {
                    // The test gave only a bound, so the move is searched again for its value and
                    // counts as a second branch.
                    state.BRANCHES++;
                    v = -scout(state, (depth - 1) & 255, t, ignored);
                }
            }
            unmake(state, t, list.coin[i]);
        }
        if (v > max) max = v, best = t;
    }
    return max;
}

int pv_search(SearchState& state, int alpha, int beta, int depth, int s, int& best) {
    state.NODES++;
    Moves list = moves(state, s);
    if (list.count == 0) return end_score(state);
    int max = -32000, ignored;
    bool first = true;
    for (int i = 0; i < list.count; ++i) {
        state.BRANCHES++;
        int t = list.square[i], v;
        if (depth == 1) {
            v = -leaf(state, t);
        } else {
            make(state, t, list.coin[i]);
            if (first) {
                v = -pv_search(state, -beta, -alpha, (depth - 1) & 255, t, ignored);
                first = false;
            } else {
                v = -null_test(state, -alpha - 1, (depth - 1) & 255, t);
                // At depth 2 a v above alpha is already exact: the child's test found no move
                // above its limit, so it went through all its leaves.
                if (alpha < v && v < beta && depth > 2) {
                    state.BRANCHES++;
                    // v is a lower bound here, so it can replace alpha in the window of the second
                    // search.
                    v = -pv_search(state, -beta, -v, (depth - 1) & 255, t, ignored);
                }
            }
            unmake(state, t, list.coin[i]);
        }
        if (v > max) max = v, best = t;
        if (v > alpha) alpha = v;
        if (alpha >= beta) break;
    }
    return max;
}

// The move tree of IterPVS with plain nodes in one vector.
namespace {

// Links are indices into Tree::nodes, with -1 for none: next is the following sibling, children
// the first child.
struct Node {
    int square = 0;
    uint8_t coin = 0;
    int value = -32000;
    int next = -1;
    int children = -1;
};

struct Tree {
    std::vector<Node> nodes;
    int make(int square, uint8_t coin) {
        // Growing the vector may move the nodes, so keep indices, not references, across a call.
        nodes.push_back({square, coin, -32000, -1, -1});
        return static_cast<int>(nodes.size()) - 1;
    }
};

// Prepends the moves from last to first, so the list runs in move order. The caller must link the
// returned head to the parent; it is -1 when there is no move.
int build_children(SearchState& state, Tree& tree, int s) {
    Moves list = moves(state, s);
    int head = -1;
    for (int i = list.count - 1; i >= 0; --i) {
        int n = tree.make(list.square[i], list.coin[i]);
        tree.nodes[n].next = head;
        head = n;
    }
    return head;
}

// One step of an insertion sort on the sibling list. The nodes from head to prev are sorted by
// falling value and cur has just been valued; on return cur is the next node to search, or -1.
void reorder(Tree& tree, int& prev, int& cur, int& head) {
    std::vector<Node>& n = tree.nodes;
    if (prev < 0 || n[cur].value <= n[prev].value) {
        prev = cur;
        cur = n[cur].next;
        return;
    }
    n[prev].next = n[cur].next;
    if (n[head].value < n[cur].value) {
        n[cur].next = head;
        head = cur;
    } else {
        // Stops before prev at the latest, because prev is worth less than cur. An equal head
        // stays in front, but cur goes ahead of equals further down: 7 inserted into 9, 7, 4 lands
        // right after the 9.
        int w = head;
        while (n[n[w].next].value > n[cur].value) w = n[w].next;
        n[cur].next = n[w].next;
        n[w].next = cur;
    }
    cur = n[prev].next;
}

int tree_alpha_beta(SearchState& state, Tree& tree, int alpha, int beta, int depth, int s, int& best, int node) {
    state.NODES++;
    int head = build_children(state, tree, s);
    if (head < 0) return end_score(state);
    int max = -32000, ignored, cur = head, prev = -1;
    do {
        state.BRANCHES++;
        // Copied out because the recursive call adds nodes and may move the vector.
        const int square = tree.nodes[cur].square;
        const uint8_t coin = tree.nodes[cur].coin;
        int v;
        if (depth == 1) {
            v = -leaf(state, square);
        } else {
            make(state, square, coin);
            v = -tree_alpha_beta(state, tree, -beta, -alpha, (depth - 1) & 255, square, ignored, cur);
            unmake(state, square, coin);
        }
        tree.nodes[cur].value = v;
        if (v > max) max = v, best = square;
        if (v > alpha) alpha = v;
        reorder(tree, prev, cur, head);
    } while (cur >= 0 && alpha < beta);
    // Linked only now, since reorder() may have changed the head. After a cut the unsearched
    // children stay in the list, behind the searched ones, without children of their own.
    tree.nodes[node].children = head;
    return max;
}

// null_test over the stored order instead of generated moves. The node must have children, since
// the loop reads the first one before any test.
int tree_test(SearchState& state, Tree& tree, int t, int depth, int node) {
    state.NODES++;
    int max = -32000, v;
    int cur = tree.nodes[node].children;
    do {
        state.BRANCHES++;
        const Node n = tree.nodes[cur];
        if (depth == 1) {
            v = -leaf(state, n.square);
        } else {
            make(state, n.square, n.coin);
            // A child that the first pass left without children is searched from the board, which
            // also covers a finished game.
            v = n.children >= 0 ? -tree_test(state, tree, -t - 1, (depth - 1) & 255, cur)
                                : -null_test(state, -t - 1, (depth - 1) & 255, n.square);
            unmake(state, n.square, n.coin);
        }
        if (v > max) max = v;
        cur = n.next;
    } while (cur >= 0 && v <= t);
    return max;
}

// IterPVS's second pass at `node`, whose children the first pass built
// (there is at least one): pv_search over the children in the tree's
// order, a child with children of its own searched by tree_pvs and
// tree_test, one without by alpha_beta and null_test. The window, the
// depth (0: to the end), the steps and the counts are pv_search's, with
// the moves in the tree's order.
int tree_pvs(SearchState& state, Tree& tree, int alpha, int beta, int depth, int& best, int node) {
    state.NODES++;
    int max = -32000, ignored;
    const int first = tree.nodes[node].children;
    int cur = first;
    do {
        state.BRANCHES++;
        const Node n = tree.nodes[cur];
        int v;
        if (depth == 1) {
            v = -leaf(state, n.square);
        } else {
            make(state, n.square, n.coin);
            auto search = [&](int a, int b) {
                return n.children >= 0 ? -tree_pvs(state, tree, a, b, (depth - 1) & 255, ignored, cur)
                                       : -alpha_beta(state, a, b, (depth - 1) & 255, n.square, ignored);
            };
            // The list is not reordered in this pass, so comparing with its first node is enough
            // to find the first move.
            if (cur == first) {
                v = search(-beta, -alpha);
            } else {
                v = n.children >= 0 ? -tree_test(state, tree, -alpha - 1, (depth - 1) & 255, cur)
                                    : -null_test(state, -alpha - 1, (depth - 1) & 255, n.square);
                if (alpha < v && v < beta) {
                    state.BRANCHES++;
                    v = search(-beta, -v);
                }
            }
            unmake(state, n.square, n.coin);
        }
        if (v > max) max = v, best = n.square;
        if (v > alpha) alpha = v;
        cur = n.next;
    } while (cur >= 0 && alpha < beta);
    return max;
}

}  // namespace

// The first pass, always to depth 6, builds and sorts the tree; the second searches to the wanted
// depth in that order and replaces value and best. Both add to the same counters. If the root has
// no move, the first pass's end score stands and best is untouched.
int iter_pvs(SearchState& state, int depth, int s, int& best) {
    Tree tree;
    int root = tree.make(0, 0);
    int v = tree_alpha_beta(state, tree, -32000, 32000, 6, s, best, root);
    if (tree.nodes[root].children >= 0) v = tree_pvs(state, tree, -32000, 32000, depth, best, root);
    return v;
}

}  // namespace coinboard::reference
