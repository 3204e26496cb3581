// A web page sends a program no signals: nothing to install, no request.
#include "platform/interrupt.h"

namespace platform {

void install_interrupt_handlers() {}

void remove_interrupt_handlers() {}

bool interrupt_requested() { return false; }

}  // namespace platform
