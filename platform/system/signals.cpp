#include "platform/system/signals.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>

namespace platform {
namespace {

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM, SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT};
constexpr int kEndingCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
constexpr long long kSameRequestNs = 1'000'000'000;

// Registered functions in fixed storage, oldest first, for the handlers to
// read at any moment: an entry is stored before the count takes it in, and a
// removal moves the later ones down before the count lets the last go, so a
// handler sees every registered function (one of them twice at worst).
struct HookList {
    static constexpr int kCapacity = 8;
    std::atomic<void (*)()> hooks[kCapacity] = {};
    std::atomic<int> count{0};
};

// A handler may only touch atomics that need no lock.
static_assert(std::atomic<void (*)()>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<long long>::is_always_lock_free);

struct SignalState {
    HookList cleanups;
    HookList leaves;
    HookList backs;
    std::atomic<int> end_request_users{0};
    std::atomic<int> end_requested{0};
    std::atomic<long long> end_requested_at{0};  // CLOCK_MONOTONIC nanoseconds of the first request
    std::atomic<int> ending{0};                  // a handler is running the clean-ups

    bool ending_installed = false;
    bool handled[kEndingCount] = {};  // false where the signal was ignored
    struct sigaction previous[kEndingCount] = {};
    std::atomic<int> stopping{0};  // our own stop runs the back hooks itself
    bool stop_installed = false;
    bool stop_handled = false;
    bool continue_handled = false;
    struct sigaction previous_stop = {};
    struct sigaction previous_continue = {};
    int file_size_users = 0;
    struct sigaction previous_file_size = {};
};

SignalState state;

int ending_index(int signal_number) {
    for (int i = 0; i < kEndingCount; ++i) {
        if (kEndingSignals[i] == signal_number) return i;
    }
    return -1;
}

void run_newest_first(HookList& list) {
    for (int i = list.count.load() - 1; i >= 0; --i) {
        if (void (*hook)() = list.hooks[i].load()) hook();
    }
}

void run_oldest_first(HookList& list) {
    const int count = list.count.load();
    for (int i = 0; i < count; ++i) {
        if (void (*hook)() = list.hooks[i].load()) hook();
    }
}

long long monotonic_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void unblock(int signal_number) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void on_ending_signal(int signal_number);
void on_stop_signal(int signal_number);
void on_continue_signal(int signal_number);

// The other signals of ours wait while a handler runs. Calls that an end
// request interrupts go on; a stop interrupts them, so that a terminal read
// waiting in the thread returns and the screen can be drawn again.
struct sigaction our_action(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    add_ending_signals(action.sa_mask);
    sigaddset(&action.sa_mask, SIGTSTP);
    action.sa_flags = handler == on_stop_signal ? 0 : SA_RESTART;
    return action;
}

// The clean-ups, then the signal's course as it was before us. Only one
// thread cleans up; another one that takes an ending signal meanwhile waits
// for the process to end.
void end_process(int signal_number) {
    while (state.ending.exchange(1) != 0) {
        const timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
    run_newest_first(state.cleanups);
    const int i = ending_index(signal_number);
    ::sigaction(signal_number, &state.previous[i], nullptr);
    unblock(signal_number);
    ::raise(signal_number);
    // The action before us was a handler that returned: the process goes on,
    // watched by us again.
    const struct sigaction ours = our_action(on_ending_signal);
    ::sigaction(signal_number, &ours, nullptr);
    state.ending.store(0);
}

void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    if ((signal_number == SIGINT || signal_number == SIGTERM) && state.end_request_users.load() > 0) {
        const long long now = monotonic_ns();
        if (state.end_requested.load() == 0) {
            state.end_requested_at.store(now);
            state.end_requested.store(1);
            errno = saved_errno;
            return;
        }
        if (now - state.end_requested_at.load() < kSameRequestNs) {
            errno = saved_errno;
            return;
        }
    }
    end_process(signal_number);
    errno = saved_errno;
}

// Ctrl-Z: the leave hooks, then the stop itself with the default action;
// the stop returns when the process is continued.
void on_stop_signal(int) {
    const int saved_errno = errno;
    state.stopping.store(1);
    run_newest_first(state.leaves);
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, nullptr);
    unblock(SIGTSTP);
    ::raise(SIGTSTP);
    const struct sigaction ours = our_action(on_stop_signal);
    ::sigaction(SIGTSTP, &ours, nullptr);
    run_oldest_first(state.backs);
    state.stopping.store(0);
    errno = saved_errno;
}

// Continued after a stop that no handler saw (SIGSTOP): the back hooks, so
// that the screen the shell wrote on is drawn again.
void on_continue_signal(int) {
    const int saved_errno = errno;
    if (state.stopping.load() == 0) run_oldest_first(state.backs);
    errno = saved_errno;
}

// Sets the signals' actions to what the registrations ask for. The calling
// thread takes no signal of ours meanwhile.
void update_actions() {
    sigset_t all;
    sigset_t previous_mask;
    sigemptyset(&all);
    add_ending_signals(all);
    sigaddset(&all, SIGTSTP);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous_mask);

    const bool want_ending = state.cleanups.count.load() > 0 || state.end_request_users.load() > 0;
    if (want_ending && !state.ending_installed) {
        const struct sigaction ours = our_action(on_ending_signal);
        for (int i = 0; i < kEndingCount; ++i) {
            ::sigaction(kEndingSignals[i], nullptr, &state.previous[i]);
            state.handled[i] = state.previous[i].sa_handler != SIG_IGN;
            if (state.handled[i]) ::sigaction(kEndingSignals[i], &ours, nullptr);
        }
        state.ending_installed = true;
    } else if (!want_ending && state.ending_installed) {
        for (int i = 0; i < kEndingCount; ++i) {
            if (state.handled[i]) ::sigaction(kEndingSignals[i], &state.previous[i], nullptr);
        }
        state.ending_installed = false;
    }

    const bool want_stop = state.leaves.count.load() > 0 || state.backs.count.load() > 0;
    if (want_stop && !state.stop_installed) {
        ::sigaction(SIGTSTP, nullptr, &state.previous_stop);
        // Without job control the shell has SIGTSTP ignored: no stop, nothing to do.
        state.stop_handled = state.previous_stop.sa_handler != SIG_IGN;
        const struct sigaction ours = our_action(on_stop_signal);
        if (state.stop_handled) ::sigaction(SIGTSTP, &ours, nullptr);
        ::sigaction(SIGCONT, nullptr, &state.previous_continue);
        state.continue_handled = state.previous_continue.sa_handler != SIG_IGN;
        const struct sigaction on_continue = our_action(on_continue_signal);
        if (state.continue_handled) ::sigaction(SIGCONT, &on_continue, nullptr);
        state.stop_installed = true;
    } else if (!want_stop && state.stop_installed) {
        if (state.stop_handled) ::sigaction(SIGTSTP, &state.previous_stop, nullptr);
        if (state.continue_handled) ::sigaction(SIGCONT, &state.previous_continue, nullptr);
        state.stop_installed = false;
    }

    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
}

void add(HookList& list, void (*hook)()) {
    const int count = list.count.load();
    if (count == HookList::kCapacity) {
        std::fputs("signals: too many registered functions\n", stderr);
        std::abort();
    }
    list.hooks[count].store(hook);
    list.count.store(count + 1);
}

void remove(HookList& list, void (*hook)()) {
    const int count = list.count.load();
    for (int i = count - 1; i >= 0; --i) {
        if (list.hooks[i].load() != hook) continue;
        for (int j = i; j + 1 < count; ++j) list.hooks[j].store(list.hooks[j + 1].load());
        list.count.store(count - 1);
        list.hooks[count - 1].store(nullptr);
        return;
    }
}

}  // namespace

void add_ending_signals(sigset_t& set) {
    for (int signal_number : kEndingSignals) sigaddset(&set, signal_number);
}

void add_signal_cleanup(void (*cleanup)()) {
    add(state.cleanups, cleanup);
    update_actions();
}

void remove_signal_cleanup(void (*cleanup)()) {
    remove(state.cleanups, cleanup);
    update_actions();
}

void add_suspend_hooks(void (*leave)(), void (*back)()) {
    add(state.leaves, leave);
    add(state.backs, back);
    update_actions();
}

void remove_suspend_hooks(void (*leave)(), void (*back)()) {
    remove(state.leaves, leave);
    remove(state.backs, back);
    update_actions();
}

void begin_end_requests() {
    if (state.end_request_users.fetch_add(1) == 0) state.end_requested.store(0);
    update_actions();
}

void end_end_requests() {
    if (state.end_request_users.load() == 0) return;
    state.end_request_users.fetch_sub(1);
    update_actions();
}

bool end_requested() { return state.end_requested.load() != 0; }

void ignore_file_size_signal() {
    if (state.file_size_users++ > 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &state.previous_file_size);
}

void restore_file_size_signal() {
    if (state.file_size_users == 0 || --state.file_size_users > 0) return;
    ::sigaction(SIGXFSZ, &state.previous_file_size, nullptr);
}

BrokenPipeAsError::BrokenPipeAsError() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &previous_mask_);
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
}

BrokenPipeAsError::~BrokenPipeAsError() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
        const timespec now{0, 0};
        ::sigtimedwait(&pipe, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

}  // namespace platform
