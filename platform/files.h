// Reading whole files and replacing files so that nothing can destroy them.
//
// Every file the programs write goes through Replacement: the new content is
// written into a working file of its own, created fresh and exclusively
// beside the file it replaces under a hidden name that says what it is
// (".scene.inc.vesko-Ab12Cd"), synced, given the old file's owner and mode,
// and renamed over the target only when complete. What the name stands for:
//   - a regular file, or a symbolic link to one (also a link whose target
//     does not exist yet): replaced atomically at the link's target, so the
//     link stays a link; other hard links of the file keep the old content;
//   - a name that does not exist: created the same way;
//   - a character device (/dev/null, a terminal): written into directly;
//   - a FIFO, socket, directory or block device: refused.
// On every signal that ends the process and can be caught (platform/signals.h)
// the working files of the run are removed, then the signal takes its course;
// after SIGKILL a working file can be known by its hidden name.
//
// Errors are errno values, or one of the refusals below; file_reason words
// each in French, file_error_number gives its run-time error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Refusals of ours, beyond the range of errno values.
namespace refusal {
inline constexpr int kFifo = 100001;          // a named pipe would block the program
inline constexpr int kSocket = 100002;
inline constexpr int kBlockDevice = 100003;
inline constexpr int kCharDevice = 100004;    // as an input, which must be a file
inline constexpr int kOther = 100005;         // any other kind of file
}  // namespace refusal

// The French reason of an error of this module: one table, every errno the
// module can pass on and the refusals; any other number gets a French line
// with its number.
std::string file_reason(int error);

// The run-time error number of an error of this module (2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 101 otherwise).
int file_error_number(int error);

// A file name as a message shows it: valid UTF-8 stays as it is, control
// characters and bytes that are not UTF-8 become \xNN, so that a name can
// neither send commands to the terminal nor split a one-line message.
std::string shown_name(std::string_view name);

// Reads the regular file path (or what a symbolic link names) whole, at most
// limit bytes of it; out_stat receives its status when not null. Anything
// other than a regular file is refused before a byte is read, so a FIFO
// cannot hang the program. Returns 0 or the error.
int read_whole_file(const std::string& path, std::string& out, std::size_t limit = SIZE_MAX,
                    struct stat* out_stat = nullptr);

// One replacement of one file; the steps are begin, write as often as
// needed, finish. Replacements are made from one thread at a time. A replacement that is not finished (an error, a return
// before finish) removes its working file when it is destroyed.
class Replacement {
public:
    // Where a failure happened, for the caller's message.
    enum class Step { kNone, kCreate, kWrite, kReplace };

    Replacement() = default;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement();

    // Decides what path stands for and opens the working file (or the
    // device). program names the working file: ".NAME.program-XXXXXX".
    // Returns 0 or the error.
    int begin(const std::string& path, std::string_view program);

    // Buffered; the first error sticks and is returned by every later call.
    int write(const void* data, std::size_t size);
    int write(std::string_view text) { return write(text.data(), text.size()); }

    // Writes the buffer, syncs, sets owner and mode, renames over the target
    // and syncs the directory. Returns 0 or the error; after an error the
    // working file is gone and the target is as it was.
    int finish();

    // Removes the working file; the target stays as it was.
    void abandon();

    // Copies everything written so far into the open file descriptor fd
    // (which the caller created), for a caller that keeps a partial result
    // elsewhere. Returns 0 or the error.
    int copy_written_to(int fd);

    Step failed_step() const { return failed_step_; }
    const std::string& target() const { return target_; }    // the file that is replaced
    // The working file's name, also after a failure; empty for a device.
    const std::string& working() const { return working_; }
    bool is_open() const { return fd_ >= 0; }

    // The hidden name beside target for program, before its six random
    // characters; shortened so that the whole name fits in one directory
    // entry whenever target's own name does.
    static std::string working_pattern(const std::string& target, std::string_view program);

private:
    int flush_buffer();
    int fail(Step step, int error);

    int fd_ = -1;
    bool device_ = false;
    bool existed_ = false;
    struct stat old_ {};
    std::string target_;
    std::string working_;
    bool working_exists_ = false;  // ours to remove
    std::string buffer_;
    int error_ = 0;
    Step failed_step_ = Step::kNone;
    int slot_ = -1;  // in the table the signal handler cleans up
};

// The whole replacement from bytes held in memory.
int replace_file(const std::string& path, std::string_view program, std::string_view bytes,
                 Replacement::Step* failed_step = nullptr);

// The mode of a new file: 0666 less the umask.
mode_t new_file_mode();

// Creates path fresh and exclusively (never through a link) for writing;
// returns the descriptor, or -1 with errno set (EEXIST when path exists).
int create_new_file(const std::string& path);

// Creates a fresh file from pattern, whose last "XXXXXX" before suffix_length
// closing characters is replaced by random characters; pattern receives the
// name. Returns the descriptor, or -1 with errno set.
int create_unique_file(std::string& pattern, int suffix_length);

}  // namespace platform
