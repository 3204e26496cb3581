// The pool of threads the speculative searches hand their moves out to:
// every handed-out move is a job with its position, its search and its
// place in the sequential order; the threads take the earliest queued job
// first, and a thread waiting for a result searches the jobs below it
// meanwhile. The searches themselves are in split_search.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "coinboard/engine/move_tree.h"
#include "coinboard/engine/position.h"

namespace coinboard::speculative {

// How long a thread looks for work or a result before it sleeps: some
// tens of microseconds.
constexpr int kSpins = 2000;
// The most moves a position has: its eight neighbours.
constexpr int kMaxPositionMoves = 8;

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

// The searches a handed-out move can be searched with.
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
    std::array<Job*, kMaxPositionMoves> slot{};  // the task that searches move i with its current call
    std::condition_variable_any done;    // one of its tasks is done
    int sleepers = 0;                    // threads waiting on done; under the lock
};

class Pool {
  public:
    // The calling thread is one of the threads. When the system has fewer
    // to give, the search runs on those it got: a waiting position
    // searches its own handed-out moves.
    Pool(const Position& root, unsigned threads);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    Job& caller() { return caller_; }
    // What the tasks whose results no position took searched: the nodes,
    // branches and leaves missing from the root's counts. Read once the
    // root's search has returned.
    struct Counts {
        uint64_t nodes = 0;
        uint64_t branches = 0;
        uint64_t leaves = 0;
    };
    uint64_t discarded() const { return discarded_.nodes; }
    const Counts& discarded_counts() const { return discarded_; }

    // A stop from the user reaches every task. Besides the pool's own
    // calls, the watcher looks every millisecond: the tasks' searches read
    // only their own cancel, and every thread may be deep in one.
    void check_user_stop();

    // Hands moves from..n - 1 out, move i with calls[i].
    void hand_out(Group& g, Position& p, const Path& path, const int* moves, int from, int n, const Call* calls,
                  uint8_t child);

    // Moves from..n - 1 have no task any more.
    void discard(Group& g, int from, int n);

    // Waits for t's result, searching t itself when no thread has started
    // it, and meanwhile the moves handed out below t, then g's later ones.
    // Takes the result; false when t was dropped instead.
    bool wait(Group& g, Job& t);

    // The position is done with its moves: what is still out is not
    // wanted; its search is waited for, being on this position's stack.
    void close(Group& g);

  private:
    // Under the lock: t and everything handed out below it. A queued task
    // is done at once, without a result.
    void cancel(Job& t);

    // Under the lock: the first queued task below t's position, whose
    // search speeds up t's.
    Job* queued_below(const Job& t);

    // Under the lock: the first of g's tasks that no thread has started.
    static Job* queued(Group& g);

    // Under the lock: the queued task to search next, the first in the
    // sequential order.
    Job* pick();

    // Under the lock: t off the queue.
    void take(Job& t);

    // Under the lock: until one of g's tasks is done (or a while).
    void sleep(Group& g, std::unique_lock<SpinLock>& l);

    // Searches a task taken off the queue; the lock is let go meanwhile.
    void execute(Job& t, std::unique_lock<SpinLock>& l);

    // Under the lock, t's result known. When it beats the window t was
    // handed out with (a test that fails for the moved-to side, an
    // alpha-beta value below its beta), the position, taking it, raises
    // its bound or cuts off, unless the window changed before t anyway:
    // the tasks handed out after t with the same window are not wanted.
    // (Should one be wanted after all, it is handed out again.)
    void drop_after(Job& t);

    // A thread without a task looks for one a while before it sleeps:
    // tasks come and go faster than sleeping and waking.
    void work();

    // Until the pool ends: carries the user's stop to the tasks.
    void watch_user_stop();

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
    Counts discarded_;
    bool quit_ = false;
    std::vector<std::thread> workers_;
    std::mutex watch_lock_;
    std::condition_variable watch_;  // the pool is done: the watcher leaves
    bool watch_quit_ = false;
    std::thread watcher_;
};

// What a search running in the pool carries down to the positions it
// splits.
struct Context {
    Pool& pool;
    Job* owner;        // the task the search runs in
    const Path* path;  // the position's
};

// Searches p with call: the sequential search below the depth where
// positions split, the split searches from there. Written with those
// searches in split_search.cpp.
int16_t speculative_search(Context c, Call call, Position& p, uint8_t depth, int square, int& best);

}  // namespace coinboard::speculative
