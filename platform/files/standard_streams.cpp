#include "platform/files/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files/files.h"

namespace platform {
namespace {

const char* g_program = "program";
bool g_failure_reported = false;

// Flushes and closes a stream; false when a write to it failed, earlier or
// now, with errno the reason of a failure now and 0 for an earlier one,
// whose reason stdio does not keep.
bool close_stream(std::FILE* stream) {
    const bool failed_before = std::ferror(stream) != 0;
    errno = 0;
    const bool close_failed = std::fclose(stream) != 0;
    if (failed_before && !close_failed) errno = 0;
    return !failed_before && !close_failed;
}

void close_standard_output() {
    if (!close_stream(stdout)) {
        const int error = errno;
        if (g_failure_reported) {
            // Said already, in the program's own words.
        } else if (error != 0) {
            std::fprintf(stderr, "%s: cannot write standard output: %s\n", g_program, file_reason(error).c_str());
        } else {
            std::fprintf(stderr, "%s: cannot write standard output\n", g_program);
        }
        std::fflush(stderr);
        ::_exit(1);
    }
}

}  // namespace

void open_standard_streams(const char* program) {
    g_program = program;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lower descriptors are open, so open gives this one.
        const int opened = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        if (opened == fd) continue;
        if (opened >= 0) ::close(opened);
        // Without /dev/null a closed descriptor would be the next file opened.
        if (::fcntl(2, F_GETFD) >= 0) std::fprintf(stderr, "%s: cannot open /dev/null for a closed standard stream\n", program);
        ::_exit(1);
    }
    std::atexit(close_standard_output);
}

void standard_output_failure_reported() { g_failure_reported = true; }

}  // namespace platform
