// The access control list and the extended attributes of a file, copied onto
// the file that replaces it.
#pragma once

namespace platform {

// Copies the ACL of the file open as from_fd onto to_fd (which also sets the
// permission bits from it), then its extended attributes, as the system's
// table of attributes says. The names are only for the libraries' reports.
// A file system without ACLs or attributes, and a trusted. or security.
// attribute the user may not set, are passed over; any other failure is
// returned as an errno value, 0 when all is copied.
int copy_access_rights(const char* from_name, int from_fd, const char* to_name, int to_fd);

// Copies only the ACL (and the permission bits with it) from the file named
// from_path onto the one named to_path, for an old file that may not be
// read: its ACL is still to be had by name. Errors as above.
int copy_access_list(const char* from_path, const char* to_path);

// Whether the file named path holds extended attributes that a copy would
// carry over but that need read permission to be read (the user. ones), for
// an old file that may not be read: without them the copy would lose them.
// Listing the names needs no read permission. A file system without
// attributes has none.
bool has_attributes_needing_read(const char* path);

}  // namespace platform
