#include "platform/files/replacement.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include "platform/files/file_rights.h"
#include "platform/system/runtime.h"
#include "platform/system/signals.h"

namespace platform {
namespace {

bool write_all(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The working files of the run, for the signal handler: fixed storage, since
// nothing else can be touched safely from a handler.
constexpr int kSlots = 16;
struct Slot {
    volatile std::sig_atomic_t used = 0;
    pid_t owner = 0;  // a child forked meanwhile must not remove its parent's files
    int dir = -1;     // the working file is name in dir
    char name[NAME_MAX + 1] = "";
    dev_t device = 0;  // and this file, which another may have put aside
    ino_t inode = 0;
};
Slot slots[kSlots];
int slots_in_use = 0;

// Removes name in dir when it still holds the file device and inode: in a
// directory others may write, the name may have been given to a file of
// theirs. Safe in a signal handler.
void remove_if_ours(int dir, const char* name, dev_t device, ino_t inode) {
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device && st.st_ino == inode) {
        ::unlinkat(dir, name, 0);
    }
}

void remove_working_files() {
    const pid_t self = ::getpid();
    for (Slot& slot : slots) {
        if (slot.used && slot.owner == self) remove_if_ours(slot.dir, slot.name, slot.device, slot.inode);
    }
}

int take_slot(int dir, const std::string& name, dev_t device, ino_t inode) {
    if (name.size() > NAME_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].used) continue;
        slots[i].dir = dir;
        slots[i].device = device;
        slots[i].inode = inode;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].owner = ::getpid();
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slots[i].used = 1;
        if (slots_in_use++ == 0) {
            // A run-time error ends the process without destructors.
            add_restore_hook(remove_working_files);
            add_signal_cleanup(remove_working_files);
            // Past a file-size limit a write fails with EFBIG instead of
            // ending the process with the working file left behind.
            ignore_file_size_signal();
        }
        return i;
    }
    return -1;
}

void release_slot(int& slot) {
    if (slot < 0) return;
    slots[slot].used = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot = -1;
    if (--slots_in_use == 0) {
        remove_restore_hook(remove_working_files);
        remove_signal_cleanup(remove_working_files);
        restore_file_size_signal();
    }
}

bool same_times(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Six random characters for a working name.
std::string random_tail() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
#ifdef __EMSCRIPTEN__
    // The page has no getrandom; getentropy draws from the same source.
    const bool drawn = ::getentropy(bytes, sizeof bytes) == 0;
#else
    const bool drawn = ::getrandom(bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes);
#endif
    if (!drawn) {
        static unsigned counter = 0;
        const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + counter++ * 40503u +
                              static_cast<unsigned>(::time(nullptr));
        for (unsigned k = 0; k < 6; ++k) bytes[k] = static_cast<unsigned char>(seed >> (k * 5));
    }
    std::string tail;
    for (unsigned char b : bytes) tail += kLetters[b % 62];
    return tail;
}

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

std::string Replacement::working_pattern(const std::string& target, std::string_view program) {
    const std::size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::size_t tail = 1 + program.size() + 7;  // ".program-XXXXXX"
    const std::size_t room = NAME_MAX - 1 - tail;
    if (base.size() > room) base.resize(room);
    std::string pattern = directory;
    pattern += '.';
    pattern += base;
    pattern += '.';
    pattern += program;
    pattern += "-XXXXXX";
    return pattern;
}

Replacement::~Replacement() {
    if (fd_ >= 0 || working_exists_ || working_held_ >= 0 || input_fd_ >= 0 || source_fd_ >= 0) abandon();
}

int Replacement::fail(Step step, int error) {
    // The input of an edit stays open: the caller may still be reading it.
    drop_working();
    failed_step_ = step;
    error_ = error;
    return error;
}

int Replacement::begin(const std::string& path, std::string_view program) {
    return open_target(path, program, false);
}

int Replacement::begin_edit(const std::string& path, std::string_view program) {
    return open_target(path, program, true);
}

int Replacement::begin_unnamed() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    target_ = dir;
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, removed at once.
        std::string pattern = dir + "/.preview-XXXXXX";
        fd_ = create_unique_file(pattern, 0);
        if (fd_ >= 0) ::unlink(pattern.c_str());
    }
    if (fd_ < 0) return fail(Step::kCreate, errno);
    unnamed_ = true;
    return 0;
}

int Replacement::open_target(const std::string& path, std::string_view program, bool edit) {
    // 1. The name, resolved once.
    target_ = path;
    const Step opening = edit ? Step::kOpen : Step::kCreate;
    if (const int error = resolve_name(path, place_); error != 0) return fail(opening, error);
    target_ = place_.shown;
    const int dir = place_.dir;
    const char* name = place_.name.c_str();
    // 2. What it holds: the input of an edit, opened; or whatever is there.
    struct stat st {};
    if (edit) {
        int error = 0;
        input_fd_ = open_regular(dir, place_.name, error, st);
        if (input_fd_ < 0) return fail(Step::kOpen, error);
    } else if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return fail(Step::kCreate, errno);
        st.st_mode = 0;
    }
    // 3. A device is written into as it is, as cp would; other kinds are refused.
    if (S_ISCHR(st.st_mode)) {
        fd_ = ::openat(dir, name, O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) return fail(Step::kCreate, errno);
        device_ = true;
        return 0;
    }
    if (st.st_mode != 0 && !S_ISREG(st.st_mode)) return fail(Step::kCreate, refusal_for(st.st_mode));
    existed_ = st.st_mode != 0;
    old_ = st;

    // 4. Only where the file itself could have been written (or, for a new
    // file, its directory): the rename alone would need the directory only.
    if (::faccessat(dir, existed_ ? name : ".", existed_ ? W_OK : W_OK | X_OK, AT_EACCESS) != 0) {
        return fail(Step::kAccess, errno);
    }
    // 5. The old file, held for its rights; 6. the working file beside it.
    if (existed_ && !edit) {
        if (const int error = hold_source(); error != 0) return error;
    }
    return create_working(program);
}

// The old file is read for its access control list and attributes. One that
// may be written but not read still has its ACL, which needs no read
// permission: it is taken through a descriptor that only holds the file;
// its user. attributes are out of reach then and would be lost in silence,
// so a file that has any is refused and stays as it was.
int Replacement::hold_source() {
    const int dir = place_.dir;
    int error = 0;
    struct stat now {};
    source_fd_ = open_regular(dir, place_.name, error, now);
    if (source_fd_ < 0 && error != EACCES) return fail(Step::kCreate, error);
    if (source_fd_ < 0) {
        source_fd_ = ::openat(dir, place_.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (source_fd_ < 0 || ::fstat(source_fd_, &now) != 0) return fail(Step::kCreate, errno);
        source_unreadable_ = true;
        const std::string held = "/proc/self/fd/" + std::to_string(source_fd_);
        if (has_attributes_needing_read(held.c_str())) return fail(Step::kAccess, refusal::kAttributesUnreadable);
    }
    if (now.st_dev != old_.st_dev || now.st_ino != old_.st_ino) return fail(Step::kCreate, refusal::kNameMoved);
    return 0;
}

// Creates the working file fresh beside the target and enters it for the
// cleanup on signals.
int Replacement::create_working(std::string_view program) {
    const int dir = place_.dir;
    // The signals wait while the file is made and entered for the cleanup,
    // so that no moment leaves a working file that nobody would remove.
    sigset_t cleanup {};
    sigset_t previous {};
    sigemptyset(&cleanup);
    add_ending_signals(cleanup);
    ::pthread_sigmask(SIG_BLOCK, &cleanup, &previous);
    const std::string pattern = working_pattern(place_.name, program);
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        working_name_ = pattern.substr(0, pattern.size() - 6) + random_tail();
        // A new file is created as any would be (the umask, or the
        // directory's default ACL); a file that replaces another is the
        // user's alone until it gets the old file's rights.
        fd_ = ::openat(dir, working_name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                       existed_ ? 0600 : 0666);
        error = fd_ < 0 ? errno : 0;
        if (error != EEXIST) break;
    }
    // The directory is held open: "no such file" means that it takes no new
    // file (/proc, /proc/self/mem's), unless it has been removed meanwhile.
    struct stat held {};
    if (error == ENOENT && ::fstat(dir, &held) == 0 && held.st_nlink > 0) error = refusal::kNoNewFile;
    struct stat made {};
    if (fd_ >= 0 && ::fstat(fd_, &made) != 0) {
        // Unknown, it could not be told from another's file later.
        error = errno;
        ::unlinkat(dir, working_name_.c_str(), 0);
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ >= 0) {
        working_device_ = made.st_dev;
        working_inode_ = made.st_ino;
        const std::size_t slash = target_.rfind('/');
        working_ = (slash == std::string::npos ? "" : target_.substr(0, slash + 1)) + working_name_;
        working_exists_ = true;
        slot_ = take_slot(dir, working_name_, working_device_, working_inode_);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return error == 0 ? 0 : fail(Step::kCreate, error);
}

int Replacement::flush_buffer() {
    if (buffer_.empty()) return 0;
    int error = 0;
    const bool ok = write_all(fd_, buffer_.data(), buffer_.size(), error);
    buffer_.clear();
    return ok ? 0 : error;
}

int Replacement::flush() {
    if (error_ != 0) return error_;
    if (fd_ < 0) return fail(Step::kWrite, EBADF);
    if (const int error = flush_buffer(); error != 0) return fail(Step::kWrite, error);
    return 0;
}

int Replacement::write(const void* data, std::size_t size) {
    if (error_ != 0) return error_;
    if (fd_ < 0) return fail(Step::kWrite, EBADF);
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + size <= kBufferSize) {
        buffer_.append(bytes, size);
        return 0;
    }
    int error = flush_buffer();
    if (error == 0 && size >= kBufferSize && !write_all(fd_, bytes, size, error)) return fail(Step::kWrite, error);
    if (error != 0) return fail(Step::kWrite, error);
    if (size < kBufferSize) buffer_.append(bytes, size);
    return 0;
}

// The old file's owner and group where the system allows them (as cp does,
// both set-ID bits go when the owner cannot be kept, and the set-group-ID
// bit when the group cannot), mode,
// access control list and extended attributes, in that order. A new file
// keeps what its creation gave it.
int Replacement::keep_attributes(mode_t mode) {
    const int source = input_fd_ >= 0 ? input_fd_ : source_fd_;
    if (existed_) {
        struct stat now {};
        if (::fstat(fd_, &now) == 0 && (now.st_uid != old_.st_uid || now.st_gid != old_.st_gid)) {
            if (::fchown(fd_, old_.st_uid, old_.st_gid) != 0) {
                // The owner cannot be kept; the group alone may still be.
                // What stuck is read back below.
                [[maybe_unused]] const int group_kept = ::fchown(fd_, static_cast<uid_t>(-1), old_.st_gid);
            }
            if (::fstat(fd_, &now) != 0) return errno;
            if (now.st_uid != old_.st_uid) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
            if (now.st_gid != old_.st_gid) mode &= ~static_cast<mode_t>(S_ISGID);
        }
    }
    if (!existed_) return 0;
    if (::fchmod(fd_, mode) != 0) return errno;
    if (source < 0) return 0;

    if (source == source_fd_ && source_unreadable_) {
        const std::string from = "/proc/self/fd/" + std::to_string(source);
        const std::string to = "/proc/self/fd/" + std::to_string(fd_);
        if (const int error = copy_access_list(from.c_str(), to.c_str()); error != 0) return error;
    } else if (const int error = copy_access_rights(target_.c_str(), source, working_.c_str(), fd_); error != 0) {
        return error;
    }

    // The ACL copy sets the permission bits anew, and may take the set-ID
    // bits with them; they stay as decided above.
    struct stat now {};
    if (::fstat(fd_, &now) != 0) return errno;
    if ((now.st_mode & 07000) != (mode & 07000) && ::fchmod(fd_, (now.st_mode & 0777) | (mode & 07000)) != 0) {
        return errno;
    }
    return 0;
}

// The working name must still hold the file written (in a directory others
// may write, another user can put his own there), the name the file found
// at the start (or still nothing), and the input of an edit must be as it
// was read.
int Replacement::check_before_rename() {
    struct stat now {};
    struct stat held {};
    const bool there = ::fstatat(place_.dir, working_name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there && errno != ENOENT) return errno;
    if (!there || working_held_ < 0 || ::fstat(working_held_, &held) != 0 || held.st_dev != working_device_ ||
        held.st_ino != working_inode_ || now.st_dev != working_device_ || now.st_ino != working_inode_) {
        // What stands there is not ours to remove.
        working_exists_ = false;
        release_slot(slot_);
        return refusal::kWorkingFileMoved;
    }
    if (::fstatat(place_.dir, place_.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT && !existed_) return 0;
        return errno == ENOENT ? refusal::kNameMoved : errno;
    }
    if (!existed_ || now.st_dev != old_.st_dev || now.st_ino != old_.st_ino) return refusal::kNameMoved;
    // Checked after the name: a file moved away from its name changes too.
    if (input_fd_ >= 0) {
        struct stat now {};
        if (::fstat(input_fd_, &now) != 0) return errno;
        if (now.st_size != old_.st_size || !same_times(now.st_mtim, old_.st_mtim) ||
            !same_times(now.st_ctim, old_.st_ctim)) {
            return refusal::kChangedDuringRun;
        }
    }
    return 0;
}

int Replacement::finish(const BeforeRename& before_rename) {
    if (error_ != 0) return error_;
    if (fd_ < 0 || unnamed_) return fail(Step::kWrite, EBADF);
    if (const int error = flush_buffer(); error != 0) return fail(Step::kWrite, error);
    if (device_) {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : fail(Step::kWrite, errno);
    }
    // Every byte on disk before the name moves; a file system that cannot
    // sync says EINVAL.
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail(Step::kWrite, errno);
    if (const int error = keep_attributes(old_.st_mode & 07777); error != 0) {
        return fail(Step::kWrite, error);
    }
    // The working file stays held up to the rename, so that its inode
    // number cannot pass to a file another puts under its name.
    working_held_ = ::openat(place_.dir, working_name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (working_held_ < 0 && errno != ENOENT) return fail(Step::kWrite, errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return fail(Step::kWrite, errno);

    if (before_rename) before_rename(*this);
    if (const int error = check_before_rename(); error != 0) return fail(Step::kReplace, error);
    // A new name is taken only while it is still free.
#ifdef __EMSCRIPTEN__
    // A page's files have one program at a time: the check above holds.
    int renamed = ::renameat(place_.dir, working_name_.c_str(), place_.dir, place_.name.c_str());
#else
    int renamed = ::renameat2(place_.dir, working_name_.c_str(), place_.dir, place_.name.c_str(),
                              existed_ ? 0 : RENAME_NOREPLACE);
#endif
    if (renamed != 0 && !existed_ && errno == EINVAL) {
        renamed = ::renameat(place_.dir, working_name_.c_str(), place_.dir, place_.name.c_str());
    }
    if (renamed != 0) return fail(Step::kReplace, errno == EEXIST ? refusal::kNameMoved : errno);
    release_slot(slot_);
    working_exists_ = false;
    // Makes the rename durable; a failure here loses nothing.
    const int directory = ::openat(place_.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    abandon();
    return 0;
}

void Replacement::drop_working() {
    // Removed while still held open, so that its inode number cannot have
    // passed to another file meanwhile.
    if (working_exists_) remove_if_ours(place_.dir, working_name_.c_str(), working_device_, working_inode_);
    working_exists_ = false;
    release_slot(slot_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (working_held_ >= 0) ::close(working_held_);
    working_held_ = -1;
}

void Replacement::abandon() {
    drop_working();
    if (input_fd_ >= 0) ::close(input_fd_);
    input_fd_ = -1;
    if (source_fd_ >= 0) ::close(source_fd_);
    source_fd_ = -1;
}

int Replacement::copy_written_to(int out) {
    if (error_ != 0) return error_;
    if (fd_ < 0 || device_) return EBADF;
    if (const int error = flush_buffer(); error != 0) return fail(Step::kWrite, error);
    char buffer[kBufferSize];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        int error = 0;
        if (!write_all(out, buffer, static_cast<std::size_t>(n), error)) return error;
        offset += n;
    }
}

int replace_file(const std::string& path, std::string_view program, std::string_view bytes,
                 Replacement::Step* failed_step) {
    Replacement replacement;
    int error = replacement.begin(path, program);
    if (error == 0) error = replacement.write(bytes);
    if (error == 0) error = replacement.finish();
    if (failed_step != nullptr) *failed_step = replacement.failed_step();
    return error;
}

}  // namespace platform
