// File names (and other text taken from outside) as messages show them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A file name as a message shows it: valid UTF-8 stays as it is, control
// characters and bytes that are not UTF-8 become \xNN, so that a name can
// neither send commands to the terminal nor split a one-line message.
std::string shown_name(std::string_view name);

}  // namespace platform
