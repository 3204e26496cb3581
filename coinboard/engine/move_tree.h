// IterPVS: a depth-6 alpha-beta pass that keeps every move list it searches
// as a tree sorted by the values found, then a principal-variation search to
// the full depth that follows the tree's order where the tree reaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "coinboard/engine/board.h"
#include "coinboard/engine/position.h"
#include "coinboard/engine/values.h"

namespace coinboard {

struct TREE_NODE {
    uint8_t square = 0;
    uint8_t coin = 0;
    int16_t value = kMinValue;
    TREE_NODE* next = nullptr;
    TREE_NODE* children = nullptr;
};

// The nodes of one IterPVS call, taken from large blocks and released all
// at once. Running out of memory ends the program with run-time error 203.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena();

    TREE_NODE* make_node(uint8_t square, uint8_t coin);
    void release();
    std::size_t node_count() const { return count_; }

private:
    static constexpr std::size_t kBlockNodes = 1 << 16;
    std::vector<TREE_NODE*> blocks_;
    std::size_t used_ = kBlockNodes;  // in the last block
    std::size_t count_ = 0;
};

// From the state's BOARD and DIFF, as the searches of search.h: adds the
// counts of both passes and sets root_best.
// Steps: move_tree.cpp ITER_PVS, BUILD_CHILDREN and REORDER_CHILD, and
// for TREE_ALPHA_BETA, TREE_TEST and TREE_PVS the steps of AlphaBeta, the
// null-window test and PVSearch (search_steps.h) on the tree's executors;
// split_search.cpp parallel_iter_pvs runs the second pass on several
// threads. Below the tree, the searches of search.h.
int16_t ITER_PVS(SearchState& state, uint8_t depth, int square, int& best);

// Both passes on a Position; the root's improvements of the second pass
// go to root_best when p.root_depth is depth.
int16_t ITER_PVS(Position& p, uint8_t depth, int square, int& best);

TREE_NODE* BUILD_CHILDREN(const Position& p, Arena& arena, int square);
void REORDER_CHILD(TREE_NODE*& prev, TREE_NODE*& cur, TREE_NODE*& head);
int16_t TREE_ALPHA_BETA(Position& p, Arena& arena, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best,
                        TREE_NODE* node);
int16_t TREE_TEST(Position& p, int16_t t, uint8_t depth, TREE_NODE* node);
int16_t TREE_PVS(Position& p, int16_t alpha, int16_t beta, uint8_t depth, int& best, TREE_NODE* node);

}  // namespace coinboard
