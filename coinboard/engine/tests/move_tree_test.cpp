/*
 * Tests the search that keeps its move tree in memory, from the parts up to the whole. Child lists
 * are built from an arena in move order, then re-sorted as each child gets its value, so that a
 * later pass can try the best moves first. The tree search and the two-pass search built on it are
 * compared with plain alpha-beta on the same position. Nodes belong to the arena and are valid
 * only until it is released.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "coinboard/engine/move_tree.h"
#include "coinboard/engine/search.h"
#include "coinboard/engine/values.h"
#include "engine_fixtures.h"

namespace coinboard {
namespace {

using testing::board_with;
using testing::dealt;
using testing::reset_counters;

// Follows the sibling links only, not the children; a null head gives an empty vector.
std::vector<int> squares_of(const TREE_NODE* head) {
    std::vector<int> squares;
    for (const TREE_NODE* n = head; n != nullptr; n = n->next) squares.push_back(n->square);
    return squares;
}

TEST(MoveTree, BuildChildrenListsTheMovesInGenMovesOrder) {
    // The fixed seed gives the same boards on every run, so a failure can be repeated.
    std::mt19937 random(8);
    Arena arena;
    for (int round = 0; round < 300; ++round) {
        SearchState e = board_with(kCentre, {});
        for (int i = 12; i <= 100; ++i)
            if (e.BOARD[i] != kBorder) e.BOARD[i] = static_cast<uint8_t>(random() % 9);
        for (int s = 12; s <= 100; ++s) {
            if (e.BOARD[s] == kBorder) continue;
            MoveList list;
            GEN_MOVES(e.BOARD, s, list);
            TREE_NODE* head = BUILD_CHILDREN(position_of(e), arena, s);
            // A square without neighbouring coins is covered too: the null head and the empty move
            // list both become empty vectors.
            ASSERT_EQ(squares_of(head), std::vector<int>(list.square, list.square + list.count)) << s;
            for (const TREE_NODE* n = head; n != nullptr; n = n->next) {
                EXPECT_EQ(n->coin, e.BOARD[n->square]);
                // kMinValue marks a node that has not been valued yet.
                EXPECT_EQ(n->value, kMinValue);
                EXPECT_EQ(n->children, nullptr);
            }
        }
        // Released only after the whole round, since the lists checked above live in the arena.
        arena.release();
    }
}

TEST(MoveTree, ReorderChildKeepsTheValuedFrontInDescendingOrder) {
    struct Case {
        const char* name;
        std::vector<int16_t> values;  // given to nodes 1, 2, ... in turn; the rest stay unvalued
        int nodes;
        std::vector<int> order;
    };
    // For {5, 3, 5} node 2 stays behind node 1, then node 3 ties with the head and goes right
    // behind it: 1, 3, 2. Away from the head a tie goes in front: in {9, 4, 2, 4} node 4 lands
    // before node 2.
    const Case cases[] = {
        {"ascending values are turned round", {1, 5, 9}, 3, {3, 2, 1}},
        {"already descending stays", {9, 5, 1}, 3, {1, 2, 3}},
        {"equal to the one before stays behind it", {5, 5}, 2, {1, 2}},
        {"equal to the head goes directly behind the head", {5, 3, 5}, 3, {1, 3, 2}},
        {"equal to the new head goes behind it", {3, 5, 5}, 3, {2, 3, 1}},
        {"into the middle, in front of the first not greater", {9, 4, 2, 4}, 4, {1, 4, 2, 3}},
        {"unvalued nodes keep their order at the end", {2, 7}, 5, {2, 1, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        // Sized once and not grown afterwards, because the nodes point into the vector's own
        // storage.
        std::vector<TREE_NODE> nodes(c.nodes);
        for (int i = 0; i < c.nodes; ++i) {
            nodes[i].square = static_cast<uint8_t>(i + 1);
            nodes[i].next = i + 1 < c.nodes ? &nodes[i + 1] : nullptr;
        }
        TREE_NODE* head = &nodes[0];
        TREE_NODE* cur = head;
        TREE_NODE* prev = nullptr;
        for (int16_t v : c.values) {
            // The value has to be set before the call, which places the node by it and moves prev,
            // cur and head on for the next round.
            cur->value = v;
            REORDER_CHILD(prev, cur, head);
        }
        EXPECT_EQ(squares_of(head), c.order) << c.name;
        // Node numbers start at 1 but indices at 0, so the count of values is the index of the
        // first unvalued node: after {2, 7} cur is nodes[2], square 3.
        int next_unvalued = static_cast<int>(c.values.size());
        EXPECT_EQ(cur, next_unvalued < c.nodes ? &nodes[next_unvalued] : nullptr) << c.name;
    }
}

// Every list of the tree is in descending order of value, and only a
// searched node has children.
void check_tree(const TREE_NODE* node, int ply) {
    // The largest int16_t, so the first child passes whatever its value.
    int16_t last = 32767;
    for (const TREE_NODE* n = node->children; n != nullptr; n = n->next) {
        EXPECT_LE(n->value, last);
        last = n->value;
        // The root is at ply 0 and the search is 6 deep, so the nodes listed under ply 5 are the
        // leaves.
        if (n->value == kMinValue || ply == 5) {
            EXPECT_EQ(n->children, nullptr);
        }
        if (n->children != nullptr) check_tree(n, ply + 1);
    }
}

TEST(MoveTree, FirstPassSortsTheTreeAndRootListStartsWithTheBestMove) {
    for (uint64_t seed : {2, 5, 9}) {
        SearchState e = search_state(dealt(seed, 4));
        // Copied before the search, so both searches start from the same position and the same
        // counters.
        SearchState plain = e;
        Position p = position_of(e);
        Arena arena;
        TREE_NODE* root = arena.make_node(0, 0);
        int best = -1;
        int16_t v = TREE_ALPHA_BETA(p, arena, kMinValue, kMaxValue, 6, e.MARKER, best, root);
        // Asserted because the next checks read through the pointer.
        ASSERT_NE(root->children, nullptr);
        EXPECT_EQ(root->children->value, v);
        EXPECT_EQ(root->children->square, best);
        check_tree(root, 0);
        // The first pass is an alpha-beta search in every count but the order.
        int plain_best = -1;
        EXPECT_EQ(ALPHA_BETA(plain, kMinValue, kMaxValue, 6, plain.MARKER, plain_best), v);
        EXPECT_EQ(plain_best, best);
        EXPECT_EQ(p.NODES, plain.NODES);
        EXPECT_EQ(p.BRANCHES, plain.BRANCHES);
    }
}

TEST(MoveTree, IterPvsFindsTheAlphaBetaValueAtDepthEight) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        for (int moves : {0, 20, 40}) {
            const Engine game = dealt(seed, moves, 2);
            // dealt() stops early when a game ends, so a deal of 40 moves may have nothing left to
            // search.
            if (GAME_OVER(game)) continue;
            SearchState e = search_state(game);
            // The search plays its moves on e itself, so board and difference are kept to show
            // that all of them were taken back.
            const Board board = e.BOARD;
            const int16_t diff = e.DIFF;
            SearchState plain = e;
            int best = -1, plain_best = -1;
            int16_t v = ITER_PVS(e, 8, e.MARKER, best);
            EXPECT_EQ(v, ALPHA_BETA(plain, kMinValue, kMaxValue, 8, plain.MARKER, plain_best));
            EXPECT_EQ(e.BOARD, board);
            EXPECT_EQ(e.DIFF, diff);
            MoveList list;
            GEN_MOVES(e.BOARD, e.MARKER, list);
            // The square need only be legal, not equal to plain_best: with another move order, a
            // different move of the same value may be found first.
            EXPECT_NE(std::find(list.square, list.square + list.count, best), list.square + list.count);
        }
    }
}

TEST(MoveTree, IterPvsCountsBothPasses) {
    // The counts of both passes together, as the engine's signature: they
    // change only when the search changes.
    struct Case {
        uint64_t seed;
        int moves;
        uint8_t depth;
        int16_t value;
        int best;
        // Both passes count their root, so branches equal nodes + leaves - 2: 3604 + 3713 - 2 =
        // 7315 in the first row.
        uint64_t nodes, branches, leaves;
    };
    const Case cases[] = {
        {1, 0, 8, 107, 57, 3604, 7315, 3713},
        {3, 12, 9, 127, 63, 2578, 6676, 4100},
        {5, 20, 10, 372, 89, 8276, 17066, 8792},
    };
    for (const Case& c : cases) {
        SearchState e = search_state(dealt(c.seed, c.moves, 1));
        reset_counters(e);
        int best = -1;
        int16_t v = ITER_PVS(e, c.depth, e.MARKER, best);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(best, c.best);
        EXPECT_EQ(e.NODES, c.nodes);
        EXPECT_EQ(e.BRANCHES, c.branches);
        EXPECT_EQ(e.LEAVES, c.leaves);
    }
}

TEST(MoveTree, ArenaHandsOutDistinctNodesAcrossBlocksAndReleasesThemAll) {
    Arena arena;
    std::set<TREE_NODE*> seen;
    const int n = (1 << 16) * 2 + 5;
    for (int i = 0; i < n; ++i) {
        // The cast wraps at 256, which does no harm: the nodes are told apart by address, not by
        // square.
        TREE_NODE* node = arena.make_node(static_cast<uint8_t>(i), 3);
        ASSERT_EQ(node->value, kMinValue);
        ASSERT_EQ(node->next, nullptr);
        ASSERT_EQ(node->children, nullptr);
        // Overwrites the initial value, so a node handed out twice would fail the check at the top
        // of the loop.
        node->value = 1;
        seen.insert(node);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(n));
    EXPECT_EQ(arena.node_count(), static_cast<size_t>(n));
    arena.release();
    EXPECT_EQ(arena.node_count(), 0u);
    // Memory used again after the release may still hold the 1 written above, so make_node() has
    // to set the value anew.
    EXPECT_EQ(arena.make_node(1, 1)->value, kMinValue);
}

}  // namespace
}  // namespace coinboard
