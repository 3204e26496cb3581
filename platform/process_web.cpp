// A web page starts no other programs.
#include <cerrno>

#include "platform/process.h"

namespace platform {

ProgramExit run_with_input(const std::vector<std::string>&, std::string_view, int) {
    ProgramExit exit;
    exit.error = ENOSYS;
    return exit;
}

}  // namespace platform
