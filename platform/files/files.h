// Resolving a name once and reading files: the programs' inputs, and the
// place of each file that platform/files/replacement.h replaces.
//
// A name is resolved once: the chain of symbolic links is walked by hand to
// a directory descriptor and a last name, and nothing is looked up by path
// again, so that a swap of a link or a directory on the way cannot redirect
// a read or a write. A symbolic link is followed only when it belongs to the
// running user or to root. What is read must be a regular file, looked at
// before it is opened, so that a FIFO cannot hang the program.
//
// Errors are errno values, or one of the refusals of file_errors.h, which
// words each in French.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/files/file_errors.h"  // the errors every call here returns
#include "platform/files/shown_name.h"   // how messages about these files show names

namespace platform {

// A name resolved once: the directory that holds it, opened, and its last
// name there (which may not exist yet). shown is the path for messages.
struct ResolvedName {
    ResolvedName() = default;
    ResolvedName(const ResolvedName&) = delete;
    ResolvedName& operator=(const ResolvedName&) = delete;
    ResolvedName(ResolvedName&& other) noexcept;
    ResolvedName& operator=(ResolvedName&& other) noexcept;
    ~ResolvedName();

    int dir = -1;  // O_PATH descriptor of the directory
    std::string name;
    std::string shown;
};

// Walks path to the directory holding what it names, following symbolic
// links (at most 40) by reading them, each link only when it belongs to the
// running user or to root. Returns 0 or the error.
int resolve_name(const std::string& path, ResolvedName& out);

// The refusal for a file that is neither a regular file nor a directory
// (EISDIR for a directory).
int refusal_for(mode_t mode);

// Opens the regular file name in dir for reading, refusing any other kind of
// file before it is opened and a file swapped in meanwhile; st receives its
// status. Returns the descriptor, or -1 with the error in error.
int open_regular(int dir, const std::string& name, int& error, struct stat& st);

// Opens the regular file path (or what a symbolic link names) for reading;
// anything other than a regular file is refused before it is opened, so a
// FIFO cannot hang the program. out_stat receives its status when not null.
// Returns the descriptor, or -1 with the error in error.
int open_input(const std::string& path, int& error, struct stat* out_stat = nullptr);

// Reads the regular file path (or what a symbolic link names) whole, at most
// limit bytes of it; out_stat receives its status when not null. Anything
// other than a regular file is refused before a byte is read, so a FIFO
// cannot hang the program. Returns 0 or the error.
int read_whole_file(const std::string& path, std::string& out, std::size_t limit = SIZE_MAX,
                    struct stat* out_stat = nullptr);

// Whether two names stand for the same file, a device aside: the same
// device and inode, also through links, or, for a file not there yet, the
// same name in the same directory. Names that cannot be resolved are not.
bool same_file(const std::string& a, const std::string& b);

// The first of names that is the same text as an earlier one or, as
// same_file says, the same file: its index and the earliest such earlier
// one's; {-1, -1} when every name stands for a file of its own. Each name is
// resolved once, so that a long list (vesko *.inc) is checked at once.
std::pair<int, int> find_repeated_file(const std::vector<std::string>& names);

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
