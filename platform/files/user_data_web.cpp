// A web page keeps only the folder it starts the program in, the browser's
// storage: the program's data goes there, beside its other files.
#include "platform/files/user_data.h"

namespace platform {

std::string user_data_dir(std::string_view) { return "."; }

int make_data_dir(const std::string&) { return 0; }

}  // namespace platform
