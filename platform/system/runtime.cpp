/*
 * Keeps a process-wide stack of restore functions and empties it on the way out. runtime_error
 * runs the stack before it prints, so its message comes after the hooks' own output, then exits
 * with the error number.
 */
#include "platform/system/runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::vector<void (*)()>& hooks() {
    static std::vector<void (*)()> list;
    return list;
}

}  // namespace

void add_restore_hook(void (*hook)()) { hooks().push_back(hook); }

void remove_restore_hook(void (*hook)()) {
    auto& list = hooks();
    list.erase(std::remove(list.begin(), list.end(), hook), list.end());
}

void restore_all() {
    auto& list = hooks();
    while (!list.empty()) {
        auto hook = list.back();
        // Taken off before the call, so a hook that reaches restore_all again is not run twice.
        list.pop_back();
        hook();
    }
}

std::string runtime_error_line(int number, std::string_view where) {
    return "Runtime error " + std::to_string(number) + " at " + std::string(where) + ".";
}

void runtime_error(int number, std::string_view where) {
    restore_all();
    std::printf("%s\n", runtime_error_line(number, where).c_str());
    std::fflush(stdout);
    std::exit(number);
}

}  // namespace platform
