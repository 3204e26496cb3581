#include "coinboard/engine/parallel_minimax.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "coinboard/engine/search.h"
#include "coinboard/engine/search_steps.h"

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

// The executors of minimax_steps (search_steps.h) on the plies above
// kSplitPly. HandOut walks them as MINIMAX would, counting their nodes and
// branches, and lists the subtrees below them in order.
class HandOut {
  public:
    HandOut(Position& p, int square, int ply, Task& task, std::vector<Task>& tasks)
        : p_(p), square_(square), ply_(ply), task_(task), tasks_(tasks) {}

    bool enter() {
        ++p_.NODES;
        return true;
    }
    bool has_moves() {
        moves_ = moves_of(p_, square_);
        return moves_ != 0;
    }
    int16_t end_score() const { return END_SCORE(p_.DIFF); }
    int next() {
        t_ = next_move(p_, moves_, square_);
        k_ = make_move(p_, t_);
        task_.path[ply_] = static_cast<uint8_t>(t_);
        return t_;
    }
    bool more() const { return moves_ != 0; }
    void branch() { ++p_.BRANCHES; }
    // The subtree at kSplitPly is listed; its value comes later.
    int16_t search(MinimaxCall) {
        if (ply_ + 1 == kSplitPly) {
            tasks_.push_back(task_);
            return 0;
        }
        HandOut x(p_, t_, ply_ + 1, task_, tasks_);
        int ignored;
        return minimax_steps(x, ignored);
    }
    void undo() { unmake_move(p_, t_, k_); }
    bool stopped() const { return false; }
    void improved(int, int16_t) {}

  private:
    Position& p_;
    int square_;
    int ply_;
    Task& task_;
    std::vector<Task>& tasks_;
    Moves moves_ = 0;
    int t_ = 0;
    uint8_t k_ = 0;
};

// The same walk in the same order, counting nothing and taking each
// subtree's value from its task: MINIMAX's value and best square.
// finished() is false when a subtree below was stopped; at the root, every
// move whose whole subtree was searched has an exact value, and the best of
// them is what a stopped search plays.
class PutTogether {
  public:
    PutTogether(Position& p, int square, int ply, const std::vector<Task>& tasks, std::size_t& next)
        : p_(p), square_(square), ply_(ply), tasks_(tasks), next_(next) {}

    bool enter() { return true; }
    bool has_moves() {
        moves_ = moves_of(p_, square_);
        return moves_ != 0;
    }
    int16_t end_score() const { return END_SCORE(p_.DIFF); }
    int next() {
        t_ = next_move(p_, moves_, square_);
        k_ = make_move(p_, t_);
        return t_;
    }
    bool more() const { return moves_ != 0; }
    void branch() {}
    int16_t search(MinimaxCall) {
        int16_t v;
        bool child_finished;
        if (ply_ + 1 == kSplitPly) {
            const Task& task = tasks_[next_++];
            v = task.value;
            child_finished = task.finished;
        } else {
            PutTogether x(p_, t_, ply_ + 1, tasks_, next_);
            int ignored;
            v = minimax_steps(x, ignored);
            child_finished = x.finished();
        }
        finished_ = finished_ && child_finished;
        if (ply_ == 0 && child_finished && (!root_found_ || -v > root_value_)) {
            root_found_ = true;
            root_best_ = t_;
            root_value_ = static_cast<int16_t>(-v);
        }
        return v;
    }
    void undo() { unmake_move(p_, t_, k_); }
    bool stopped() const { return false; }
    void improved(int, int16_t) {}

    bool finished() const { return finished_; }
    int root_best() const { return root_found_ ? root_best_ : 0; }
    int16_t root_value() const { return root_found_ ? root_value_ : 0; }

  private:
    Position& p_;
    int square_;
    int ply_;
    const std::vector<Task>& tasks_;
    std::size_t& next_;
    Moves moves_ = 0;
    int t_ = 0;
    uint8_t k_ = 0;
    bool finished_ = true;
    bool root_found_ = false;
    int root_best_ = 0;
    int16_t root_value_ = 0;
};

}  // namespace

int16_t parallel_minimax(SearchState& state, uint8_t depth, int square, int& best, unsigned threads) {
    if (threads <= 1 || depth < kParallelDepth) return MINIMAX(state, depth, square, best);
    Position root = position_of(state);
    std::vector<Task> tasks;
    Task task;
    int walk_best;
    HandOut walk(root, square, 0, task, tasks);
    minimax_steps(walk, walk_best);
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

    state.NODES += root.NODES;
    state.BRANCHES += root.BRANCHES;
    for (const Position& p : workers) {
        state.NODES += p.NODES;
        state.BRANCHES += p.BRANCHES;
        state.LEAVES += p.LEAVES;
    }
    std::size_t next = 0;
    PutTogether values(root, square, 0, tasks, next);
    const int16_t v = minimax_steps(values, best);
    state.root_best = values.finished() ? best : values.root_best();
    return values.finished() ? v : values.root_value();
}

}  // namespace coinboard
