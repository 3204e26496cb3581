// Replacing files so that nothing can destroy them.
//
// Every file the programs write goes through Replacement: the new content is
// written into a working file of its own, created fresh and exclusively
// beside the file it replaces under a hidden name that says what it is
// (".scene.inc.vesko-Ab12Cd"), synced, given the old file's owner, group,
// mode, access control list and extended attributes, and renamed over the
// target only when complete (an old file the user may write but not read
// keeps its ACL; its user. attributes cannot be read, so while it has any
// it is refused). What the name stands for:
//   - a regular file, or a symbolic link to one (also a link whose target
//     does not exist yet): replaced atomically at the link's target, so the
//     link stays a link; other hard links of the file keep the old content;
//   - a name that does not exist: created the same way;
//   - a character device (/dev/null, a terminal): written into directly;
//   - a FIFO, socket, directory or block device: refused.
// The name is resolved once (platform/files/files.h), so that a swap of a link or
// a directory on the way cannot redirect the write; just before the rename
// the name must still hold the file found (or still nothing), and the
// working name the file written: in a directory others may write, a file of
// theirs put there is neither renamed into place nor removed. A file is
// replaced only where it could have been written in place (write permission
// on it, or on its directory for a new one).
// An in-place edit (begin_edit) also opens the input at the same place and
// refuses to finish when the input has changed while it was read.
// On every signal that ends the process and can be caught (platform/system/signals.h)
// the working files of the run are removed, then the signal takes its course;
// after SIGKILL a working file can be known by its hidden name.
//
// Errors are errno values, or one of the refusals of file_errors.h, which
// words each in French.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/files/file_errors.h"  // the errors every call here returns
#include "platform/files/files.h"        // the place a replacement resolves its name to

namespace platform {

// One replacement of one file; the steps are begin, write as often as
// needed, finish. Replacements are made from one thread at a time. A replacement that is not finished (an error, a return
// before finish) removes its working file when it is destroyed.
class Replacement {
public:
    // Where a failure happened, for the caller's message.
    // kOpen: the name or the input of an edit; kAccess: the writable check.
    enum class Step { kNone, kOpen, kAccess, kCreate, kWrite, kReplace };

    Replacement() = default;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement();

    // Decides what path stands for and opens the working file (or the
    // device). program names the working file: ".NAME.program-XXXXXX".
    // Returns 0 or the error.
    int begin(const std::string& path, std::string_view program);

    // An in-place edit of the regular file path: opens it for reading at the
    // place the name resolves to (input_fd) and the working file beside it.
    // finish refuses with refusal::kChangedDuringRun when the input's size,
    // modification or change time differ from those at the start.
    int begin_edit(const std::string& path, std::string_view program);
    int input_fd() const { return input_fd_; }

    // A working file with no name, in the temporary directory ($TMPDIR or
    // /tmp, which target() then names), for a result that is only looked at
    // (fd); it cannot be finished.
    int begin_unnamed();
    int fd() const { return fd_; }
    // Writes the buffer out.
    int flush();

    // Buffered; the first error sticks and is returned by every later call.
    int write(const void* data, std::size_t size);
    int write(std::string_view text) { return write(text.data(), text.size()); }

    // What finish calls just before the checks that precede the rename, so
    // that a test can swap a name or edit the input at that moment.
    using BeforeRename = std::function<void(const Replacement&)>;

    // Writes the buffer, syncs, sets owner, mode, ACL and attributes, checks
    // the working name, the name (and the input of an edit), renames over the
    // target and syncs the directory. Returns 0 or the error; after an error
    // the working file is gone and the target is as it was.
    int finish(const BeforeRename& before_rename = nullptr);

    // Removes the working file and closes the input of an edit; the target
    // stays as it was.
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
    void drop_working();
    int open_target(const std::string& path, std::string_view program, bool edit);
    int hold_source();
    int create_working(std::string_view program);
    int keep_attributes(mode_t mode);
    int check_before_rename();

    int fd_ = -1;
    bool device_ = false;
    bool unnamed_ = false;
    bool existed_ = false;
    struct stat old_ {};
    ResolvedName place_;
    int input_fd_ = -1;   // the input of an edit
    int source_fd_ = -1;  // the old file, read for its ACL and attributes
    bool source_unreadable_ = false;  // source_fd_ only holds it (O_PATH)
    std::string working_name_;  // in place_.dir
    dev_t working_device_ = 0;  // the working file written, to know it by
    ino_t working_inode_ = 0;
    int working_held_ = -1;     // O_PATH on the working file from its close to the rename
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

}  // namespace platform
