#include "platform/files/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

int refusal_for(mode_t mode) {
    if (S_ISDIR(mode)) return EISDIR;
    if (S_ISFIFO(mode)) return refusal::kFifo;
    if (S_ISSOCK(mode)) return refusal::kSocket;
    if (S_ISBLK(mode)) return refusal::kBlockDevice;
    if (S_ISCHR(mode)) return refusal::kCharDevice;
    return refusal::kOther;
}

namespace {

// Splits path into its names, last first, so that the walk takes them from
// the back and a link's target can be put in front of what is left. A final
// slash asks for a directory: it becomes a last ".".
void push_names(std::vector<std::string>& pending, std::string_view path) {
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < path.size()) {
        const std::size_t slash = path.find('/', i);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > i) names.emplace_back(path.substr(i, end - i));
        i = end + 1;
    }
    if (!path.empty() && path.back() == '/') names.emplace_back(".");
    for (auto it = names.rbegin(); it != names.rend(); ++it) pending.push_back(*it);
}

int open_directory(const char* path) { return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); }

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

ResolvedName::ResolvedName(ResolvedName&& other) noexcept { *this = std::move(other); }

ResolvedName& ResolvedName::operator=(ResolvedName&& other) noexcept {
    if (this != &other) {
        if (dir >= 0) ::close(dir);
        dir = other.dir;
        other.dir = -1;
        name = std::move(other.name);
        shown = std::move(other.shown);
    }
    return *this;
}

ResolvedName::~ResolvedName() {
    if (dir >= 0) ::close(dir);
}

namespace {

// Where the walk of resolve_name stands: the directory reached, its path
// for messages, and the names still to walk, last first.
struct Walk {
    Walk() = default;
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        if (dir >= 0) ::close(dir);
    }

    int dir = -1;
    std::string shown;
    std::vector<std::string> pending;
    int links = 0;  // followed so far
};

// The walk ends at name in the directory reached.
int found(Walk& walk, const std::string& name, ResolvedName& out) {
    out.dir = walk.dir;
    walk.dir = -1;
    out.name = name;
    out.shown = walk.shown + name;
    return 0;
}

// A symbolic link on the way (st its status): its text goes before what is
// left to walk, from the root for an absolute one. Returns 0 or the error.
int follow_link(Walk& walk, const std::string& name, const struct stat& st) {
    // As the kernel's protected links in shared directories: a link
    // planted by another user is never followed.
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return refusal::kForeignLink;
    if (++walk.links > 40) return ELOOP;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlinkat(walk.dir, name.c_str(), buffer, sizeof buffer);
    if (n < 0 || n == static_cast<ssize_t>(sizeof buffer)) return n < 0 ? errno : ENAMETOOLONG;
    const std::string_view target(buffer, static_cast<std::size_t>(n));
    if (target.empty()) return ENOENT;
    // A descriptor's link in /proc (/dev/stdout) names a pipe or a
    // socket by a text that is no path: refused for what it is.
    if (target.starts_with("pipe:[") || target.starts_with("socket:[") || target.starts_with("anon_inode:")) {
        struct stat opened {};
        return ::fstatat(walk.dir, name.c_str(), &opened, 0) == 0 ? refusal_for(opened.st_mode) : refusal::kOther;
    }
    // The same link to an open file that has been removed reads as
    // its old path and " (deleted)": following that text would make
    // a new file of that name. The file it stands for is gone.
    if (target.ends_with(" (deleted)")) {
        struct stat opened {};
        if (::fstatat(walk.dir, name.c_str(), &opened, 0) == 0 && opened.st_nlink == 0) return ENOENT;
    }
    push_names(walk.pending, target);
    if (target[0] == '/') {
        ::close(walk.dir);
        walk.dir = open_directory("/");
        if (walk.dir < 0) return errno;
        walk.shown.assign(1, '/');
    }
    if (walk.pending.empty()) walk.pending.emplace_back(".");
    return 0;
}

// Steps into the directory name, never through a link.
int enter_directory(Walk& walk, const std::string& name) {
    const int next = ::openat(walk.dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return errno;
    ::close(walk.dir);
    walk.dir = next;
    walk.shown += name;
    walk.shown += '/';
    return 0;
}

}  // namespace

int resolve_name(const std::string& path, ResolvedName& out) {
    if (path.empty()) return ENOENT;
    Walk walk;
    push_names(walk.pending, path);
    if (path[0] == '/') walk.shown.push_back('/');
    walk.dir = open_directory(path[0] == '/' ? "/" : ".");
    if (walk.dir < 0) return errno;
    while (!walk.pending.empty()) {
        const std::string name = std::move(walk.pending.back());
        walk.pending.pop_back();
        const bool last = walk.pending.empty();
        if (name == "." && !last) continue;
        if (name.size() > NAME_MAX) return ENAMETOOLONG;
        struct stat st {};
        if (::fstatat(walk.dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // A last name not there yet is a file to be made.
            const int error = errno;
            return error == ENOENT && last ? found(walk, name, out) : error;
        }
        if (S_ISLNK(st.st_mode)) {
            if (const int error = follow_link(walk, name, st); error != 0) return error;
            continue;
        }
        if (last) {
            if (name == "." || name == "..") return S_ISDIR(st.st_mode) ? EISDIR : ENOTDIR;
            return found(walk, name, out);
        }
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        if (const int error = enter_directory(walk, name); error != 0) return error;
    }
    return ENOENT;  // not reached: every path has a last name
}

// Opens the regular file name in dir for reading; the kind is looked at
// before the file is opened, so that no device is opened and no FIFO waits
// for a writer, and again at what was opened, so that a swap in between
// cannot slip through.
int open_regular(int dir, const std::string& name, int& error, struct stat& st) {
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = refusal_for(st.st_mode);
        return -1;
    }
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const dev_t device = st.st_dev;
    const ino_t inode = st.st_ino;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = refusal_for(st.st_mode);
    } else if (st.st_dev != device || st.st_ino != inode) {
        error = refusal::kNameMoved;
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

int open_input(const std::string& path, int& error, struct stat* out_stat) {
    ResolvedName place;
    error = resolve_name(path, place);
    if (error != 0) return -1;
    struct stat st {};
    const int fd = open_regular(place.dir, place.name, error, st);
    if (fd >= 0 && out_stat != nullptr) *out_stat = st;
    return fd;
}

int read_whole_file(const std::string& path, std::string& out, std::size_t limit, struct stat* out_stat) {
    struct stat st {};
    int error = 0;
    const int fd = open_input(path, error, &st);
    if (fd < 0) return error;
    out.clear();
    if (st.st_size > 0) out.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), limit));
    char buffer[kBufferSize];
    while (out.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - out.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (error == 0 && out_stat != nullptr) *out_stat = st;
    return error;
}

namespace {

// What same_file compares: a file's device and inode, or, for a name not
// there yet, its directory's device and inode and the name.
struct FileKey {
    bool there = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
    // Written out: the web build's C++ library has no <=> for strings.
    bool operator==(const FileKey& other) const {
        return there == other.there && device == other.device && inode == other.inode && name == other.name;
    }
    bool operator<(const FileKey& other) const {
        if (there != other.there) return there < other.there;
        if (device != other.device) return device < other.device;
        if (inode != other.inode) return inode < other.inode;
        return name < other.name;
    }
};

// False for a name that cannot be resolved and for a device, which is never
// the same file as another name.
bool file_key(const std::string& path, FileKey& key) {
    ResolvedName place;
    if (resolve_name(path, place) != 0) return false;
    struct stat st {};
    if (::fstatat(place.dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISCHR(st.st_mode)) return false;
        key = {true, st.st_dev, st.st_ino, ""};
        return true;
    }
    if (::fstat(place.dir, &st) != 0) return false;
    key = {false, st.st_dev, st.st_ino, place.name};
    return true;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    FileKey first;
    FileKey second;
    return file_key(a, first) && file_key(b, second) && first == second;
}

std::pair<int, int> find_repeated_file(const std::vector<std::string>& names) {
    std::map<std::string, int> first_text;
    std::map<FileKey, int> first_file;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        int earlier = -1;
        if (const auto [text, added] = first_text.emplace(names[i], i); !added) earlier = text->second;
        FileKey key;
        if (file_key(names[i], key)) {
            const auto [file, added] = first_file.emplace(std::move(key), i);
            if (!added && (earlier < 0 || file->second < earlier)) earlier = file->second;
        }
        if (earlier >= 0) return {i, earlier};
    }
    return {-1, -1};
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int create_new_file(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
}

int create_unique_file(std::string& pattern, int suffix_length) {
    // O_EXCL underneath: a link or any file already at the name is never used.
    return ::mkostemps(pattern.data(), suffix_length, O_CLOEXEC);
}

}  // namespace platform
