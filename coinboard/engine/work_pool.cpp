/*
 * Runs handed-out moves as jobs on several threads. hand_out queues them, idle workers take the
 * earliest path first, and a thread blocked in wait takes jobs that bring its own result closer;
 * both run them through execute, which frees the lock during the search and stores the result
 * under it. Cancelling goes down from a job through its groups to the jobs below. One spin lock
 * guards the queue and the groups, and a group with moves out must be closed before it goes away,
 * since its owner and its jobs point to it.
 */
#include "coinboard/engine/work_pool.h"

#include <chrono>
#include <system_error>

namespace coinboard::speculative {

Pool::Pool(const Position& root, unsigned threads) : base_(root), user_stop_(root.stop) {
    // The caller's search is under way: cancelling it reaches every task
    // handed out below it.
    caller_.state = Job::State::kRunning;
    // A thread that cannot start ends the loop and keeps those already running. The calling thread
    // counts as one, so threads = 4 starts three workers.
    try {
        if (user_stop_ != nullptr) watcher_ = std::thread([this] { watch_user_stop(); });
        for (unsigned w = 1; w < threads; ++w) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    }
}

Pool::~Pool() {
    {
        std::lock_guard<SpinLock> l(lock_);
        quit_ = true;
    }
    work_.notify_all();
    // The watcher is joined after the workers, so a user's stop can still reach a job that this
    // join waits for.
    for (std::thread& t : workers_) t.join();
    {
        std::lock_guard<std::mutex> l(watch_lock_);
        watch_quit_ = true;
    }
    watch_.notify_one();
    if (watcher_.joinable()) watcher_.join();
}

void Pool::watch_user_stop() {
    std::unique_lock<std::mutex> l(watch_lock_);
    while (!watch_quit_) {
        if (user_stop_->load(std::memory_order_relaxed)) {
            check_user_stop();
            return;
        }
        watch_.wait_for(l, std::chrono::milliseconds(1));
    }
}

void Pool::check_user_stop() {
    if (user_stop_ != nullptr && user_stop_->load(std::memory_order_relaxed) &&
        !caller_.cancel.load(std::memory_order_relaxed)) {
        std::lock_guard<SpinLock> l(lock_);
        cancel(caller_);
    }
}

void Pool::hand_out(Group& g, Position& p, const Path& path, const int* moves, int from, int n, const Call* calls,
                    uint8_t child) {
    std::lock_guard<SpinLock> l(lock_);
    // The first hand-out makes the moves reachable from the owner's
    // cancel.
    if (g.tasks.empty()) g.owner->groups.push_back(&g);
    const bool cancelled = g.owner->cancel.load(std::memory_order_relaxed);
    for (int i = from; i < n; ++i) {
        // A deque keeps the earlier jobs in place as it grows; the queue, the slots and running
        // searches hold pointers to them.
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
        // Equal paths occur when a move is handed out again; without the serial the set would
        // refuse the second job. Path and serial must not change while the job is queued, as take
        // finds it by them.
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

void Pool::discard(Group& g, int from, int n) {
    std::lock_guard<SpinLock> l(lock_);
    for (int i = from; i < n; ++i) {
        if (g.slot[i] != nullptr) cancel(*g.slot[i]);
        g.slot[i] = nullptr;
    }
}

bool Pool::wait(Group& g, Job& t) {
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
            // Called with the lock free, because it may take the lock itself and a SpinLock cannot
            // be taken twice by one thread.
            check_user_stop();
            l.lock();
            if (i == kSpins && t.state != Job::State::kDone) sleep(g, l);
        }
    }
    // A dropped job may finish before its search sees the cancel, and then its result still
    // counts. A job cancelled from above returns true with finished unset.
    if (t.dropped && !t.finished) return false;
    t.taken = true;
    return true;
}

void Pool::close(Group& g) {
    if (g.tasks.empty()) return;
    std::unique_lock<SpinLock> l(lock_);
    // Cancelling them all before waiting for the first lets the running searches wind down side by
    // side.
    for (Job& t : g.tasks)
        if (!t.taken) cancel(t);
    for (Job& t : g.tasks) {
        while (t.state != Job::State::kDone) sleep(g, l);
        if (!t.taken) {
            discarded_.nodes += t.nodes;
            discarded_.branches += t.branches;
            discarded_.leaves += t.leaves;
        }
    }
    std::vector<Group*>& open = g.owner->groups;
    open.erase(std::find(open.begin(), open.end(), &g));
}

void Pool::cancel(Job& t) {
    t.cancel.store(true, std::memory_order_relaxed);
    // A queued job has no search to notice the flag, so it is done here; a running one becomes
    // done in execute.
    if (t.state == Job::State::kQueued) {
        take(t);
        t.state = Job::State::kDone;
        return;
    }
    for (Group* g : t.groups)
        for (Job& below : g->tasks)
            if (below.state != Job::State::kDone && !below.cancel.load(std::memory_order_relaxed)) cancel(below);
}

Job* Pool::queued_below(const Job& t) {
    // Paths below t sort directly from t's own path on, so one look is enough: for t at 2,0 a
    // queued 2,0,3 comes before 2,1, and finding 2,1 means that nothing below t is queued.
    auto i = queue_.lower_bound(t.path);
    return i != queue_.end() && t.path.leads_to((*i)->path) ? *i : nullptr;
}

Job* Pool::queued(Group& g) {
    for (Job& t : g.tasks)
        if (t.state == Job::State::kQueued) return &t;
    return nullptr;
}

Job* Pool::pick() {
    auto chosen = queue_.begin();
    if (chosen == queue_.end()) return nullptr;
    Job* t = *chosen;
    take(*t);
    return t;
}

void Pool::take(Job& t) {
    queue_.erase(&t);
    queued_.store(queue_.size(), std::memory_order_relaxed);
}

void Pool::sleep(Group& g, std::unique_lock<SpinLock>& l) {
    ++g.sleepers;
    // The time limit matters because new jobs below the awaited one signal work_, not done; the
    // waiter must wake to look for them.
    g.done.wait_for(l, std::chrono::milliseconds(1));
    --g.sleepers;
}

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
    // Notified with the lock held: once it is free, close can return and the group may be gone.
    if (t.group->sleepers > 0) t.group->done.notify_all();
}

// The moves of one position at least kSplitDepth deep, each move's value

void Pool::drop_after(Job& t) {
    // Values are seen from the side moved to. With the window (10, 20), an alpha-beta value of 15
    // beats it and 20 does not; a test with a = 10 is beaten by 10 but not by 11.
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

void Pool::work() {
    std::unique_lock<SpinLock> l(lock_);
    while (!quit_) {
        if (Job* t = pick()) {
            execute(*t, l);
            continue;
        }
        l.unlock();
        for (int i = 0; i < kSpins && queued_.load(std::memory_order_relaxed) == 0; ++i) pause();
        l.lock();
        // Tested again under the lock, since a job or the end may have come after the spin.
        // hand_out reads sleepers_ under the same lock, so no wake-up is lost.
        if (queue_.empty() && !quit_) {
            ++sleepers_;
            work_.wait(l);
            --sleepers_;
        }
    }
}

}  // namespace coinboard::speculative
