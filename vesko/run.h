// The main sequence of the preprocessor: one whole run on one file.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Replacement;
}

namespace vesko {

// What a run does besides the plain rewrite.
struct RunOptions {
    bool pov37 = false;   // POV-Ray 3.5 to 3.7 syntax
    bool diff = false;    // show what would change, as a diff, and change nothing
    int diff_output = 1;  // the file descriptor the diff goes to
    // Change nothing: the run's status is kWouldChange when the file would change.
    bool check = false;
    int result_output = 1;  // the file descriptor the result of "-" goes to
    // --pov37: read the files that #include names for their declarations,
    // looked for after the including file's directory in library, in order.
    bool includes = false;
    std::vector<std::string> library{};
    // Where a screen that cannot be written is reported; none: not reported.
    std::ostream* complaints = nullptr;
    // For tests: called just before the result's checks and rename, as
    // platform::Replacement::finish says.
    std::function<void(const platform::Replacement&)> before_rename = nullptr;
};

// The status of a --check run whose file would change.
inline constexpr int kWouldChange = 3;

// The name that stands for standard input: the result goes to standard
// output (result_output), and no ".inc" is asked for.
inline constexpr std::string_view kStandardInput = "-";

// The whole run on the DOS-style argument: credits, argument test, files,
// pass, replacement. Returns the exit status: 0, or 1 after an error. A run
// whose screen lines could not all be written replaces nothing.
int MAIN_SEQUENCE(const std::string& argument, std::ostream& screen, const RunOptions& options = {});

}  // namespace vesko
