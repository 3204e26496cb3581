/*
 * Checks how the data folder is chosen and how it is created. The first test runs user_data_dir
 * over a table of environments, with ScopedVariable putting XDG_DATA_HOME and HOME back after each
 * row. The second works on the real disk, inside a fresh temporary folder that it removes at the
 * end.
 */
#include "platform/files/user_data.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Sets or unsets an environment variable for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the change, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        // An empty old_ means the variable was unset before, which is not the same as set to an
        // empty string.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserData, TheFolderComesFromXdgDataHomeOrHome) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string folder;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/prog"},
        {std::nullopt, "/home/u", "/home/u/.local/share/prog"},
        {"", "/home/u", "/home/u/.local/share/prog"},
        {"relative/data", "/home/u", "/home/u/.local/share/prog"},  // not absolute: ignored
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, "relative", ""},
    };
    for (const Case& c : cases) {
        ScopedVariable xdg("XDG_DATA_HOME", c.xdg);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(user_data_dir("prog"), c.folder) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

TEST(UserData, MakesTheMissingFoldersForTheUserAlone) {
    // mkdtemp writes the final name over the six X's, so this must be a writable array.
    char pattern[] = "/tmp/user_data_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    ASSERT_EQ(make_data_dir(root + "/a/b/c"), 0);
    struct stat st {};
    for (const char* sub : {"/a", "/a/b", "/a/b/c"}) {
        ASSERT_EQ(::stat((root + sub).c_str(), &st), 0) << sub;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << sub;
    }
    EXPECT_EQ(make_data_dir(root + "/a/b/c"), 0);  // already there
    // A link to a folder will do; a file on the way will not.
    ASSERT_EQ(::symlink((root + "/a").c_str(), (root + "/link").c_str()), 0);
    // Here b already exists behind the link and only d is new, so d must also appear under /a/b.
    EXPECT_EQ(make_data_dir(root + "/link/b/d"), 0);
    EXPECT_EQ(::stat((root + "/a/b/d").c_str(), &st), 0);
    ASSERT_EQ(::close(::creat((root + "/file").c_str(), 0600)), 0);
    EXPECT_EQ(make_data_dir(root + "/file/x"), ENOTDIR);
    EXPECT_EQ(make_data_dir(root + "/file"), ENOTDIR);
    std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
}  // namespace platform
