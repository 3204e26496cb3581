/*
 * Works out where a program's data belongs and, as a separate step, creates that folder.
 * user_data_dir only reads the environment, so its result need not exist until make_data_dir has
 * run on it.
 */
#include "platform/files/user_data.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace platform {

namespace {

std::string absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string user_data_dir(std::string_view program) {
    std::string base = absolute_variable("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = absolute_variable("HOME");
        if (home.empty()) return {};
        base = home + "/.local/share";
    }
    return base + "/" + std::string(program);
}

int make_data_dir(const std::string& path) {
    // Each prefix that ends before a slash, then the whole path.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        // mkdir comes first and its failure is examined afterwards, so folders already there cost
        // no prior check. A prefix ending in a slash, as "/a/" from "/a//b", names a folder
        // already handled.
        if (!prefix.empty() && prefix.back() != '/' && ::mkdir(prefix.c_str(), 0700) != 0) {
            const int error = errno;
            if (error != EEXIST) return error;
            struct stat st {};
            if (::stat(prefix.c_str(), &st) != 0) return errno;
            if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        }
        if (end == std::string::npos) return 0;
    }
}

}  // namespace platform
