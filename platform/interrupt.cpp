/*
 * Turns the first SIGINT or SIGTERM into a flag for callers to poll; nested installs share one
 * pair of handlers.
 */
#include "platform/interrupt.h"

#include <csignal>
#include <time.h>

namespace platform {
namespace {

volatile std::sig_atomic_t interrupted = 0;
volatile long interrupted_at = 0;  // CLOCK_MONOTONIC seconds of the first request
struct sigaction previous_int, previous_term;
int signal_users = 0;

void on_signal(int number) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!interrupted) {
        interrupted = 1;
        interrupted_at = now.tv_sec;
    } else if (now.tv_sec - interrupted_at >= 1) {
        // The raised signal stays blocked until this handler returns, then meets the default
        // action and ends the process.
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
}

}  // namespace

void install_interrupt_handlers() {
    // Only the first user installs: a second pass would save on_signal itself as the previous
    // handler.
    if (signal_users++ > 0) return;
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_int);
    sigaction(SIGTERM, &action, &previous_term);
}

void remove_interrupt_handlers() {
    if (signal_users == 0 || --signal_users > 0) return;
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
}

bool interrupt_requested() { return interrupted != 0; }

}  // namespace platform
