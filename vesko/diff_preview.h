// Showing what a run would write, as a unified diff against the file.
#pragma once

#include <iosfwd>
#include <string>

namespace vesko {

struct Files;

// Shows the difference between the input of files and what the run wrote
// into its working file, on output_fd, headed "--- name" and "+++ name"
// (the name shown as messages show it), through the system's diff, which
// reads both through the descriptors it inherits. False, with a message on
// screen, when it cannot be shown.
bool show_diff(Files& files, std::ostream& screen, const std::string& name, int output_fd);

}  // namespace vesko
