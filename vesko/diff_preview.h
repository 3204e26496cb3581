// Showing what a run would write, as a unified diff against the file.
#pragma once

#include <iosfwd>
#include <string>

namespace vesko {

// Shows the difference between the file called name and output, the text a
// run would write, on output_fd, headed "--- name" and "+++ name", through
// the system's diff. False, with a message on screen, when it cannot be shown.
bool show_diff(const std::string& output, std::ostream& screen, const std::string& name, int output_fd);

}  // namespace vesko
