// A web page starts no other programs.
#include <cerrno>

#include "platform/system/process.h"

namespace platform {

ProgramExit run_with_input(const std::vector<std::string>&, std::string_view, int) {
    ProgramExit exit;
    exit.error = ENOSYS;
    return exit;
}

ProgramExit run_with_files(const std::vector<std::string>&, const std::vector<int>&, int) {
    ProgramExit exit;
    exit.error = ENOSYS;
    return exit;
}

}  // namespace platform
