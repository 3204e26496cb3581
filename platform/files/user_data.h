// Where a program keeps what it records for the user from one run to the
// next (coinboard's results).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder for program's data: $XDG_DATA_HOME/program, or
// $HOME/.local/share/program when XDG_DATA_HOME is unset, empty or not an
// absolute path; empty when neither gives one. On a web page, the current
// folder, which the page keeps in the browser's storage.
std::string user_data_dir(std::string_view program);

// Creates the folder path and every missing folder above it, each new one
// readable by the user alone (0700). A name on the way that exists and is
// not a folder (or a link to one) is an error. Returns 0 or the error.
int make_data_dir(const std::string& path);

}  // namespace platform
