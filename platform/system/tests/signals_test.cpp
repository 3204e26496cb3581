// The signal unit, each case in a child process of its own so that the
// signals' actions and the registrations start afresh.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/system/signals.h"

namespace platform {
namespace {

// What the hooks of a child write, read by the parent.
int g_report = -1;

void say(char c) { (void)::write(g_report, &c, 1); }

struct Child {
    std::string said;
    int status = 0;
};

// Runs body in a child whose hooks report through a pipe, and continues the
// child whenever it stops.
template <typename Body>
Child run_child(Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        g_report = fds[1];
        // A group of its own, whose parent is outside it: a stop then stops it.
        ::setpgid(0, 0);
        body();
        ::_exit(0);
    }
    ::close(fds[1]);
    Child child;
    for (;;) {
        ::waitpid(pid, &child.status, WUNTRACED);
        if (!WIFSTOPPED(child.status)) break;
        ::kill(pid, SIGCONT);
    }
    char buffer[64];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) child.said.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    return child;
}

void first_cleanup() { say('1'); }
void second_cleanup() { say('2'); }

TEST(Signals, EveryEndingSignalRunsTheCleanUpsNewestFirstThenKills) {
    for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM,
                              SIGPROF, SIGABRT}) {
        const Child child = run_child([signal_number] {
            add_signal_cleanup(first_cleanup);
            add_signal_cleanup(second_cleanup);
            ::raise(signal_number);
            say('x');  // not reached
        });
        EXPECT_EQ(child.said, "21") << strsignal(signal_number);
        EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == signal_number) << strsignal(signal_number);
    }
}

TEST(Signals, IgnoredStaysIgnoredAndRemovedCleanUpsDoNotRun) {
    const Child child = run_child([] {
        std::signal(SIGHUP, SIG_IGN);
        add_signal_cleanup(first_cleanup);
        add_signal_cleanup(second_cleanup);
        ::raise(SIGHUP);
        say('a');
        remove_signal_cleanup(second_cleanup);
        ::raise(SIGQUIT);
    });
    EXPECT_EQ(child.said, "a1");
    EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGQUIT);
}

TEST(Signals, TheLastRemovalPutsBackTheActionsBefore) {
    const Child child = run_child([] {
        std::signal(SIGUSR1, SIG_IGN);
        add_signal_cleanup(first_cleanup);
        begin_end_requests();
        remove_signal_cleanup(first_cleanup);
        struct sigaction now {};
        ::sigaction(SIGTERM, nullptr, &now);
        say(now.sa_handler == SIG_DFL ? 'd' : 'o');  // the requests still hold it
        end_end_requests();
        ::sigaction(SIGTERM, nullptr, &now);
        say(now.sa_handler == SIG_DFL ? 'd' : 'o');
        ::sigaction(SIGUSR1, nullptr, &now);
        say(now.sa_handler == SIG_IGN ? 'i' : 'o');
    });
    EXPECT_EQ(child.said, "odi");
    EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0);
}

// INT and TERM as a request: the first one is taken, one right after it is
// the same request, one a second later ends the process with the clean-ups.
TEST(Signals, EndRequestsTakeTheFirstInterruptAndEndOnOneASecondLater) {
    const Child child = run_child([] {
        add_signal_cleanup(first_cleanup);
        begin_end_requests();
        say(end_requested() ? 'y' : 'n');
        ::raise(SIGINT);
        say(end_requested() ? 'y' : 'n');
        ::raise(SIGTERM);
        say('s');
        const timespec second{1, 100'000'000};
        ::nanosleep(&second, nullptr);
        ::raise(SIGTERM);
        say('x');
    });
    EXPECT_EQ(child.said, "nys1");
    EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGTERM);
}

void leave() { say('L'); }
void back() { say('B'); }

// A stop that cannot be caught (SIGSTOP) runs back only, when continued.
TEST(Signals, SuspendRunsLeaveBeforeTheStopAndBackAfterIt) {
    const Child child = run_child([] {
        add_suspend_hooks(leave, back);
        ::raise(SIGTSTP);  // the parent continues the child
        say('.');
        ::raise(SIGSTOP);
        say('.');
        remove_suspend_hooks(leave, back);
        struct sigaction now {};
        for (int signal_number : {SIGTSTP, SIGCONT}) {
            ::sigaction(signal_number, nullptr, &now);
            say(now.sa_handler == SIG_DFL ? 'd' : 'o');
        }
    });
    EXPECT_EQ(child.said, "LB.B.dd");
    EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0);
}

TEST(Signals, FileSizeSignalIsIgnoredWhileCountedOn) {
    const Child child = run_child([] {
        ignore_file_size_signal();
        ignore_file_size_signal();
        restore_file_size_signal();
        ::raise(SIGXFSZ);
        say('a');
        restore_file_size_signal();
        ::raise(SIGXFSZ);
        say('x');
    });
    EXPECT_EQ(child.said, "a");
    EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGXFSZ);
}

TEST(Signals, BrokenPipeIsTheWritesErrorOnlyAndLeavesNothingPending) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    struct sigaction before {};
    ::sigaction(SIGPIPE, nullptr, &before);
    {
        const BrokenPipeAsError quiet;
        errno = 0;
        EXPECT_EQ(::write(fds[1], "x", 1), -1);
        EXPECT_EQ(errno, EPIPE);
    }
    ::close(fds[1]);
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    sigset_t mask;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGPIPE), 0);
    struct sigaction after {};
    ::sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace platform
