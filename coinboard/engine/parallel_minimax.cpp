#include "coinboard/engine/parallel_minimax.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "coinboard/engine/search.h"

namespace coinboard {

namespace {

// Below this depth a search lasts less than starting the threads.
constexpr int kParallelDepth = 8;
// The subtrees handed out start this many plies below the root: some
// hundred of them, enough to keep every thread busy to the end.
constexpr int kSplitPly = 3;

// One subtree: the moves from the root that lead to it.
struct Task {
    uint8_t path[kSplitPly];
    int16_t value = 0;
    bool finished = false;
};

// Walks the plies above kSplitPly as MINIMAX would, counting their nodes
// and branches, and lists the subtrees below them in order.
void hand_out(Position& p, uint8_t depth, int square, int ply, Task& task, std::vector<Task>& tasks) {
    if (ply == kSplitPly) {
        tasks.push_back(task);
        return;
    }
    ++p.NODES;
    Moves moves = moves_of(p, square);
    while (moves != 0) {
        const int t = next_move(p, moves, square);
        ++p.BRANCHES;
        const uint8_t k = make_move(p, t);
        task.path[ply] = static_cast<uint8_t>(t);
        hand_out(p, static_cast<uint8_t>(depth - 1), t, ply + 1, task, tasks);
        unmake_move(p, t, k);
    }
}

// The same walk in the same order, taking each subtree's value from its
// task: MINIMAX's value and best square. `finished` becomes false when a
// subtree below was stopped.
int16_t put_together(Position& p, int square, int ply, const std::vector<Task>& tasks, std::size_t& next,
                     int& best, bool& finished, int& root_best, int16_t& root_value) {
    if (ply == kSplitPly) {
        const Task& task = tasks[next++];
        finished = finished && task.finished;
        return task.value;
    }
    Moves moves = moves_of(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = kMinValue;
    int ignored;
    bool root_found = false;
    while (moves != 0) {
        const int t = next_move(p, moves, square);
        const uint8_t k = make_move(p, t);
        bool child_finished = true;
        const int16_t v = static_cast<int16_t>(
            -put_together(p, t, ply + 1, tasks, next, ignored, child_finished, root_best, root_value));
        unmake_move(p, t, k);
        finished = finished && child_finished;
        if (v > max) {
            max = v;
            best = t;
        }
        // At the root, every move whose whole subtree was searched has an
        // exact value.
        if (ply == 0 && child_finished && (!root_found || v > root_value)) {
            root_found = true;
            root_best = t;
            root_value = v;
        }
    }
    return max;
}

}  // namespace

int16_t parallel_minimax(Engine& e, uint8_t depth, int square, int& best, unsigned threads) {
    if (threads <= 1 || depth < kParallelDepth) return MINIMAX(e, depth, square, best);
    Position root = position_of(e);
    std::vector<Task> tasks;
    Task task;
    hand_out(root, depth, square, 0, task, tasks);
    const uint8_t task_depth = static_cast<uint8_t>(depth - kSplitPly);

    std::atomic<std::size_t> next_task{0};
    std::vector<Position> workers(std::clamp<std::size_t>(tasks.size(), 1, threads), root);
    for (Position& p : workers) p.NODES = p.BRANCHES = p.LEAVES = 0;
    auto work = [&](Position& p) {
        for (std::size_t i; (i = next_task.fetch_add(1, std::memory_order_relaxed)) < tasks.size();) {
            Task& t = tasks[i];
            uint8_t k[kSplitPly];
            for (int ply = 0; ply < kSplitPly; ++ply) k[ply] = make_move(p, t.path[ply]);
            int ignored;
            t.value = fastest_search().MINIMAX(p, task_depth, t.path[kSplitPly - 1], ignored);
            t.finished = !p.stopped;
            for (int ply = kSplitPly - 1; ply >= 0; --ply) unmake_move(p, t.path[ply], k[ply]);
        }
    };
    // The threads take the tasks in turn, so a thread the system refuses
    // leaves its share to the others.
    std::vector<std::thread> pool;
    try {
        for (std::size_t w = 1; w < workers.size(); ++w) pool.emplace_back(work, std::ref(workers[w]));
    } catch (const std::system_error&) {
    }
    work(workers[0]);
    for (std::thread& thread : pool) thread.join();

    e.NODES += root.NODES;
    e.BRANCHES += root.BRANCHES;
    for (const Position& p : workers) {
        e.NODES += p.NODES;
        e.BRANCHES += p.BRANCHES;
        e.LEAVES += p.LEAVES;
    }
    std::size_t next = 0;
    bool finished = true;
    int root_best = 0;
    int16_t root_value = 0;
    const int16_t v = put_together(root, square, 0, tasks, next, best, finished, root_best, root_value);
    e.root_best = finished ? best : root_best;
    return finished ? v : root_value;
}

}  // namespace coinboard
