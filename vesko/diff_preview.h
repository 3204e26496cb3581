// Showing what a run would write, as a unified diff against the file.
#pragma once

#include <string>

namespace vesko {

struct Vesko;

// Shows the difference between the file called name and the run's
// MEMORY_OUTPUT on output_fd, headed "--- name" and "+++ name", through the
// system's diff. False, with a message, when it cannot be shown.
bool show_diff(Vesko& v, const std::string& name, int output_fd);

}  // namespace vesko
