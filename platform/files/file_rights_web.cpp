// A web page's files have no access control lists or extended attributes:
// there is nothing to copy.
#include "platform/files/file_rights.h"

namespace platform {

int copy_access_rights(const char*, int, const char*, int) { return 0; }
int copy_access_list(const char*, const char*) { return 0; }
bool has_attributes_needing_read(const char*) { return false; }

}  // namespace platform
