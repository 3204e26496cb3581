#include "coinboard/parallel_search.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "coinboard/search.h"

namespace coinboard {

namespace {

// Below this depth a search lasts less than starting the threads.
constexpr int PARALLEL_DEPTH = 8;
// The subtrees handed out start this many plies below the root: some
// hundred of them, enough to keep every thread busy to the end.
constexpr int SPLIT_PLY = 3;

// One subtree: the moves from the root that lead to it.
struct Task {
    uint8_t path[SPLIT_PLY];
    int16_t value = 0;
    bool finished = false;
};

// Walks the plies above SPLIT_PLY as MINIMAX would, counting their nodes
// and branches, and lists the subtrees below them in order.
void hand_out(Position& p, uint8_t depth, int square, int ply, Task& task, std::vector<Task>& tasks) {
    if (ply == SPLIT_PLY) {
        tasks.push_back(task);
        return;
    }
    ++p.NODES;
    Moves moves = MOVES(p, square);
    while (moves != 0) {
        const int t = NEXT_MOVE(p, moves, square);
        ++p.BRANCHES;
        const uint8_t k = MAKE_MOVE(p, t);
        task.path[ply] = static_cast<uint8_t>(t);
        hand_out(p, static_cast<uint8_t>(depth - 1), t, ply + 1, task, tasks);
        UNMAKE_MOVE(p, t, k);
    }
}

// The same walk in the same order, taking each subtree's value from its
// task: MINIMAX's value and best square. `finished` becomes false when a
// subtree below was stopped.
int16_t put_together(Position& p, int square, int ply, const std::vector<Task>& tasks, std::size_t& next,
                     int& best, bool& finished, int& root_best, int16_t& root_value) {
    if (ply == SPLIT_PLY) {
        const Task& task = tasks[next++];
        finished = finished && task.finished;
        return task.value;
    }
    Moves moves = MOVES(p, square);
    if (moves == 0) return END_SCORE(p.DIFF);
    int16_t max = MIN_VALUE;
    int ignored;
    bool root_found = false;
    while (moves != 0) {
        const int t = NEXT_MOVE(p, moves, square);
        const uint8_t k = MAKE_MOVE(p, t);
        bool child_finished = true;
        const int16_t v = static_cast<int16_t>(
            -put_together(p, t, ply + 1, tasks, next, ignored, child_finished, root_best, root_value));
        UNMAKE_MOVE(p, t, k);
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

// Below this depth the moves are too small to share out.
constexpr int SPECULATIVE_DEPTH = 10;

enum class Kind { ALPHA_BETA, SCOUT, PV_SEARCH };

// The sequential search of a position with the window -32000 to 32000.
template <Kind K>
int16_t sequential(Position& p, uint8_t depth, int square, int& best) {
    if constexpr (K == Kind::ALPHA_BETA) return SEARCH().ALPHA_BETA(p, MIN_VALUE, MAX_VALUE, depth, square, best);
    if constexpr (K == Kind::SCOUT) return SEARCH().SCOUT(p, depth, square, best);
    if constexpr (K == Kind::PV_SEARCH) return SEARCH().PV_SEARCH(p, MIN_VALUE, MAX_VALUE, depth, square, best);
}

// A move after the first (made, at `child` depth), valued as the sequential
// search does when the best value so far is `max` (which is also alpha:
// the window is -32000 to 32000).
template <Kind K>
int16_t later_move(Position& p, uint8_t child, int t, int16_t max) {
    int ignored;
    if constexpr (K == Kind::ALPHA_BETA)
        return static_cast<int16_t>(-SEARCH().ALPHA_BETA(p, MIN_VALUE, static_cast<int16_t>(-max), child, t, ignored));
    int16_t v = static_cast<int16_t>(-SEARCH().NULL_TEST(p, static_cast<int16_t>(-max - 1), child, t));
    if (p.STOPPED) return v;
    if constexpr (K == Kind::SCOUT) {
        if (v > max) {
            ++p.BRANCHES;
            v = static_cast<int16_t>(-SEARCH().SCOUT(p, child, t, ignored));
        }
    } else {
        if (max < v && v < MAX_VALUE) {
            ++p.BRANCHES;
            v = static_cast<int16_t>(-SEARCH().PV_SEARCH(p, MIN_VALUE, static_cast<int16_t>(-v), child, t, ignored));
        }
    }
    return v;
}

// A position searched with the window -32000 to 32000, as the first move
// of every position on the way from the root is: its first move by the
// same procedure, one ply down, then its later moves in rounds side by
// side. Counts on p, as the sequential search; sets p.STOPPED when a stop
// cut the search short, and then `best` is the best move whose value was
// established, or 0.
template <Kind K>
int16_t speculative(Position& p, uint8_t depth, int square, int& best, unsigned threads, uint64_t& wasted) {
    if (depth < SPECULATIVE_DEPTH) return sequential<K>(p, depth, square, best);
    ++p.NODES;
    std::vector<int> moves;
    for (Moves set = MOVES(p, square); set != 0;) moves.push_back(NEXT_MOVE(p, set, square));
    if (moves.empty()) return END_SCORE(p.DIFF);
    const uint8_t child = static_cast<uint8_t>(depth - 1);
    ++p.BRANCHES;
    uint8_t k = MAKE_MOVE(p, moves[0]);
    int ignored;
    int16_t max = static_cast<int16_t>(-speculative<K>(p, child, moves[0], ignored, threads, wasted));
    UNMAKE_MOVE(p, moves[0], k);
    best = 0;
    if (p.STOPPED) return 0;
    best = moves[0];

    struct Result {
        Position p;
        int16_t value = 0;
    };
    std::size_t next = 1;
    while (next < moves.size()) {
        // One round: every move from `next` on, valued with `max`.
        const std::size_t count = moves.size() - next;
        std::vector<Result> results(count, Result{p, 0});
        std::atomic<std::size_t> take{0};
        const int16_t known = max;
        auto work = [&] {
            for (std::size_t i; (i = take.fetch_add(1, std::memory_order_relaxed)) < count;) {
                Position& q = results[i].p;
                q.NODES = q.BRANCHES = q.LEAVES = 0;
                const int t = moves[next + i];
                const uint8_t kept = MAKE_MOVE(q, t);
                results[i].value = later_move<K>(q, child, t, known);
                UNMAKE_MOVE(q, t, kept);
            }
        };
        std::vector<std::thread> pool;
        for (std::size_t w = 1; w < std::min<std::size_t>(threads, count); ++w) pool.emplace_back(work);
        work();
        for (std::thread& thread : pool) thread.join();

        // Taken in order, as far as the value they were searched with holds.
        std::size_t i = 0;
        bool improved = false;
        for (; i < count && !improved; ++i) {
            const Result& r = results[i];
            if (r.p.STOPPED) {
                for (std::size_t j = i; j < count; ++j) wasted += results[j].p.NODES;
                p.STOPPED = true;
                return max;
            }
            ++p.BRANCHES;
            p.NODES += r.p.NODES;
            p.BRANCHES += r.p.BRANCHES;
            p.LEAVES += r.p.LEAVES;
            if (r.value > max) {
                max = r.value;
                best = moves[next + i];
                improved = true;
            }
        }
        for (std::size_t j = i; j < count; ++j) wasted += results[j].p.NODES;
        next += i;
    }
    return max;
}

template <Kind K>
int16_t speculative_root(Engine& e, uint8_t depth, int square, int& best, unsigned threads, uint64_t* wasted) {
    Position p = POSITION_OF(e);
    uint64_t thrown_away = 0;
    int found = 0;
    const int16_t v = speculative<K>(p, depth, square, found, threads, thrown_away);
    e.NODES += p.NODES;
    e.BRANCHES += p.BRANCHES;
    e.LEAVES += p.LEAVES;
    if (wasted != nullptr) *wasted = thrown_away;
    if (found != 0 && !p.STOPPED) best = found;
    e.ROOT_BEST = found;
    return p.STOPPED && found == 0 ? 0 : v;
}

}  // namespace

int16_t PARALLEL_ALPHA_BETA(Engine& e, uint8_t depth, int square, int& best, unsigned threads, uint64_t* wasted) {
    if (threads <= 1 || depth < SPECULATIVE_DEPTH) return ALPHA_BETA(e, MIN_VALUE, MAX_VALUE, depth, square, best);
    return speculative_root<Kind::ALPHA_BETA>(e, depth, square, best, threads, wasted);
}

int16_t PARALLEL_SCOUT(Engine& e, uint8_t depth, int square, int& best, unsigned threads, uint64_t* wasted) {
    if (threads <= 1 || depth < SPECULATIVE_DEPTH) return SCOUT(e, depth, square, best);
    return speculative_root<Kind::SCOUT>(e, depth, square, best, threads, wasted);
}

int16_t PARALLEL_PV_SEARCH(Engine& e, uint8_t depth, int square, int& best, unsigned threads, uint64_t* wasted) {
    if (threads <= 1 || depth < SPECULATIVE_DEPTH) return PV_SEARCH(e, MIN_VALUE, MAX_VALUE, depth, square, best);
    return speculative_root<Kind::PV_SEARCH>(e, depth, square, best, threads, wasted);
}

int16_t PARALLEL_MINIMAX(Engine& e, uint8_t depth, int square, int& best, unsigned threads) {
    if (threads <= 1 || depth < PARALLEL_DEPTH) return MINIMAX(e, depth, square, best);
    Position root = POSITION_OF(e);
    std::vector<Task> tasks;
    Task task;
    hand_out(root, depth, square, 0, task, tasks);
    const uint8_t task_depth = static_cast<uint8_t>(depth - SPLIT_PLY);

    std::atomic<std::size_t> next_task{0};
    std::vector<Position> workers(std::clamp<std::size_t>(tasks.size(), 1, threads), root);
    auto work = [&](Position& p) {
        p.NODES = p.BRANCHES = p.LEAVES = 0;
        for (std::size_t i; (i = next_task.fetch_add(1, std::memory_order_relaxed)) < tasks.size();) {
            Task& t = tasks[i];
            uint8_t k[SPLIT_PLY];
            for (int ply = 0; ply < SPLIT_PLY; ++ply) k[ply] = MAKE_MOVE(p, t.path[ply]);
            int ignored;
            t.value = SEARCH().MINIMAX(p, task_depth, t.path[SPLIT_PLY - 1], ignored);
            t.finished = !p.STOPPED;
            for (int ply = SPLIT_PLY - 1; ply >= 0; --ply) UNMAKE_MOVE(p, t.path[ply], k[ply]);
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t w = 1; w < workers.size(); ++w) pool.emplace_back(work, std::ref(workers[w]));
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
    e.ROOT_BEST = finished ? best : root_best;
    return finished ? v : root_value;
}

}  // namespace coinboard
