// Interrupts and termination requests while a graphics program runs: the
// first one counts as a keystroke, so that the program leaves graphics mode
// its ordinary way. Another one a second or more later ends a program that
// does not test the keyboard at once; sooner, it is the same request
// delivered twice (to the process and to its group).
#pragma once

namespace platform {

// Handlers for SIGINT and SIGTERM, counted: the last remove puts back what
// was there before the first install. Installing clears the request.
void install_interrupt_handlers();
void remove_interrupt_handlers();

// An interrupt or termination request came since the handlers were installed.
bool interrupt_requested();

}  // namespace platform
