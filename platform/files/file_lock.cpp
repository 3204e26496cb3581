#include "platform/files/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/files/files.h"

namespace platform {

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the only descriptor gives the lock back
    fd_ = -1;
}

int FileLock::acquire(const std::string& path, std::chrono::milliseconds patience) {
    release();
    // The folder is found as the files module finds one (through the
    // user's links); the lock file itself is never a link. A FIFO would not
    // block the open for reading and writing; what is not a regular file
    // is refused before it is used.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    ResolvedName place;
    int dir = AT_FDCWD;
    if (folder.empty()) {
        name = "/" + name;
    } else if (folder != ".") {
        if (const int error = resolve_name(folder, place); error != 0) return error;
        dir = place.dir;
        name = place.name + "/" + name;
    }
    const int fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISREG(st.st_mode) ? errno : refusal_for(st.st_mode);
        ::close(fd);
        return error;
    }
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= give_up) {
            ::close(fd);
            return error;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fd_ = fd;
    return 0;
}

}  // namespace platform
