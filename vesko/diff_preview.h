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

// Whether what the run wrote into its working file equals the input of
// files, through the system's cmp; false, with a message on screen, when
// that cannot be told.
bool compare_with_input(Files& files, std::ostream& screen, bool& same);

}  // namespace vesko
