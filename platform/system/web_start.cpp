// A program on a web page starts with a file-creation mask of 0777, which
// makes every new file unreadable (a saved game could not be loaded); it is
// given the mask a login shell gives, 022, before anything runs.
#include <sys/stat.h>

namespace {

[[maybe_unused]] const bool kMaskSet = [] {
    ::umask(022);
    return true;
}();

}  // namespace
