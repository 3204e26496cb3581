// The run-time error report and the restoring of the machine on every way out.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A module that changes the terminal or opens a window registers how to put
// it back; the hooks run newest first, at most once each, before the process
// ends on a fatal path, so that the last message lands on a normal screen.
void add_restore_hook(void (*hook)());
void remove_restore_hook(void (*hook)());
void restore_all();

// "Runtime error 203 at <where>." as the run time writes it.
std::string runtime_error_line(int number, std::string_view where);

// Restores the machine, writes the line on standard output and ends the
// process with the error number as its exit status.
[[noreturn]] void runtime_error(int number, std::string_view where);

// The run-time error numbers that the programs report.
namespace error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReadPastEnd = 100;
inline constexpr int kWriteFailed = 101;
inline constexpr int kInvalidNumber = 106;
inline constexpr int kOutOfMemory = 203;
}  // namespace error

// The run-time error number for a failed file operation with this errno;
// one table with the reasons, in platform/files/file_errors.cpp.
int file_error_number(int errno_value);

}  // namespace platform
