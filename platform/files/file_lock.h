// An exclusive lock that several processes take in turn before they
// rewrite one file: a lock file of its own beside the file (the file itself
// is replaced by a new one on every write, so a lock on it would not hold),
// locked whole with flock while the FileLock lives.
#pragma once

#include <chrono>
#include <string>

namespace platform {

class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Opens the lock file path (created when missing; a symbolic link or
    // anything but a regular file is refused) and waits at most patience
    // for the lock. Returns 0, EWOULDBLOCK when another process held it
    // all that time, or the error.
    int acquire(const std::string& path, std::chrono::milliseconds patience);

    // Gives the lock back; also done on destruction.
    void release();

private:
    int fd_ = -1;
};

}  // namespace platform
