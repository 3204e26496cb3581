#include "platform/files/files.h"
#include "platform/files/replacement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/files/tests/file_fixture.h"

namespace platform {
namespace {

using namespace file_test;

class FilesTest : public InTempDir {};

// /proc/self/fd/N names the file a descriptor holds: replaced where it
// lives while it has a name; once removed, its link reads "PATH (deleted)",
// which must not become a new file of that name.
TEST_F(FilesTest, DescriptorLinksNameTheOpenFileOrNothing) {
    write_text(dir_ / "open", "old");
    const int fd = ::open((dir_ / "open").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    ASSERT_EQ(replace_file(link, "test", "new"), 0);
    EXPECT_EQ(read_text(dir_ / "open"), "new");
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"open"});

    const int removed = ::open((dir_ / "gone").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(removed, 0);
    ASSERT_EQ(::unlink((dir_ / "gone").c_str()), 0);
    const std::string gone = "/proc/self/fd/" + std::to_string(removed);
    EXPECT_EQ(replace_file(gone, "test", "new"), ENOENT);
    std::string text;
    EXPECT_EQ(read_whole_file(gone, text), ENOENT);
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"open"});
    ::close(removed);
    ::close(fd);
}

// A list of names with one given twice, by text or through a link: the
// first repeat and the earliest name it repeats.
TEST_F(FilesTest, FindsTheFirstNameGivenTwice) {
    write_text(dir_ / "a", "a");
    write_text(dir_ / "b", "b");
    fs::create_hard_link(dir_ / "a", dir_ / "hard");
    fs::create_symlink("b", dir_ / "link");
    const std::string d = dir_.string() + "/";
    struct Case {
        std::vector<std::string> names;
        std::pair<int, int> repeat;
    };
    const Case cases[] = {
        {{d + "a", d + "b", d + "new"}, {-1, -1}},
        {{d + "a", d + "b", d + "hard"}, {2, 0}},
        {{d + "a", d + "b", d + "link", d + "a"}, {2, 1}},
        {{d + "new", d + "./new"}, {1, 0}},                     // not there yet, the same place
        {{d + "none/x", d + "none/x"}, {1, 0}},                 // unresolvable, the same text
        {{d + "none/x", d + "none/./x"}, {-1, -1}},
        {{"/dev/null", "/dev/null"}, {1, 0}},
        {{"/dev/null", "/dev/./null"}, {-1, -1}},               // a device may be named twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.back());
        EXPECT_EQ(find_repeated_file(c.names), c.repeat);
    }
    EXPECT_TRUE(same_file(d + "a", d + "hard"));
    EXPECT_FALSE(same_file(d + "a", d + "b"));

    // A long list, as vesko *.inc gives in a big directory.
    std::vector<std::string> many;
    for (int i = 0; i < 5000; ++i) many.push_back(d + "n" + std::to_string(i));
    many.push_back(d + "./n17");
    EXPECT_EQ(find_repeated_file(many), std::make_pair(5000, 17));
}










TEST_F(FilesTest, ReadsOnlyRegularFiles) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> setup;
        int error;
        bool needs_root;
    };
    const Case cases[] = {
        {"a file", [](const fs::path& d) { return write_text(d / "x", "text"), true; }, 0, false},
        {"a link to a file",
         [](const fs::path& d) { return write_text(d / "f", "text"), fs::create_symlink("f", d / "x"), true; }, 0, false},
        {"nothing", [](const fs::path&) { return true; }, ENOENT, false},
        {"a FIFO, without waiting", [](const fs::path& d) { return ::mkfifo((d / "x").c_str(), 0666) == 0; },
         refusal::kFifo, false},
        {"a directory", [](const fs::path& d) { return fs::create_directory(d / "x"); }, EISDIR, false},
        {"a character device", [](const fs::path& d) { return make_node(d / "x", S_IFCHR, 1, 5); },
         refusal::kCharDevice, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        if (c.needs_root && !is_root()) continue;
        ASSERT_TRUE(c.setup(dir_));
        std::string text = "stale";
        EXPECT_EQ(read_whole_file((dir_ / "x").string(), text), c.error);
        if (c.error == 0) {
            EXPECT_EQ(text, "text");
        }
    }
    write_text(dir_ / "big", std::string(1000, 'b'));
    std::string text;
    EXPECT_EQ(read_whole_file((dir_ / "big").string(), text, 10), 0);
    EXPECT_EQ(text, std::string(10, 'b'));

    // A descriptor's link (/dev/stdout on a pipe) names a pipe by no path.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    EXPECT_EQ(read_whole_file("/proc/self/fd/" + std::to_string(pipe_fds[0]), text), refusal::kFifo);
    EXPECT_EQ(replace_file("/proc/self/fd/" + std::to_string(pipe_fds[1]), "test", "x"), refusal::kFifo);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

// One table: every error the module passes on has a French reason of its own
// and a run-time number; an unknown one still gets a French line.
TEST(FileReasons, EveryErrorHasAFrenchReason) {
    const int errors[] = {ENOENT, ENOTDIR, ENAMETOOLONG, ELOOP, EMFILE, ENFILE, EACCES, EPERM, EISDIR, EROFS,
                          ETXTBSY, EBUSY, EEXIST, ENOTEMPTY, EXDEV, EMLINK, ENXIO, ENODEV, ENOSPC, EDQUOT,
                          EFBIG, EIO, ENOMEM, EOVERFLOW, EINVAL, EBADF, EFAULT, EAGAIN, EINTR, EPIPE,
                          ESTALE, ENOLCK, EOPNOTSUPP, ETIMEDOUT, ENOTCONN, ENOBUFS, ENODATA, ERANGE,
                          E2BIG, ENOEXEC, ECHILD, ENOSYS, ESPIPE, ENOTTY, refusal::kForeignLink,
                          refusal::kNameMoved, refusal::kChangedDuringRun, refusal::kWorkingFileMoved,
                          refusal::kAttributesUnreadable, refusal::kNoNewFile};
    std::set<std::string> reasons;
    for (int error : errors) {
        const std::string reason = file_reason(error);
        EXPECT_EQ(reason.find("erreur du système"), std::string::npos) << std::strerror(error);
        if (error < 100000) {
            EXPECT_NE(reason, std::strerror(error));
        }
        reasons.insert(reason);
    }
    EXPECT_EQ(reasons.size(), std::size(errors)) << "two errors share a reason";
    for (int error : {refusal::kFifo, refusal::kSocket, refusal::kBlockDevice, refusal::kCharDevice, refusal::kOther}) {
        EXPECT_NE(file_reason(error).find("pas un fichier ordinaire"), std::string::npos);
        EXPECT_EQ(file_error_number(error), 5);
    }
    EXPECT_EQ(file_reason(EHWPOISON), "erreur du système n° " + std::to_string(EHWPOISON));

    const std::pair<int, int> numbers[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EROFS, 5},
                                           {ENOSPC, 101}, {EFBIG, 101}, {EHWPOISON, 101}};
    for (const auto& [error, number] : numbers) EXPECT_EQ(file_error_number(error), number) << error;
}

TEST(ShownName, KeepsUtf8AndShowsControlsAndStrayBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"scène.inc", "scène.inc"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"two\nlines", "two\\x0alines"},
        {"del\x7f", "del\\x7f"},
        {"sc\x8ane", "sc\\x8ane"},            // code page 437 è: not UTF-8
        {"c1\xc2\x9b", "c1\\xc2\\x9b"},       // a C1 control in UTF-8
        {"over\xc0\xaflong", "over\\xc0\\xaflong"},
        {"cut\xe2\x82", "cut\\xe2\\x82"},
        {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
        {"emoji\xf0\x9f\x8e\xb2", "emoji\xf0\x9f\x8e\xb2"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(shown_name(name), shown);
}

}  // namespace
}  // namespace platform
