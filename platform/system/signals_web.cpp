// A web page sends a program no signals and never suspends it: nothing to
// install, nothing to clean up, no request. The stand-in for signals.cpp in
// a build without signals.
#include "platform/system/signals.h"

namespace platform {

void add_signal_cleanup(void (*)()) {}
void remove_signal_cleanup(void (*)()) {}
void add_suspend_hooks(void (*)(), void (*)()) {}
void remove_suspend_hooks(void (*)(), void (*)()) {}
void begin_end_requests() {}
void end_end_requests() {}
bool end_requested() { return false; }
void ignore_file_size_signal() {}
void restore_file_size_signal() {}
void add_ending_signals(sigset_t&) {}

BrokenPipeAsError::BrokenPipeAsError() : previous_mask_{} {}
BrokenPipeAsError::~BrokenPipeAsError() {
    (void)previous_mask_;
    (void)was_pending_;
}

}  // namespace platform
