// The main sequence of the preprocessor: one whole run on one file.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace platform {
class Replacement;
}

namespace vesko {

// What a run does besides the plain rewrite.
struct RunOptions {
    bool pov37 = false;   // POV-Ray 3.5 to 3.7 syntax
    bool diff = false;    // show what would change, as a diff, and change nothing
    int diff_output = 1;  // the file descriptor the diff goes to
    // Where a screen that cannot be written is reported; none: not reported.
    std::ostream* complaints = nullptr;
    // For tests: called just before the result's checks and rename, as
    // platform::Replacement::finish says.
    std::function<void(const platform::Replacement&)> before_rename = nullptr;
};

// The whole run on the DOS-style argument: credits, argument test, files,
// pass, replacement. Returns the exit status: 0, or 1 after an error. A run
// whose screen lines could not all be written replaces nothing.
int MAIN_SEQUENCE(const std::string& argument, std::ostream& screen, const RunOptions& options = {});

}  // namespace vesko
