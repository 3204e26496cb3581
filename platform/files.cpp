#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/runtime.h"
#include "platform/signals.h"

namespace platform {
namespace {

struct ErrorRow {
    int error;
    int number;  // the run-time error number
    const char* reason;
};

// Every error the module can pass on: what open, stat, read, write, fsync,
// fchown, fchmod, close and rename return on Linux, and our refusals.
constexpr ErrorRow kErrors[] = {
    {ENOENT, 2, "fichier ou dossier introuvable"},
    {ENOTDIR, 3, "un élément du chemin n'est pas un dossier"},
    {ENAMETOOLONG, 3, "nom de fichier trop long"},
    {ELOOP, 3, "trop de liens symboliques en chaîne"},
    {EMFILE, 4, "trop de fichiers ouverts par le programme"},
    {ENFILE, 4, "trop de fichiers ouverts sur le système"},
    {EACCES, 5, "permission refusée"},
    {EPERM, 5, "opération non permise"},
    {EISDIR, 5, "c'est un dossier"},
    {EROFS, 5, "système de fichiers en lecture seule"},
    {ETXTBSY, 5, "fichier d'un programme en cours d'exécution"},
    {EBUSY, 5, "fichier ou périphérique occupé"},
    {EEXIST, 5, "le fichier existe déjà"},
    {ENOTEMPTY, 5, "le dossier n'est pas vide"},
    {EXDEV, 5, "autre système de fichiers"},
    {EMLINK, 5, "trop de liens"},
    {ENXIO, 5, "périphérique absent ou sans lecteur"},
    {ENODEV, 5, "périphérique inconnu"},
    {ENOSPC, 101, "disque plein"},
    {EDQUOT, 101, "quota de disque dépassé"},
    {EFBIG, 101, "fichier trop grand pour la limite permise"},
    {EIO, 101, "erreur d'entrée/sortie"},
    {ENOMEM, 101, "mémoire insuffisante"},
    {EOVERFLOW, 101, "fichier trop grand pour être lu"},
    {EINVAL, 101, "opération impossible sur ce fichier"},
    {EBADF, 101, "fichier non ouvert"},
    {EFAULT, 101, "adresse invalide"},
    {EAGAIN, 101, "ressource momentanément indisponible"},
    {EINTR, 101, "appel interrompu"},
    {EPIPE, 101, "plus personne ne lit la sortie"},
    {ESTALE, 101, "fichier réseau périmé"},
    {ENOLCK, 101, "plus de verrou disponible"},
    {EOPNOTSUPP, 101, "opération non prise en charge par ce système de fichiers"},
    {ETIMEDOUT, 101, "délai dépassé"},
    {ENOTCONN, 101, "connexion absente"},
    {ENOBUFS, 101, "plus de tampon disponible"},
    {refusal::kFifo, 5, "c'est un tube nommé (FIFO), pas un fichier ordinaire"},
    {refusal::kSocket, 5, "c'est une prise de communication (socket), pas un fichier ordinaire"},
    {refusal::kBlockDevice, 5, "c'est un périphérique en mode bloc, pas un fichier ordinaire"},
    {refusal::kCharDevice, 5, "c'est un périphérique, pas un fichier ordinaire"},
    {refusal::kOther, 5, "ce n'est pas un fichier ordinaire"},
};

const ErrorRow* find_row(int error) {
    for (const ErrorRow& row : kErrors) {
        if (row.error == error) return &row;
    }
    return nullptr;
}

// The refusal for a file that is neither a regular file nor a directory.
int refusal_for(mode_t mode) {
    if (S_ISDIR(mode)) return EISDIR;
    if (S_ISFIFO(mode)) return refusal::kFifo;
    if (S_ISSOCK(mode)) return refusal::kSocket;
    if (S_ISBLK(mode)) return refusal::kBlockDevice;
    if (S_ISCHR(mode)) return refusal::kCharDevice;
    return refusal::kOther;
}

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

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a rename in the directory of path durable; a failure here loses nothing.
void sync_directory(const std::string& path) {
    const int dir = ::open(parent_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

// The path a chain of symbolic links ends at when its last target does not
// exist yet.
int dangling_target(const std::string& path, std::string& out) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            out = current;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            out = current;
            return 0;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (n < 0) return errno;
        const std::string link(buffer, static_cast<std::size_t>(n));
        current = link[0] == '/' || current.find('/') == std::string::npos ? link : parent_of(current) + "/" + link;
    }
    return ELOOP;
}

// The working files of the run, for the signal handler: fixed storage, since
// nothing else can be touched safely from a handler.
constexpr int kSlots = 16;
struct Slot {
    volatile std::sig_atomic_t used = 0;
    pid_t owner = 0;  // a child forked meanwhile must not remove its parent's files
    char path[PATH_MAX + 1] = "";
};
Slot slots[kSlots];
int slots_in_use = 0;

void remove_working_files() {
    const pid_t self = ::getpid();
    for (Slot& slot : slots) {
        if (slot.used && slot.owner == self) ::unlink(slot.path);
    }
}

int take_slot(const std::string& path) {
    if (path.size() > PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].used) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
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

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

std::string file_reason(int error) {
    if (const ErrorRow* row = find_row(error)) return row->reason;
    return "erreur du système n° " + std::to_string(error);
}

int file_error_number(int error) {
    if (const ErrorRow* row = find_row(error)) return row->number;
    return 101;
}

std::string shown_name(std::string_view name) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    auto escape = [&](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    };
    std::size_t i = 0;
    while (i < name.size()) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) {
                escape(byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        std::size_t length = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                             : byte >= 0xF0 && byte <= 0xF4                                     ? 4
                                                                                                 : 0;
        uint32_t code = length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = i + k < name.size() ? static_cast<unsigned char>(name[i + k]) : 0;
            if ((next & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const bool shortest = length != 3 || code >= 0x800;
        const bool scalar = (code < 0xD800 || code > 0xDFFF) && code <= 0x10FFFF && (length != 4 || code >= 0x10000);
        if (length == 0 || !shortest || !scalar) {
            escape(byte);
            ++i;
            continue;
        }
        // The C1 controls are control characters too.
        for (std::size_t k = 0; k < length; ++k) {
            if (code >= 0x80 && code < 0xA0) {
                escape(static_cast<unsigned char>(name[i + k]));
            } else {
                out += name[i + k];
            }
        }
        i += length;
    }
    return out;
}

int read_whole_file(const std::string& path, std::string& out, std::size_t limit, struct stat* out_stat) {
    // The kind is known before the file is opened, so that no device is
    // opened and no FIFO waits for a writer; the second look, at what was
    // opened, keeps a swap in between from slipping through.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return refusal_for(st.st_mode);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = refusal_for(st.st_mode);
    }
    out.clear();
    if (error == 0 && st.st_size > 0) out.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), limit));
    char buffer[kBufferSize];
    while (error == 0 && out.size() < limit) {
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
    if (fd_ >= 0 || working_exists_) abandon();
}

int Replacement::fail(Step step, int error) {
    abandon();
    failed_step_ = step;
    error_ = error;
    return error;
}

int Replacement::begin(const std::string& path, std::string_view program) {
    struct stat link {};
    target_ = path;
    if (::lstat(path.c_str(), &link) == 0) {
        struct stat st = link;
        if (S_ISLNK(link.st_mode)) {
            if (::stat(path.c_str(), &st) == 0) {
                if (S_ISREG(st.st_mode)) {
                    char buffer[PATH_MAX];
                    if (::realpath(path.c_str(), buffer) == nullptr) return fail(Step::kCreate, errno);
                    target_ = buffer;
                }
            } else if (errno == ENOENT) {
                // A link to a file still to be made: it is made where the link points.
                const int error = dangling_target(path, target_);
                if (error != 0) return fail(Step::kCreate, error);
                st.st_mode = 0;
            } else {
                return fail(Step::kCreate, errno);
            }
        }
        if (S_ISCHR(st.st_mode)) {
            // A device is written into as it is, as cp would: through the
            // name given, which also opens /dev/stdout's terminal.
            fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0) return fail(Step::kCreate, errno);
            device_ = true;
            return 0;
        }
        if (S_ISREG(st.st_mode)) {
            existed_ = true;
            old_ = st;
        } else if (st.st_mode != 0) {
            return fail(Step::kCreate, refusal_for(st.st_mode));
        }
    } else if (errno != ENOENT) {
        return fail(Step::kCreate, errno);
    }

    // The signals wait while the file is made and entered for the cleanup,
    // so that no moment leaves a working file that nobody would remove.
    sigset_t cleanup {};
    sigset_t previous {};
    sigemptyset(&cleanup);
    add_ending_signals(cleanup);
    ::pthread_sigmask(SIG_BLOCK, &cleanup, &previous);
    std::string pattern = working_pattern(target_, program);
    fd_ = create_unique_file(pattern, 0);
    const int error = fd_ < 0 ? errno : 0;
    if (fd_ >= 0) {
        working_ = pattern;
        working_exists_ = true;
        slot_ = take_slot(working_);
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

int Replacement::finish() {
    if (error_ != 0) return error_;
    if (fd_ < 0) return fail(Step::kWrite, EBADF);
    if (const int error = flush_buffer(); error != 0) return fail(Step::kWrite, error);
    if (device_) {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : fail(Step::kWrite, errno);
    }
    // Every byte on disk before the name moves; a file system that cannot
    // sync says EINVAL.
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail(Step::kWrite, errno);

    // The old file's owner and group where the system allows them; a
    // set-user-ID or set-group-ID bit only goes with the owner it was for.
    mode_t mode = existed_ ? old_.st_mode & 07777 : new_file_mode();
    if (existed_) {
        struct stat now {};
        if (::fstat(fd_, &now) == 0 && (now.st_uid != old_.st_uid || now.st_gid != old_.st_gid)) {
            if (::fchown(fd_, old_.st_uid, old_.st_gid) != 0) {
                // The owner cannot be kept; the group alone may still be.
                // What stuck is read back below.
                [[maybe_unused]] const int group_kept = ::fchown(fd_, static_cast<uid_t>(-1), old_.st_gid);
            }
            if (::fstat(fd_, &now) != 0) return fail(Step::kWrite, errno);
            if (now.st_uid != old_.st_uid) mode &= ~static_cast<mode_t>(S_ISUID);
            if (now.st_gid != old_.st_gid) mode &= ~static_cast<mode_t>(S_ISGID);
        }
    }
    if (::fchmod(fd_, mode) != 0) return fail(Step::kWrite, errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return fail(Step::kWrite, errno);
    if (::rename(working_.c_str(), target_.c_str()) != 0) return fail(Step::kReplace, errno);
    release_slot(slot_);
    working_exists_ = false;
    sync_directory(target_);
    return 0;
}

void Replacement::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (working_exists_) ::unlink(working_.c_str());
    working_exists_ = false;
    release_slot(slot_);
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
