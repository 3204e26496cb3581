#include "coinboard/parallel_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "coinboard/move_tree.h"
#include "coinboard/search.h"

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

// AlphaBeta, Scout, PVSearch and IterPVS: the positions at least
// kSplitDepth deep hand their later moves out to a pool of threads (see
// the header).

namespace {

// Positions this deep or deeper hand their later moves out; below, a
// move's search is too short to be worth a task.
constexpr int kSplitDepth = 12;
// Below this depth the whole search lasts less than starting the threads.
constexpr int kSpeculativeDepth = 15;
// How long a thread looks for work or a result before it sleeps: some
// tens of microseconds.
constexpr int kSpins = 2000;
// The most moves a position has.
constexpr int kMaxMoves = 8;

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The pool's lock: held for a few hundred instructions at most, so a
// thread that finds it taken waits awake (sleeping and waking on a mutex
// cost more than the searches of small tasks).
class SpinLock {
  public:
    void lock() {
        for (int n = 0; flag_.exchange(true, std::memory_order_acquire);) {
            while (flag_.load(std::memory_order_relaxed)) {
                pause();
                if (++n % 256 == 0) std::this_thread::yield();
            }
        }
    }
    bool try_lock() { return !flag_.exchange(true, std::memory_order_acquire); }
    void unlock() { flag_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> flag_{false};
};

enum class Kind : uint8_t { ALPHA_BETA, NULL_TEST, SCOUT, PV_SEARCH, TREE_TEST, TREE_PVS };

// The search a move's position is searched with: its window (a, b) for
// ALPHA_BETA, PV_SEARCH and TREE_PVS, its t in a for NULL_TEST and
// TREE_TEST, none for SCOUT; the tree searches' node.
struct Call {
    Kind kind;
    int16_t a = 0;
    int16_t b = 0;
    TREE_NODE* node = nullptr;
    bool operator==(const Call&) const = default;
};

// Where a position lies in the sequential search's order: the index of
// each move on the way from the root. A search needs a position's result
// sooner, and it is more likely to count, the earlier the path sorts.
struct Path {
    std::array<uint8_t, 96> index{};
    uint8_t length = 0;

    Path then(int i) const {
        Path p = *this;
        if (p.length < p.index.size()) p.index[p.length++] = static_cast<uint8_t>(i);
        return p;
    }
    bool operator<(const Path& o) const {
        return std::lexicographical_compare(index.begin(), index.begin() + length, o.index.begin(),
                                            o.index.begin() + o.length);
    }
    // Whether the position lies below this one.
    bool leads_to(const Path& o) const {
        return length <= o.length && std::equal(index.begin(), index.begin() + length, o.index.begin());
    }
};

struct Group;

// One move handed out: its position, its search, and the result.
struct Job {
    std::array<uint8_t, kCellBytes> cell{};
    int16_t diff = 0;
    Call call{Kind::SCOUT};
    uint8_t depth = 0;
    int square = 0;
    Group* group = nullptr;  // the position that handed it out; none for the caller's search
    Path path;
    uint64_t serial = 0;  // hand-out order, among equal paths
    // Written under the pool's lock; the state is also read without it.
    enum class State : uint8_t { kQueued, kRunning, kDone };
    std::atomic<State> state{State::kQueued};
    uint8_t index = 0;           // the move's in its position
    bool taken = false;          // its result counts
    bool dropped = false;        // cancelled by drop_after
    std::vector<Group*> groups;  // the positions in its search that have moves out
    // Read by the search as its stop flag: the result is not wanted any more.
    std::atomic<bool> cancel{false};
    // The result, written before kDone; meaningful only when finished.
    bool finished = false;
    int16_t value = 0;
    uint64_t nodes = 0;
    uint64_t branches = 0;
    uint64_t leaves = 0;
};

// The moves one position has out.
struct Group {
    Job* owner = nullptr;  // the task whose search the position is in
    std::deque<Job> tasks;
    std::array<Job*, kMaxMoves> slot{};  // the task that searches move i with its current call
    std::condition_variable_any done;    // one of its tasks is done
    int sleepers = 0;                    // threads waiting on done; under the lock
};

class Pool {
  public:
    // The calling thread is one of the threads. When the system has fewer
    // to give, the search runs on those it got: a waiting position
    // searches its own handed-out moves.
    Pool(const Position& root, unsigned threads) : base_(root), user_stop_(root.stop) {
        // The caller's search is under way: cancelling it reaches every
        // task handed out below it.
        caller_.state = Job::State::kRunning;
        try {
            if (user_stop_ != nullptr) watcher_ = std::thread([this] { watch_user_stop(); });
            for (unsigned w = 1; w < threads; ++w) workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        }
    }
    ~Pool() {
        {
            std::lock_guard<SpinLock> l(lock_);
            quit_ = true;
        }
        work_.notify_all();
        for (std::thread& t : workers_) t.join();
        {
            std::lock_guard<std::mutex> l(watch_lock_);
            watch_quit_ = true;
        }
        watch_.notify_one();
        if (watcher_.joinable()) watcher_.join();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    Job& caller() { return caller_; }
    uint64_t discarded() const { return discarded_; }

    // A stop from the user reaches every task. Besides the pool's own
    // calls, the watcher looks every millisecond: the tasks' searches read
    // only their own cancel, and every thread may be deep in one.
    void check_user_stop() {
        if (user_stop_ != nullptr && user_stop_->load(std::memory_order_relaxed) &&
            !caller_.cancel.load(std::memory_order_relaxed)) {
            std::lock_guard<SpinLock> l(lock_);
            cancel(caller_);
        }
    }

    // Hands moves from..n - 1 out, move i with calls[i].
    void hand_out(Group& g, Position& p, const Path& path, const int* moves, int from, int n, const Call* calls,
                  uint8_t child) {
        std::lock_guard<SpinLock> l(lock_);
        // The first hand-out makes the moves reachable from the owner's
        // cancel.
        if (g.tasks.empty()) g.owner->groups.push_back(&g);
        const bool cancelled = g.owner->cancel.load(std::memory_order_relaxed);
        for (int i = from; i < n; ++i) {
            Job& t = g.tasks.emplace_back();
            const uint8_t k = make_move(p, moves[i]);
            t.cell = p.cells;
            t.diff = p.DIFF;
            unmake_move(p, moves[i], k);
            t.call = calls[i];
            t.depth = child;
            t.square = moves[i];
            t.group = &g;
            t.path = path.then(i);
            t.index = static_cast<uint8_t>(i);
            t.serial = serial_++;
            if (cancelled) t.cancel.store(true, std::memory_order_relaxed);
            g.slot[i] = &t;
            if (cancelled) {
                t.state = Job::State::kDone;
            } else {
                queue_.insert(&t);
                if (sleepers_ > 0) work_.notify_one();
            }
        }
        queued_.store(queue_.size(), std::memory_order_relaxed);
        hand_outs_.fetch_add(1, std::memory_order_relaxed);
    }

    // Moves from..n - 1 have no task any more.
    void discard(Group& g, int from, int n) {
        std::lock_guard<SpinLock> l(lock_);
        for (int i = from; i < n; ++i) {
            if (g.slot[i] != nullptr) cancel(*g.slot[i]);
            g.slot[i] = nullptr;
        }
    }

    // Waits for t's result, searching t itself when no thread has started
    // it, and meanwhile the moves handed out below t, then g's later ones.
    // Takes the result; false when t was dropped instead.
    bool wait(Group& g, Job& t) {
        std::unique_lock<SpinLock> l(lock_);
        while (t.state != Job::State::kDone) {
            if (t.state == Job::State::kQueued) {
                take(t);
                execute(t, l);
            } else if (Job* other = queued_below(t)) {
                take(*other);
                execute(*other, l);
            } else if (Job* other = queued(g)) {
                take(*other);
                execute(*other, l);
            } else {
                // Nothing to search here until t is done or moves below
                // it are handed out.
                l.unlock();
                const uint64_t seen = hand_outs_.load(std::memory_order_relaxed);
                int i = 0;
                while (i < kSpins && t.state != Job::State::kDone && hand_outs_.load(std::memory_order_relaxed) == seen) {
                    pause();
                    ++i;
                }
                check_user_stop();
                l.lock();
                if (i == kSpins && t.state != Job::State::kDone) sleep(g, l);
            }
        }
        if (t.dropped && !t.finished) return false;
        t.taken = true;
        return true;
    }

    // The position is done with its moves: what is still out is not
    // wanted; its search is waited for, being on this position's stack.
    void close(Group& g) {
        if (g.tasks.empty()) return;
        std::unique_lock<SpinLock> l(lock_);
        for (Job& t : g.tasks)
            if (!t.taken) cancel(t);
        for (Job& t : g.tasks) {
            while (t.state != Job::State::kDone) sleep(g, l);
            if (!t.taken) discarded_ += t.nodes;
        }
        std::vector<Group*>& open = g.owner->groups;
        open.erase(std::find(open.begin(), open.end(), &g));
    }

  private:
    // Under the lock: t and everything handed out below it. A queued task
    // is done at once, without a result.
    void cancel(Job& t) {
        t.cancel.store(true, std::memory_order_relaxed);
        if (t.state == Job::State::kQueued) {
            take(t);
            t.state = Job::State::kDone;
            return;
        }
        for (Group* g : t.groups)
            for (Job& below : g->tasks)
                if (below.state != Job::State::kDone && !below.cancel.load(std::memory_order_relaxed)) cancel(below);
    }

    // Under the lock: the first queued task below t's position, whose
    // search speeds up t's.
    Job* queued_below(const Job& t) {
        auto i = queue_.lower_bound(t.path);
        return i != queue_.end() && t.path.leads_to((*i)->path) ? *i : nullptr;
    }

    // Under the lock: the first of g's tasks that no thread has started.
    static Job* queued(Group& g) {
        for (Job& t : g.tasks)
            if (t.state == Job::State::kQueued) return &t;
        return nullptr;
    }

    // Under the lock: the queued task to search next, the first in the
    // sequential order.
    Job* pick() {
        auto chosen = queue_.begin();
        if (chosen == queue_.end()) return nullptr;
        Job* t = *chosen;
        take(*t);
        return t;
    }

    // Under the lock: t off the queue.
    void take(Job& t) {
        queue_.erase(&t);
        queued_.store(queue_.size(), std::memory_order_relaxed);
    }

    // Under the lock: until one of g's tasks is done (or a while).
    void sleep(Group& g, std::unique_lock<SpinLock>& l) {
        ++g.sleepers;
        g.done.wait_for(l, std::chrono::milliseconds(1));
        --g.sleepers;
    }

    // Searches a task taken off the queue; the lock is let go meanwhile.
    void execute(Job& t, std::unique_lock<SpinLock>& l);

    // Under the lock, t's result known. When it beats the window t was
    // handed out with (a test that fails for the moved-to side, an
    // alpha-beta value below its beta), the position, taking it, raises
    // its bound or cuts off, unless the window changed before t anyway:
    // the tasks handed out after t with the same window are not wanted.
    // (Should one be wanted after all, it is handed out again.)
    void drop_after(Job& t) {
        const bool beats = t.call.kind == Kind::ALPHA_BETA ? t.value < t.call.b
                           : t.call.kind == Kind::NULL_TEST || t.call.kind == Kind::TREE_TEST ? t.value <= t.call.a
                                                                                               : false;
        if (!beats) return;
        for (Job& later : t.group->tasks) {
            if (later.index > t.index && later.call.a == t.call.a && later.call.b == t.call.b && !later.taken &&
                later.state != Job::State::kDone) {
                later.dropped = true;
                cancel(later);
            }
        }
    }

    void watch_user_stop() {
        std::unique_lock<std::mutex> l(watch_lock_);
        while (!watch_quit_) {
            if (user_stop_->load(std::memory_order_relaxed)) {
                check_user_stop();
                return;
            }
            watch_.wait_for(l, std::chrono::milliseconds(1));
        }
    }

    // A thread without a task looks for one a while before it sleeps:
    // tasks come and go faster than sleeping and waking.
    void work() {
        std::unique_lock<SpinLock> l(lock_);
        while (!quit_) {
            if (Job* t = pick()) {
                execute(*t, l);
                continue;
            }
            l.unlock();
            for (int i = 0; i < kSpins && queued_.load(std::memory_order_relaxed) == 0; ++i) pause();
            l.lock();
            if (queue_.empty() && !quit_) {
                ++sleepers_;
                work_.wait(l);
                --sleepers_;
            }
        }
    }

    const Position base_;  // the root as the search began: the neighbour lists
    const std::atomic<bool>* user_stop_;
    Job caller_;          // the caller's search
    SpinLock lock_;
    std::condition_variable_any work_;  // idle threads: a task is queued
    struct Earlier {
        using is_transparent = void;
        bool operator()(const Job* a, const Job* b) const {
            if (a->path < b->path) return true;
            if (b->path < a->path) return false;
            return a->serial < b->serial;
        }
        bool operator()(const Job* a, const Path& b) const { return a->path < b; }
        bool operator()(const Path& a, const Job* b) const { return a < b->path; }
    };
    std::set<Job*, Earlier> queue_;
    std::atomic<std::size_t> queued_{0};  // the queue's size, read without the lock
    std::atomic<uint64_t> hand_outs_{0};  // how often moves were handed out
    int sleepers_ = 0;                     // threads waiting on work_
    uint64_t serial_ = 0;
    uint64_t discarded_ = 0;
    bool quit_ = false;
    std::vector<std::thread> workers_;
    std::mutex watch_lock_;
    std::condition_variable watch_;  // the pool is done: the watcher leaves
    bool watch_quit_ = false;
    std::thread watcher_;
};

struct Context {
    Pool& pool;
    Job* owner;        // the task the search runs in
    const Path* path;  // the position's
};

int16_t speculative_search(Context c, Call call, Position& p, uint8_t depth, int square, int& best);

void Pool::execute(Job& t, std::unique_lock<SpinLock>& l) {
    t.state = Job::State::kRunning;
    l.unlock();
    Position w = base_;
    w.cells = t.cell;
    w.DIFF = t.diff;
    w.NODES = w.BRANCHES = w.LEAVES = 0;
    w.stop = &t.cancel;
    w.stopped = false;
    w.root_depth = -1;
    int ignored;
    const int16_t v = speculative_search(Context{*this, &t, &t.path}, t.call, w, t.depth, t.square, ignored);
    l.lock();
    t.value = v;
    t.nodes = w.NODES;
    t.branches = w.BRANCHES;
    t.leaves = w.LEAVES;
    t.finished = !w.stopped;
    t.state = Job::State::kDone;
    if (t.finished) drop_after(t);
    if (t.group->sleepers > 0) t.group->done.notify_all();
}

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
        std::array<Call, kMaxMoves> calls;
        for (int j = i; j < count_; ++j) calls[j] = of_move(j, call);
        Job* t = group_.slot[i];
        // A task dropped early (see Pool::drop_after) though the window
        // stayed is handed out again, with those after it.
        if (t == nullptr || !(t->call == calls[i])) t = hand_out_from(i, calls);
        while (!c_.pool.wait(group_, *t)) t = hand_out_from(i, calls);
        group_.slot[i] = nullptr;
        if (!t->finished) {
            p_.stopped = true;
            return 0;
        }
        p_.NODES += t->nodes;
        p_.BRANCHES += t->branches;
        p_.LEAVES += t->leaves;
        return t->value;
    }

    // The first move is searched here; the later ones are handed out.
    int16_t value(int i, Call call) { return i == 0 ? searched(i, call) : handed_out(i, call); }

    // The later moves' results will not be wanted.
    void drop_after(int i) { c_.pool.discard(group_, i + 1, count_); }

  private:
    Job* hand_out_from(int i, const std::array<Call, kMaxMoves>& calls) {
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
    std::array<int, kMaxMoves> moves_{};
    std::array<TREE_NODE*, kMaxMoves> nodes_{};
    int count_ = 0;
    Group group_;
};

inline void improved_root(Position& p, uint8_t depth, int t, int16_t v) {
    if (depth == p.root_depth) {
        p.root_best = t;
        p.root_value = v;
    }
}

bool entered(Context c, Position& p) {
    c.pool.check_user_stop();
    if (poll_stop(p)) return false;
    ++p.NODES;
    return true;
}

int16_t split_alpha_beta(Context c, Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    if (!entered(c, p)) return 0;
    Split s(c, p, square, depth);
    if (s.count() == 0) return END_SCORE(p.DIFF);
    int16_t max = kMinValue;
    int best_square = 0;
    for (int i = 0; i < s.count(); ++i) {
        const int t = s.move(i);
        ++p.BRANCHES;
        const int16_t v = static_cast<int16_t>(
            -s.value(i, {Kind::ALPHA_BETA, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha)}));
        if (p.stopped) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved_root(p, depth, t, v);
        }
        if (v > alpha) alpha = v;
        if (alpha >= beta) break;
    }
    best = best_square;
    return max;
}

int16_t split_null_test(Context c, Position& p, int16_t t, uint8_t depth, int square) {
    if (!entered(c, p)) return 0;
    Split s(c, p, square, depth);
    if (s.count() == 0) return END_SCORE(p.DIFF);
    int16_t max = kMinValue;
    const Call call{Kind::NULL_TEST, static_cast<int16_t>(-t - 1)};
    for (int i = 0; i < s.count() && max <= t; ++i) {
        ++p.BRANCHES;
        const int16_t v = static_cast<int16_t>(-s.value(i, call));
        if (p.stopped) return max;
        if (v > max) max = v;
    }
    return max;
}

int16_t split_scout(Context c, Position& p, uint8_t depth, int square, int& best) {
    if (!entered(c, p)) return 0;
    Split s(c, p, square, depth);
    if (s.count() == 0) return END_SCORE(p.DIFF);
    int16_t max = kMinValue;
    int best_square = 0;
    for (int i = 0; i < s.count(); ++i) {
        const int t = s.move(i);
        ++p.BRANCHES;
        int16_t v;
        if (i == 0) {
            v = static_cast<int16_t>(-s.searched(i, {Kind::SCOUT}));
        } else {
            v = static_cast<int16_t>(-s.value(i, {Kind::NULL_TEST, static_cast<int16_t>(-max - 1)}));
            // The move beats the best so far: the later moves' tests, made
            // against the old best, are not wanted.
            if (!p.stopped && v > max) {
                s.drop_after(i);
                ++p.BRANCHES;
                v = static_cast<int16_t>(-s.searched(i, {Kind::SCOUT}));
            }
        }
        if (p.stopped) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved_root(p, depth, t, v);
        }
    }
    best = best_square;
    return max;
}

int16_t split_pv_search(Context c, Position& p, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    if (!entered(c, p)) return 0;
    Split s(c, p, square, depth);
    if (s.count() == 0) return END_SCORE(p.DIFF);
    int16_t max = kMinValue;
    int best_square = 0;
    for (int i = 0; i < s.count(); ++i) {
        const int t = s.move(i);
        ++p.BRANCHES;
        int16_t v;
        if (i == 0) {
            v = static_cast<int16_t>(
                -s.searched(i, {Kind::PV_SEARCH, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha)}));
        } else {
            v = static_cast<int16_t>(-s.value(i, {Kind::NULL_TEST, static_cast<int16_t>(-alpha - 1)}));
            if (!p.stopped && alpha < v && v < beta && depth > 2) {
                s.drop_after(i);
                ++p.BRANCHES;
                v = static_cast<int16_t>(
                    -s.searched(i, {Kind::PV_SEARCH, static_cast<int16_t>(-beta), static_cast<int16_t>(-v)}));
            }
        }
        if (p.stopped) return max;
        if (v > max) {
            max = v;
            best_square = t;
            improved_root(p, depth, t, v);
        }
        if (v > alpha) alpha = v;
        if (alpha >= beta) break;
    }
    best = best_square;
    return max;
}

// IterPVS's second pass in a tree node, as TREE_TEST and TREE_PVS.
int16_t split_tree_test(Context c, Position& p, int16_t t, uint8_t depth, TREE_NODE* node) {
    if (!entered(c, p)) return 0;
    Split s(c, p, node, depth);
    int16_t max = kMinValue;
    const Call call{Kind::TREE_TEST, static_cast<int16_t>(-t - 1)};
    for (int i = 0; i < s.count(); ++i) {
        ++p.BRANCHES;
        const int16_t v = static_cast<int16_t>(-s.value(i, call));
        if (p.stopped) return max;
        if (v > max) max = v;
        if (v > t) break;
    }
    return max;
}

int16_t split_tree_pvs(Context c, Position& p, int16_t alpha, int16_t beta, uint8_t depth, int& best,
                       TREE_NODE* node) {
    if (!entered(c, p)) return 0;
    Split s(c, p, node, depth);
    int16_t max = kMinValue;
    for (int i = 0; i < s.count(); ++i) {
        const int t = s.move(i);
        ++p.BRANCHES;
        int16_t v;
        if (i == 0) {
            v = static_cast<int16_t>(
                -s.searched(i, {Kind::TREE_PVS, static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha)}));
        } else {
            v = static_cast<int16_t>(-s.value(i, {Kind::TREE_TEST, static_cast<int16_t>(-alpha - 1)}));
            if (!p.stopped && alpha < v && v < beta) {
                s.drop_after(i);
                ++p.BRANCHES;
                v = static_cast<int16_t>(
                    -s.searched(i, {Kind::TREE_PVS, static_cast<int16_t>(-beta), static_cast<int16_t>(-v)}));
            }
        }
        if (p.stopped) return max;
        if (v > max) {
            max = v;
            best = t;
            improved_root(p, depth, t, v);
        }
        if (v > alpha) alpha = v;
        if (alpha >= beta) break;
    }
    return max;
}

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
    switch (call.kind) {
        case Kind::ALPHA_BETA: return split_alpha_beta(c, p, call.a, call.b, depth, square, best);
        case Kind::NULL_TEST: return split_null_test(c, p, call.a, depth, square);
        case Kind::SCOUT: return split_scout(c, p, depth, square, best);
        case Kind::PV_SEARCH: return split_pv_search(c, p, call.a, call.b, depth, square, best);
        case Kind::TREE_TEST: return split_tree_test(c, p, call.a, depth, call.node);
        case Kind::TREE_PVS: return split_tree_pvs(c, p, call.a, call.b, depth, best, call.node);
    }
    return 0;
}

int16_t speculative_root(Engine& e, Call call, uint8_t depth, int square, int& best, unsigned threads,
                         uint64_t* discarded) {
    return search_from(e, depth, best, [&](Position& p) {
        Pool pool(p, threads);
        const Path root;
        const int16_t v = speculative_search(Context{pool, &pool.caller(), &root}, call, p, depth, square, best);
        if (discarded != nullptr) *discarded += pool.discarded();
        return v;
    });
}

}  // namespace

int16_t parallel_alpha_beta(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best,
                            unsigned threads, uint64_t* discarded) {
    if (threads <= 1 || depth < kSpeculativeDepth) return ALPHA_BETA(e, alpha, beta, depth, square, best);
    return speculative_root(e, {Kind::ALPHA_BETA, alpha, beta}, depth, square, best, threads, discarded);
}

int16_t parallel_iter_pvs(Engine& e, uint8_t depth, int square, int& best, unsigned threads, uint64_t* discarded) {
    if (threads <= 1 || depth < kSpeculativeDepth) return ITER_PVS(e, depth, square, best);
    // ITER_PVS's steps: the tree pass is short and stays on this thread.
    return search_from(e, depth, best, [&](Position& p) {
        Arena arena;
        TREE_NODE* root = arena.make_node(0, 0);
        int16_t v = TREE_ALPHA_BETA(p, arena, kMinValue, kMaxValue, 6, square, best, root);
        if (root->children != nullptr && !p.stopped) {
            Pool pool(p, threads);
            const Path path;
            v = speculative_search(Context{pool, &pool.caller(), &path}, {Kind::TREE_PVS, kMinValue, kMaxValue, root},
                                   p, depth, square, best);
            if (discarded != nullptr) *discarded += pool.discarded();
        }
        arena.release();
        return v;
    });
}

int16_t parallel_scout(Engine& e, uint8_t depth, int square, int& best, unsigned threads, uint64_t* discarded) {
    if (threads <= 1 || depth < kSpeculativeDepth) return SCOUT(e, depth, square, best);
    return speculative_root(e, {Kind::SCOUT}, depth, square, best, threads, discarded);
}

int16_t parallel_pv_search(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best,
                           unsigned threads, uint64_t* discarded) {
    if (threads <= 1 || depth < kSpeculativeDepth) return PV_SEARCH(e, alpha, beta, depth, square, best);
    return speculative_root(e, {Kind::PV_SEARCH, alpha, beta}, depth, square, best, threads, discarded);
}

}  // namespace coinboard
