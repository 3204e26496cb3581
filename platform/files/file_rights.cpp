#include "platform/files/file_rights.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <sys/xattr.h>

namespace platform {
namespace {

// What the ACL and attribute copies report: the errors they met, each with
// the attribute it was about (empty for the ACL).
struct CopyContext {
    error_context base;
    std::string current;  // the attribute being copied
    std::vector<std::pair<std::string, int>> errors;
};

void note_copy_error(error_context* ctx, const char*, ...) {
    auto* copy = reinterpret_cast<CopyContext*>(ctx);
    copy->errors.emplace_back(copy->current, errno);
}

int check_attribute(const char* name, error_context* ctx) {
    reinterpret_cast<CopyContext*>(ctx)->current = name;
    // The access control list is copied apart; the rest as the system's
    // table of attributes says.
    return attr_copy_check_permissions(name, ctx);
}

// Whether an error of the copies may be passed over: a file system without
// ACLs or attributes, or a privileged attribute the user may not set.
bool ignorable(const std::string& attribute, int error) {
    if (error == ENOTSUP) return true;
    return error == EPERM && (attribute.starts_with("trusted.") || attribute.starts_with("security."));
}

}  // namespace

int copy_access_rights(const char* from_name, int from_fd, const char* to_name, int to_fd) {
    CopyContext copy{{note_copy_error, nullptr, nullptr}, "", {}};
    const bool acl_copied = ::perm_copy_fd(from_name, from_fd, to_name, to_fd, &copy.base) == 0;
    for (const auto& [attribute, error] : copy.errors) {
        if (!ignorable(attribute, error)) return error;
    }
    if (!acl_copied && copy.errors.empty()) return EIO;
    copy.errors.clear();
    const bool attributes_copied =
        ::attr_copy_fd(from_name, from_fd, to_name, to_fd, check_attribute, &copy.base) == 0;
    for (const auto& [attribute, error] : copy.errors) {
        if (!ignorable(attribute, error)) return error;
    }
    if (!attributes_copied && copy.errors.empty()) return EIO;
    return 0;
}

int copy_access_list(const char* from_path, const char* to_path) {
    CopyContext copy{{note_copy_error, nullptr, nullptr}, "", {}};
    const bool acl_copied = ::perm_copy_file(from_path, to_path, &copy.base) == 0;
    for (const auto& [attribute, error] : copy.errors) {
        if (!ignorable(attribute, error)) return error;
    }
    if (!acl_copied && copy.errors.empty()) return EIO;
    return 0;
}

bool has_attributes_needing_read(const char* path) {
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::listxattr(path, nullptr, 0);
        if (size <= 0) return false;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t listed = ::listxattr(path, names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            break;
        }
        // Another attribute came meanwhile: the list is taken again.
        if (errno != ERANGE) return false;
    }
    CopyContext copy{{note_copy_error, nullptr, nullptr}, "", {}};
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        // The other namespaces are read without the file's read permission
        // (security., system.) or by root only (trusted.).
        if (name.starts_with("user.") && check_attribute(name.c_str(), &copy.base) != 0) return true;
    }
    return false;
}

}  // namespace platform
