// Signals: the one place where the process's signal actions are set. Other
// units register what must be undone or removed when a signal ends the
// process, and what the terminal needs when the job is suspended.
//
// Ending signals are those whose default action ends the process and that
// can be caught: HUP INT QUIT PIPE ALRM TERM USR1 USR2 XCPU VTALRM PROF ABRT.
// On one of them the clean-ups run, newest first, then the signal takes the
// course it had before the first registration (for our programs its default
// action, so that the caller sees the process killed by it). SEGV and BUS are
// left to whoever set them (the sanitizers). A signal that was ignored when
// the first registration came (nohup, a background job) stays ignored.
//
// Registration is for the main thread; the handlers run on any thread and
// call only async-signal-safe functions, so every clean-up must, too.
#pragma once

#include <csignal>

namespace platform {

// A clean-up runs when an ending signal arrives, before the signal ends the
// process; it may run more than once. The handlers are installed while at
// least one clean-up, suspension or end request is registered.
void add_signal_cleanup(void (*cleanup)());
void remove_signal_cleanup(void (*cleanup)());

// Ctrl-Z: leave runs before the process stops (SIGTSTP), newest first, and
// back once it has been continued (SIGCONT), oldest first; back also runs
// on a SIGCONT after a stop that could not be caught (SIGSTOP), and may run
// more than once. Registered before a library looks at SIGTSTP, they keep
// it from installing a handler of its own.
void add_suspend_hooks(void (*leave)(), void (*back)());
void remove_suspend_hooks(void (*leave)(), void (*back)());

// SIGINT and SIGTERM as a request to end (the graphics programs end as if a
// key were pressed): while counted on, the first one only sets the request.
// Another one a second or more later ends the process as above; sooner, it
// is the same request delivered twice (to the process and to its group).
// The first begin clears the request.
void begin_end_requests();
void end_end_requests();
bool end_requested();

// SIGXFSZ ignored while counted on: past a file-size limit a write fails
// with EFBIG instead of killing the process.
void ignore_file_size_signal();
void restore_file_size_signal();

// Adds the ending signals to set, for a caller that blocks them around a
// step that no clean-up may interrupt.
void add_ending_signals(sigset_t& set);

// While one lives, a broken pipe in this thread is the write's EPIPE only:
// SIGPIPE is blocked here and one it raised is taken away at the end; the
// other threads and the process's action are untouched.
class BrokenPipeAsError {
public:
    BrokenPipeAsError();
    ~BrokenPipeAsError();
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

private:
    sigset_t previous_mask_;
    bool was_pending_ = false;
};

}  // namespace platform
