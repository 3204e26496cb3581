// Descriptors 0, 1 and 2 at start-up, in a child whose streams are closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/standard_streams.h"

namespace platform {
namespace {

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullSoThatWritesFail) {
    // Which of 0, 1, 2 are closed before the start-up, as bits.
    for (int closed = 1; closed < 8; ++closed) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int fd = 0; fd <= 2; ++fd) {
                if (closed & (1 << fd)) ::close(fd);
            }
            open_standard_streams("test");
            int failures = 0;
            for (int fd = 0; fd <= 2; ++fd) {
                const int mode = ::fcntl(fd, F_GETFL);
                if (mode < 0) ++failures;
                if ((closed & (1 << fd)) && (mode & O_ACCMODE) != (fd == 0 ? O_WRONLY : O_RDONLY)) ++failures;
            }
            // The next file opened is none of the standard streams.
            if (::open("/dev/null", O_RDWR) < 3) ++failures;
            if ((closed & 2) && ::write(1, "x", 1) != -1) ++failures;
            ::_exit(failures);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "closed " << closed << ", status " << status;
    }
}

}  // namespace
}  // namespace platform
