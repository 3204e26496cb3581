// Replacing files: what every kind of name becomes, the rights kept, the
// failures that leave the target, and what others do meanwhile.
#include "platform/files/replacement.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/files.h"
#include "platform/system/runtime.h"
#include "platform/files/tests/file_fixture.h"

namespace platform {
namespace {

using namespace file_test;

// Adds nothing to InTempDir but a name to group the tests under. SetUp runs once for each TEST_F
// and not for each row of a table, so the tests that loop over cases empty and remake dir_
// themselves.
class ReplacementTest : public InTempDir {};

// What every kind of name becomes when a file is written to it: the rule
// for all files the programs write.
TEST_F(ReplacementTest, ReplacesFilesWritesDevicesAndRefusesTheRest) {
    // One row: setup makes "x" in an empty directory, "new" is written to it by replace_file, and
    // the rest says what must be found there afterwards.
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> setup;  // false: cannot be made here
        int error;
        const char* written;     // what "x" reads afterwards (the link's target for links)
        mode_t kind;             // S_IF... of "x" afterwards, through no link
        mode_t permissions;      // 0: not checked
        bool needs_root;
    };
    // The umask can only be read by setting it, so it is set to 0 and put back at once. A new file
    // is expected with 0666 less these bits: under a umask of 022 that is 0644.
    const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    const Case cases[] = {
        {"a new name", [](const fs::path&) { return true; }, 0, "new", S_IFREG, 0666 & ~mask, false},
        {"a file keeps its mode",
         [](const fs::path& d) {
             write_text(d / "x", "old");
             // 0640 is not what a new file would get under the common umask of 022 (0644), so a
             // mode made afresh instead of kept would show.
             return ::chmod((d / "x").c_str(), 0640) == 0;
         },
         0, "new", S_IFREG, 0640, false},
        {"a read-only file stays read-only (root may write it)",
         [](const fs::path& d) {
             write_text(d / "x", "old");
             // A rename needs rights on the directory only, so the system would let an ordinary
             // user replace this file. The row demands EACCES and the old content all the same:
             // the file's own write permission counts. Root passes that check, hence the two
             // expectations.
             return ::chmod((d / "x").c_str(), 0444) == 0;
         },
         is_root() ? 0 : EACCES, is_root() ? "new" : "old", S_IFREG, 0444, false},
        {"a link is replaced at its target",
         [](const fs::path& d) {
             fs::create_directory(d / "sub");
             write_text(d / "sub" / "private", "secret");
             ::chmod((d / "sub" / "private").c_str(), 0600);
             // The target is relative to the directory of the link, not to the current one.
             // Afterwards "x" must still be a link, and reading through it must give the new
             // content.
             fs::create_symlink("sub/private", d / "x");
             return true;
         },
         0, "new", S_IFLNK, 0, false},
        {"a link whose target is still to be made",
         [](const fs::path& d) {
             fs::create_directory(d / "sub");
             // The link dangles at first. The write has to make sub/later and leave "x" a link to
             // it, which the read through "x" then proves.
             fs::create_symlink("sub/later", d / "x");
             return true;
         },
         0, "new", S_IFLNK, 0, false},
        {"a character device is written into",
         [](const fs::path& d) { return make_node(d / "x", S_IFCHR, 1, 3); }, 0, "", S_IFCHR, 0, true},
        {"a link to a character device",
         [](const fs::path& d) { return make_node(d / "null", S_IFCHR, 1, 3) && (fs::create_symlink("null", d / "x"), true); },
         0, "", S_IFLNK, 0, true},
        {"a FIFO would hang", [](const fs::path& d) { return ::mkfifo((d / "x").c_str(), 0666) == 0; },
         refusal::kFifo, "", S_IFIFO, 0, false},
        {"a link to a FIFO",
         [](const fs::path& d) { return ::mkfifo((d / "f").c_str(), 0666) == 0 && (fs::create_symlink("f", d / "x"), true); },
         refusal::kFifo, "", S_IFLNK, 0, false},
        {"a socket", [](const fs::path& d) { return make_socket(d / "x"); }, refusal::kSocket, "", S_IFSOCK, 0, false},
        {"a block device is never opened",
         [](const fs::path& d) { return make_node(d / "x", S_IFBLK, 7, 0); }, refusal::kBlockDevice, "", S_IFBLK, 0, true},
        {"a directory",
         [](const fs::path& d) { return fs::create_directories(d / "x" / "inside"); }, EISDIR, "", S_IFDIR, 0, false},
        {"a loop of links",
         [](const fs::path& d) {
             // x leads to y and y back to x, so following the name never ends and ELOOP is
             // expected. The kind is taken without following the link, so it can still be checked.
             fs::create_symlink("y", d / "x");
             fs::create_symlink("x", d / "y");
             return true;
         },
         ELOOP, "", S_IFLNK, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        // Skipping with continue leaves out this row only; GTEST_SKIP would end the whole test and
        // lose the rows after it.
        if (c.needs_root && !is_root()) {
            std::printf("skipped \"%s\": mknod needs root\n", c.name);
            continue;
        }
        ASSERT_TRUE(c.setup(dir_));
        // Taken after setup, so that it holds the helper files of the row as well, such as "f" or
        // "sub".
        const std::set<std::string> before = names_in(dir_);
        const fs::path x = dir_ / "x";
        EXPECT_EQ(replace_file(x.string(), "test", "new"), c.error) << file_reason(c.error);
        EXPECT_EQ(mode_of(x) & S_IFMT, c.kind);
        // Content is read only where reading makes sense and comes to an end: opening a FIFO would
        // wait for a writer, and a refused or looping link has nothing to give. Links to devices
        // carry an empty expectation and are passed over too.
        if (c.kind == S_IFREG || (c.kind == S_IFLNK && c.error == 0 && *c.written != '\0')) {
            EXPECT_EQ(read_text(x), c.written);
        }
        if (c.permissions != 0) {
            EXPECT_EQ(mode_of(x) & 07777, c.permissions);
        }
        // Nothing but what was there (and a file a link names) is left.
        std::set<std::string> after = names_in(dir_);
        // Only the row of the new name starts from an empty directory and may add "x". In the
        // others the set of names has to be the same as before, so a working file left at this
        // level fails the row.
        EXPECT_EQ(after, before.empty() ? std::set<std::string>{"x"} : before);
    }
    // The link's own target got the content and kept its mode.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    write_text(dir_ / "sub" / "private", "secret");
    ::chmod((dir_ / "sub" / "private").c_str(), 0600);
    fs::create_symlink("sub/private", dir_ / "x");
    ASSERT_EQ(replace_file((dir_ / "x").string(), "test", "new"), 0);
    EXPECT_EQ(read_text(dir_ / "sub" / "private"), "new");
    EXPECT_EQ(mode_of(dir_ / "sub" / "private") & 07777, 0600u);
    // The target lives in sub, so a working file made next to it would be left there and not in
    // dir_, where the loop above looks.
    EXPECT_EQ(names_in(dir_ / "sub"), std::set<std::string>{"private"});
}

TEST_F(ReplacementTest, OtherHardLinksKeepTheOldContent) {
    write_text(dir_ / "x", "old");
    fs::create_hard_link(dir_ / "x", dir_ / "other");
    // The rename puts a new file at the name "x" and leaves the old one to its other name. Writing
    // into the file in place would have changed both.
    ASSERT_EQ(replace_file((dir_ / "x").string(), "test", "new"), 0);
    EXPECT_EQ(read_text(dir_ / "x"), "new");
    EXPECT_EQ(read_text(dir_ / "other"), "old");
}

// A run-time error ends the process without destructors; its restore hooks
// remove the working files of unfinished replacements.
TEST_F(ReplacementTest, RunTimeErrorRemovesWorkingFiles) {
    write_text(dir_ / "x", "old");
    Replacement replacement;
    ASSERT_EQ(replacement.begin((dir_ / "x").string(), "test"), 0);
    ASSERT_EQ(replacement.write("new"), 0);
    // The second name is the working file, which shows that there is something on disk for the
    // hooks to remove.
    EXPECT_EQ(names_in(dir_).size(), 2u);
    // Called directly, so the test process lives on to look at the result. The replacement object
    // is still alive here and is destroyed only afterwards, when its working file is already gone.
    restore_all();
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"x"});
    EXPECT_EQ(read_text(dir_ / "x"), "old");
}

// First root replaces a file of another owner and everything is kept; then an ordinary user does
// so and the file becomes his, without the set-ID bits.
TEST_F(ReplacementTest, KeepsOwnerGroupAndModeOrDropsTheSetIdBits) {
    if (!is_root()) GTEST_SKIP() << "changing owners needs root";
    const fs::path x = dir_ / "x";
    write_text(x, "old");
    // The owner is set before the mode because Linux clears the set-ID bits of an executable file
    // when its owner changes, even for root. The other way round, 04751 would be 0751 before the
    // replacement began.
    ASSERT_EQ(::chown(x.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(x.c_str(), 04751), 0);
    ASSERT_EQ(replace_file(x.string(), "test", "new"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(x.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_EQ(st.st_mode & 07777, 04751u);

    // A user who may not give the file away (user 1234 of group 5678): as
    // cp does, both set-ID bits go with the owner, also where the group
    // stays.
    ::chmod(dir_.c_str(), 0777);
    // Each row lets user 1234 of group 5678 write the file: the first through the rights of others
    // (06777), the other two through the group's (02664 and 0664). The first loses both set-ID
    // bits, the second its set-group-ID bit although the group stays 5678, and the third has none
    // to lose.
    const struct {
        gid_t group;
        mode_t mode;
        mode_t after;
    } cases[] = {{8765, 06777, 0777}, {5678, 02664, 0664}, {5678, 0664, 0664}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The row before left the file owned by user 1234, so owner, group and mode are set anew,
        // again owner first.
        ASSERT_EQ(::chown(x.c_str(), 4321, c.group), 0);
        ASSERT_EQ(::chmod(x.c_str(), c.mode), 0);
        const int status = in_child([&] {
            // The group goes first: once the user ID is given up, the process may no longer change
            // its group. Status 90 means the change of user failed, 91 the replacement.
            if (::setgid(5678) != 0 || ::setuid(1234) != 0) return 90;
            return replace_file(x.string(), "test", "user's") == 0 ? 0 : 91;
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_EQ(::stat(x.c_str(), &st), 0);
        EXPECT_EQ(read_text(x), "user's");
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
        EXPECT_EQ(st.st_mode & 07777, c.after);
    }
}

// The fault paths: each leaves the target as it was and no working file.
TEST_F(ReplacementTest, FailuresLeaveTheTargetAndNoWorkingFile) {
    struct Case {
        const char* name;
        std::string path;  // relative to the directory
        // What the function changes in its process, a limit or the user ID, ends with the child
        // and does not touch the later rows.
        std::function<int(const std::string&)> replace;  // run in a child; its status is the error
        int error;
    };
    auto plain = [](const std::string& path) { return replace_file(path, "test", "new"); };
    const Case cases[] = {
        {"no such directory", "missing/x", plain, ENOENT},
        {"a file in the way of the path", "x/y", plain, ENOTDIR},
        {"a name longer than a directory entry", std::string(256, 'n'), plain, ENAMETOOLONG},
        {"past the file-size limit", "x",
         [](const std::string& path) {
             // 4096 bytes are allowed and 100000 written. Passing the limit also raises SIGXFSZ,
             // which ends a process by default, so EFBIG can only come back as a value if that
             // signal does not have its default action.
             const rlimit limit{4096, 4096};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             return replace_file(path, "test", std::string(100000, 'z'));
         },
         EFBIG},
        {"a read-only directory", "ro/x",
         [](const std::string& path) {
             // Root is not held back by permission bits, so the child becomes an ordinary user,
             // for whom the mode 0555 of "ro" forbids making a file in it.
             if (::setuid(1234) != 0) return 90;
             return replace_file(path, "test", "new");
         },
         EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        // Both directories get their modes explicitly below: "ro" has to refuse new files, while
        // dir_ has to let user 1234 pass through, whatever the umask is.
        fs::create_directories(dir_ / "ro");
        write_text(dir_ / "x", "old");
        write_text(dir_ / "ro" / "x", "old");
        ::chmod((dir_ / "ro").c_str(), 0555);
        ::chmod(dir_.c_str(), 0755);
        // The row with EACCES is the one that changes the user, so the error serves as the mark
        // for needing root.
        if (c.error == EACCES && !is_root()) {
            std::printf("skipped \"%s\": needs root to become another user\n", c.name);
            continue;
        }
        // The error is compared inside the child because an exit status keeps only the low 8 bits
        // of a number; what comes back is just 0 for the expected error and 1 for another.
        const int status = in_child([&] { return c.replace((dir_ / c.path).string()) == c.error ? 0 : 1; });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(read_text(dir_ / "x"), "old");
        EXPECT_EQ(names_in(dir_), (std::set<std::string>{"ro", "x"}));
        // After this check "ro" is made writable again, since without root neither the next round
        // nor TearDown could empty a directory of mode 0555.
        EXPECT_EQ(names_in(dir_ / "ro"), std::set<std::string>{"x"});
        ::chmod((dir_ / "ro").c_str(), 0755);
    }
    // A file where no working file can be made says so, not "no such file".
    EXPECT_EQ(replace_file("/proc/self/mem", "test", "new"), refusal::kNoNewFile);
}

// A full disk and a read-only one, on a small file system of the test's own
// that only its process sees.
TEST_F(ReplacementTest, FullAndReadOnlyDisksLeaveTheTarget) {
    const std::string dir = dir_.string();
    const int status = in_child([&] {
        // The child gets its own mount namespace and marks every mount in it private, so that the
        // new mount does not spread to the rest of the system. The tmpfs then covers dir_ for this
        // process alone and goes away with it, which leaves the parent an ordinary directory to
        // remove.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return 77;
        }
        // Written after the mount, so that "x" lies on the small file system and not in the
        // directory it hides.
        write_text(dir + "/x", "old");
        // The disk holds 64k, that is 65536 bytes, so 200000 cannot fit. From here on each status
        // names the step that failed.
        if (replace_file(dir + "/x", "test", std::string(200000, 'f')) != ENOSPC) return 1;
        if (read_text(dir + "/x") != "old" || names_in(dir) != std::set<std::string>{"x"}) return 2;
        // And the same file system made read-only.
        if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 3;
        if (replace_file(dir + "/x", "test", "new") != EROFS || read_text(dir + "/x") != "old") return 4;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // 77 is kept apart from the failures 1 to 4: without the right to mount there is nothing to
    // test, which is no error.
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no rights to mount a small file system";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A file whose own name fills a directory entry still gets a working file.
TEST_F(ReplacementTest, WorkingNameFitsWheneverTheTargetsNameDoes) {
    // 255 bytes is the longest name Linux takes. The full working name would be a dot, the 255
    // letters and ".coinboard-XXXXXX", 1 + 255 + 17 = 273, so it has to be shortened by 18.
    const std::string longest(255, 'n');
    EXPECT_EQ(replace_file((dir_ / longest).string(), "coinboard", "new"), 0);
    EXPECT_EQ(read_text(dir_ / longest), "new");
    const std::string pattern = Replacement::working_pattern("dir/" + longest, "coinboard");
    // 4 for "dir/" and 255 for the name: the shortened name uses the whole entry, and the
    // directory does not count towards it.
    EXPECT_EQ(pattern.size(), 4u + 255u);
    EXPECT_EQ(pattern.rfind("dir/.nnn", 0), 0u);
    // A short name is not cut: a dot, the name, the program and the six X that are filled in to
    // make the name unique.
    EXPECT_EQ(Replacement::working_pattern("a/scene.inc", "vesko"), "a/.scene.inc.vesko-XXXXXX");
}

// Two replacements of two files in one directory, driven step by step with
// both working files open at once: each file gets its own content.
TEST_F(ReplacementTest, TwoWritersInOneDirectoryStayApart) {
    write_text(dir_ / "a", "old a");
    write_text(dir_ / "b", "old b");
    Replacement a;
    Replacement b;
    ASSERT_EQ(a.begin((dir_ / "a").string(), "test"), 0);
    ASSERT_EQ(b.begin((dir_ / "b").string(), "test"), 0);
    EXPECT_NE(a.working(), b.working());
    // The writes cross each other and b finishes before a, although a began first. A buffer,
    // descriptor or name shared between the two objects would mix the contents.
    ASSERT_EQ(a.write("new "), 0);
    ASSERT_EQ(b.write("new "), 0);
    ASSERT_EQ(b.write("b"), 0);
    ASSERT_EQ(a.write("a"), 0);
    ASSERT_EQ(b.finish(), 0);
    ASSERT_EQ(a.finish(), 0);
    EXPECT_EQ(read_text(dir_ / "a"), "new a");
    EXPECT_EQ(read_text(dir_ / "b"), "new b");
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"a", "b"}));

    // Two of the same file: the first to finish wins whole; the other finds
    // another file at the name and leaves it.
    Replacement first;
    Replacement second;
    ASSERT_EQ(first.begin((dir_ / "a").string(), "test"), 0);
    ASSERT_EQ(second.begin((dir_ / "a").string(), "test"), 0);
    ASSERT_EQ(first.write(std::string(200000, '1')), 0);
    ASSERT_EQ(second.write(std::string(100, '2')), 0);
    // The one that began last finishes first, which puts a new file at the name "a". The first
    // began with the old file there, so its finish has to notice the difference and refuse.
    ASSERT_EQ(second.finish(), 0);
    EXPECT_EQ(read_text(dir_ / "a"), std::string(100, '2'));
    EXPECT_EQ(first.finish(), refusal::kNameMoved);
    EXPECT_EQ(read_text(dir_ / "a"), std::string(100, '2'));
    // Both objects still exist here, so the working file of the refused one was removed by finish
    // itself and not by a destructor.
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"a", "b"}));
}

TEST_F(ReplacementTest, UnfinishedReplacementLeavesNothing) {
    write_text(dir_ / "x", "old");
    {
        // The block ends without a call of finish, so it is the destructor that has to remove the
        // working file.
        Replacement r;
        ASSERT_EQ(r.begin((dir_ / "x").string(), "test"), 0);
        // rfind from position 0 can match only at the very start: the working file lies in the
        // target's own directory, where a rename cannot cross file systems.
        EXPECT_EQ(r.working().rfind((dir_ / ".x.test-").string(), 0), 0u) << r.working();
        ASSERT_EQ(r.write(std::string(300000, 'p')), 0);
        // What was written can be kept elsewhere.
        const int kept = create_new_file((dir_ / "kept").string());
        ASSERT_GE(kept, 0);
        EXPECT_EQ(r.copy_written_to(kept), 0);
        ::close(kept);
        // A second call for the same name has to fail rather than open or empty the file that
        // holds the copy.
        EXPECT_EQ(create_new_file((dir_ / "kept").string()), -1);
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(read_text(dir_ / "x"), "old");
    EXPECT_EQ(read_text(dir_ / "kept"), std::string(300000, 'p'));
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"kept", "x"}));
}

// On every ending signal the working file goes and the signal still ends the
// process; a handler set before the file was begun still runs after the cleanup.
TEST_F(ReplacementTest, SignalsRemoveTheWorkingFileAndTakeTheirCourse) {
    for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM,
                              SIGPROF, SIGABRT}) {
        SCOPED_TRACE(signal_number);
        for (bool own_handler : {false, true}) {
            write_text(dir_ / "x", "old");
            const pid_t pid = ::fork();
            if (pid == 0) {
                // Set before the replacement begins, so that its own signal handling finds this
                // handler in place and has to pass the signal on to it. Status 42 can come from
                // nowhere else.
                if (own_handler) {
                    struct sigaction action {};
                    action.sa_handler = [](int) { ::_exit(42); };
                    ::sigaction(signal_number, &action, nullptr);
                }
                Replacement r;
                // The child leaves by signal or _exit, and neither runs the destructor of r, so
                // the working file can only be removed while the signal is handled. Status 1 means
                // that the file was not begun or written, 2 that the process outlived its signal.
                if (r.begin((dir_ / "x").string(), "test") != 0 || r.write(std::string(100000, 'h')) != 0) ::_exit(1);
                ::raise(signal_number);
                ::_exit(2);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (own_handler) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << status;
            } else {
                // The parent has to see a death by this very signal, as a shell would; cleaning up
                // and then leaving with an ordinary exit status would not do.
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
            }
            EXPECT_EQ(read_text(dir_ / "x"), "old");
            EXPECT_EQ(names_in(dir_), std::set<std::string>{"x"});
        }
    }
}

// The policy of a replacement against what others do to the name, the input
// and the file's rights: every case says what finish returns and what each
// file holds afterwards. Cases run as another user in a child.
TEST_F(ReplacementTest, ResolvesTheNameOnceAndChecksItBeforeTheRename) {
    // One row: setup makes the files, the replacement begins and writes "new", and meanwhile
    // interferes while finish is under way. Where begin_error is not 0 the row ends at the
    // beginning, and finish_error is not looked at.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> setup;  // in the directory, as root or the test's user
        std::function<void(const fs::path&, const std::string& working)> meanwhile;
        bool edit;                // begin_edit rather than begin
        const char* path;         // what is replaced, in the directory
        int begin_error;
        int finish_error;
        std::vector<std::pair<const char*, const char*>> contents;  // file: content afterwards ("": absent)
        uid_t user;               // 0: as the test runs
        const char* planted = nullptr;  // another's file left under the working name
    };
    // Another user puts a file of his own under the working name, in a
    // directory that anyone may write and that is not sticky.
    auto swap_working = [](const fs::path&, const std::string& working) {
        // A child of its own, since the process that runs the replacement has to keep its user. As
        // root it becomes user 4321, so the planted file has another owner; without root only the
        // file itself is another.
        const int status = in_child([&] {
            if (is_root() && (::setgid(4321) != 0 || ::setuid(4321) != 0)) return 90;
            if (::unlink(working.c_str()) != 0) return 91;
            const int fd = ::open(working.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            // 20 is the length of the text, which the row repeats as planted so that the check
            // below knows this file from a working file of ours.
            return fd >= 0 && ::write(fd, "#declare EVIL = 666;", 20) == 20 && ::close(fd) == 0 ? 0 : 92;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    };
    auto shared_file = [](const char* name, const char* content) {
        // Captured by value because the returned function is called long after this one has ended.
        // The mode 0777 is what lets user 4321 remove and make files in the directory.
        return [=](const fs::path& d) {
            write_text(d / name, content);
            ::chmod(d.c_str(), 0777);
        };
    };
    auto file = [](const char* name, const char* content) {
        return [=](const fs::path& d) { write_text(d / name, content); };
    };
    const Case cases[] = {
        {"a link put over the name while the input is read", file("x", "old"),
         [](const fs::path& d, const std::string&) {
             write_text(d / "victim", "secret");
             fs::create_symlink("victim", d / "link");
             // The rename puts the link itself at the name "x" in one step. Had the content been
             // written through it, "victim" would no longer hold its secret.
             fs::rename(d / "link", d / "x");
         },
         true, "x", 0, refusal::kNameMoved, {{"victim", "secret"}}, 0},
        {"another file renamed over the name", file("x", "old"),
         [](const fs::path& d, const std::string&) {
             write_text(d / "other", "other's");
             fs::rename(d / "other", d / "x");
         },
         false, "x", 0, refusal::kNameMoved, {{"x", "other's"}}, 0},
        {"a directory of the path swapped for a link: the write stays where the name was resolved",
         [](const fs::path& d) {
             fs::create_directories(d / "sub");
             fs::create_directories(d / "elsewhere");
             write_text(d / "sub" / "x", "old");
             write_text(d / "elsewhere" / "x", "keep");
         },
         [](const fs::path& d, const std::string&) {
             // After this the path sub/x leads to elsewhere/x. The new content is expected in
             // moved/x, so finish has to work in the directory found at the beginning and not walk
             // the path again.
             fs::rename(d / "sub", d / "moved");
             fs::create_directory_symlink("elsewhere", d / "sub");
         },
         true, "sub/x", 0, 0, {{"moved/x", "new"}, {"elsewhere/x", "keep"}}, 0},
        {"the input grows during the run", file("x", "old"),
         [](const fs::path& d, const std::string&) { std::ofstream(d / "x", std::ios::app) << " and more"; }, true, "x", 0,
         refusal::kChangedDuringRun, {{"x", "old and more"}}, 0},
        {"the input is rewritten at the same size", file("x", "old"),
         [](const fs::path& d, const std::string&) {
             // 20 milliseconds, so that the modification time surely differs from that of the
             // setup even where the kernel's file times advance in coarse steps.
             struct timespec pause {0, 20000000};
             ::nanosleep(&pause, nullptr);
             // Opened for reading and writing, the file is not emptied, and "OLD" covers "old"
             // byte for byte. It stays the same file of 3 bytes, so neither its identity nor its
             // size gives the change away.
             std::fstream(d / "x", std::ios::in | std::ios::out | std::ios::binary) << "OLD";
         },
         true, "x", 0, refusal::kChangedDuringRun, {{"x", "OLD"}}, 0},
        {"a new name taken meanwhile", [](const fs::path&) {},
         [](const fs::path& d, const std::string&) { write_text(d / "x", "planted"); }, false, "x", 0,
         refusal::kNameMoved, {{"x", "planted"}}, 0},
        {"the working file removed meanwhile", file("x", "old"),
         [](const fs::path&, const std::string& working) { fs::remove(working); }, false, "x", 0,
         refusal::kWorkingFileMoved, {{"x", "old"}}, 0},
        {"another user's file under the working name of an edit", shared_file("x", "old"), swap_working, true, "x", 0,
         refusal::kWorkingFileMoved, {{"x", "old"}}, 0, "#declare EVIL = 666;"},
        {"another user's file under the working name of a new file", shared_file("sub", "old"), swap_working, false,
         "x", 0, refusal::kWorkingFileMoved, {{"x", ""}}, 0, "#declare EVIL = 666;"},
        {"a link of another user is not followed",
         [](const fs::path& d) {
             write_text(d / "target", "old");
             fs::create_symlink("target", d / "x");
             // lchown changes the link and not its target. The link then belongs neither to root
             // nor to user 1234, who runs the row, and begin_edit has to refuse it; the next row
             // shows that a link of root's is followed.
             [[maybe_unused]] const int owned = ::lchown((d / "x").c_str(), 4321, 4321);
         },
         nullptr, true, "x", refusal::kForeignLink, 0, {{"target", "old"}}, 1234},
        {"a link of root is followed by a user",
         [](const fs::path& d) {
             write_text(d / "target", "old");
             [[maybe_unused]] const int owned = ::chown((d / "target").c_str(), 1234, 1234);
             fs::create_symlink("target", d / "x");
         },
         nullptr, true, "x", 0, 0, {{"target", "new"}}, 1234},
        {"another user's file in the user's own directory",
         [](const fs::path& d) {
             // Made by root, in a directory that is given to the user below. He could rename over
             // the file there, so the refusal has to come from the rights of the file itself.
             write_text(d / "x", "old");
             ::chmod((d / "x").c_str(), 0644);
         },
         nullptr, true, "x", EACCES, 0, {{"x", "old"}}, 1234},
        {"the user's own read-only file",
         [](const fs::path& d) {
             write_text(d / "x", "old");
             [[maybe_unused]] const int owned = ::chown((d / "x").c_str(), 1234, 1234);
             ::chmod((d / "x").c_str(), 0444);
         },
         nullptr, false, "x", EACCES, 0, {{"x", "old"}}, 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        if (c.user != 0 && !is_root()) {
            std::printf("skipped \"%s\": needs root to become another user\n", c.name);
            continue;
        }
        c.setup(dir_);
        if (c.user != 0) {
            // Done after setup and for the directory alone: the user can make working files in it,
            // while the files inside keep the owners that setup gave them.
            ASSERT_EQ(::chown(dir_.c_str(), c.user, c.user), 0);
        }
        const std::set<std::string> before = names_in(dir_);
        // The row's action is handed to finish and so runs in the child, as the user of the row,
        // after the content was written. It is told the working name, which is not known before
        // begin has made the file.
        const Replacement::BeforeRename meanwhile =
            c.meanwhile ? Replacement::BeforeRename([&](const Replacement& r) { c.meanwhile(dir_, r.working()); })
                        : nullptr;
        const int status = in_child([&] {
            if (c.user != 0 && (::setgid(c.user) != 0 || ::setuid(c.user) != 0)) return 90;
            Replacement r;
            const int begun = c.edit ? r.begin_edit((dir_ / c.path).string(), "test") : r.begin((dir_ / c.path).string(), "test");
            if (begun != c.begin_error) return 91;
            if (begun != 0) return 0;
            if (c.edit) {
                char byte = 0;
                // One byte is read as a program would read its input. Reading must not count as a
                // change of the file: the rows with edit set and finish_error 0 pass through here
                // too.
                if (::read(r.input_fd(), &byte, 1) != 1) return 92;
            }
            if (r.write("new") != 0) return 93;
            return r.finish(meanwhile) == c.finish_error ? 0 : 94;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // read_text gives an empty string for a file that cannot be opened, which is why "" can
        // stand for an absent one.
        for (const auto& [name, content] : c.contents) EXPECT_EQ(read_text(dir_ / name), content) << name;
        // No working file of ours is left anywhere; another's stays.
        int planted = 0;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            if (entry.path().filename().string().find(".test-") == std::string::npos) continue;
            // The planted file has to be there still, exactly once: the cleanup may remove only
            // the file that the replacement made itself, even if another now has its name.
            if (c.planted != nullptr && read_text(entry.path()) == c.planted) {
                ++planted;
            } else {
                ADD_FAILURE() << "working file left: " << entry.path();
            }
        }
        EXPECT_EQ(planted, c.planted != nullptr ? 1 : 0);
    }
}

// The access control list and the extended attributes go with the content,
// and the mode does not grow from the ACL's mask.
TEST_F(ReplacementTest, KeepsAccessControlListsAndAttributes) {
    if (!have_command("setfacl") || !have_command("getfacl") || !have_command("setfattr") || !have_command("getfattr")) {
        GTEST_SKIP() << "needs setfacl, getfacl, setfattr and getfattr (Debian acl and attr)";
    }
    const fs::path x = dir_ / "x";
    // The second round works on the file that the first one left, with its list and attribute;
    // both are set again before it starts.
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "an edit" : "a replacement");
        write_text(x, "old");
        ::chmod(x.c_str(), 0640);
        const std::string quoted = "'" + x.string() + "'";
        // User 1000 is given rw but the mask only r. With a list present, the group digit of the
        // mode shows the mask, so the file still reads as 0640; a mask worked out anew from the
        // entries would be rw and turn it into 0660.
        if (std::system(("setfacl -m u:1000:rw,m::r " + quoted + " 2>/dev/null").c_str()) != 0 ||
            std::system(("setfattr -n user.note -v kept " + quoted + " 2>/dev/null").c_str()) != 0) {
            GTEST_SKIP() << "the file system of " << dir_ << " takes no ACL or user attribute";
        }
        const std::string acl = command_output("getfacl -cpn " + quoted + " 2>/dev/null");
        Replacement r;
        ASSERT_EQ(edit ? r.begin_edit(x.string(), "test") : r.begin(x.string(), "test"), 0);
        ASSERT_EQ(r.write("new"), 0);
        ASSERT_EQ(r.finish(), 0);
        EXPECT_EQ(read_text(x), "new");
        EXPECT_EQ(command_output("getfacl -cpn " + quoted + " 2>/dev/null"), acl);
        // Makes sure the list compared above really has the entry; two empty outputs would be
        // equal as well.
        EXPECT_NE(acl.find("user:1000:rw-"), std::string::npos) << acl;
        EXPECT_EQ(command_output("getfattr --only-values -n user.note " + quoted + " 2>/dev/null"), "kept");
        EXPECT_EQ(mode_of(x) & 0777, 0640u);
    }

    // A new file gets the directory's default ACL, as any new file would.
    fs::create_directory(dir_ / "shared");
    const std::string shared = "'" + (dir_ / "shared").string() + "'";
    ASSERT_EQ(std::system(("setfacl -d -m u:1000:rw " + shared).c_str()), 0);
    ASSERT_EQ(replace_file((dir_ / "shared" / "new").string(), "test", "new"), 0);
    EXPECT_NE(command_output("getfacl -cpn " + shared + "/new").find("user:1000:rw-"), std::string::npos);
    // The mask of a new file comes from the mode it is created with. One created with 0600 would
    // get an empty mask, and the entry of user 1000 would be listed without giving him any rights.
    EXPECT_NE(command_output("getfacl -cpn " + shared + "/new").find("mask::rw-"), std::string::npos);

    // A user cannot set a security. attribute: it is passed over, the rest kept.
    if (!is_root()) GTEST_SKIP() << "becoming another user needs root";
    write_text(x, "old");
    const std::string quoted = "'" + x.string() + "'";
    ASSERT_EQ(::chown(dir_.c_str(), 1234, 1234), 0);
    ASSERT_EQ(::chown(x.c_str(), 1234, 1234), 0);
    if (std::system(("setfattr -n security.vesko -v root " + quoted + " 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "no security. attribute can be set here";
    }
    ASSERT_EQ(std::system(("setfattr -n user.note -v kept " + quoted).c_str()), 0);
    const int status = in_child([&] {
        if (::setgid(1234) != 0 || ::setuid(1234) != 0) return 90;
        return replace_file(x.string(), "test", "user's");
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_text(x), "user's");
    EXPECT_EQ(command_output("getfattr --only-values -n user.note " + quoted + " 2>/dev/null"), "kept");

    // A file its owner may write but not read: its user. attributes cannot
    // be read, so it is not replaced (they would be lost in silence); without
    // them it keeps its ACL all the same (with the mode alone, the group
    // would get the mask's rights).
    ASSERT_EQ(std::system(("setfacl -b -m u::-w-,g::r--,u:1000:rw-,o::--- " + quoted).c_str()), 0);
    // The mask becomes rw-, the union of the group's r-- and user 1000's rw-, so the mode reads
    // 0260 although the group may only read. Copying that mode without the list would let the
    // group write.
    const std::string write_only = command_output("getfacl -cpn " + quoted + " 2>/dev/null");
    // The order matters: the refused round comes first and has to leave "user's" in place, then
    // the attribute is removed for good and the same call succeeds.
    for (const bool with_attribute : {true, false}) {
        SCOPED_TRACE(with_attribute ? "with a user. attribute" : "with the ACL alone");
        if (!with_attribute) {
            ASSERT_EQ(std::system(("setfattr -x user.note " + quoted).c_str()), 0);
        }
        const int replaced = in_child([&] {
            if (::setgid(1234) != 0 || ::setuid(1234) != 0) return 90;
            Replacement::Step step = Replacement::Step::kNone;
            const int error = replace_file(x.string(), "test", "again", &step);
            if (error == 0) return 0;
            // 1 stands for the expected refusal, with both the error and the step it was met in;
            // 91 for any other failure.
            return error == refusal::kAttributesUnreadable && step == Replacement::Step::kAccess ? 1 : 91;
        });
        EXPECT_TRUE(WIFEXITED(replaced) && WEXITSTATUS(replaced) == (with_attribute ? 1 : 0)) << replaced;
        EXPECT_EQ(read_text(x), with_attribute ? "user's" : "again");
        EXPECT_EQ(command_output("getfacl -cpn " + quoted + " 2>/dev/null"), write_only);
        EXPECT_EQ(names_in(dir_), (std::set<std::string>{"x", "shared"}));
    }
    EXPECT_NE(write_only.find("group::r--"), std::string::npos) << write_only;
}

}  // namespace
}  // namespace platform
