// The errors of the file module and of starting a program: errno values and
// refusals of our own, each with its French reason and its run-time error
// number, in one table.
#pragma once

#include <string>

namespace platform {

// Refusals of ours, beyond the range of errno values.
namespace refusal {
inline constexpr int kFifo = 100001;          // a named pipe would block the program
inline constexpr int kSocket = 100002;
inline constexpr int kBlockDevice = 100003;
inline constexpr int kCharDevice = 100004;    // as an input, which must be a file
inline constexpr int kOther = 100005;         // any other kind of file
inline constexpr int kForeignLink = 100006;   // a symbolic link of another user
inline constexpr int kNameMoved = 100007;     // the name no longer holds the file found
inline constexpr int kChangedDuringRun = 100008;  // the input changed while it was read
inline constexpr int kWorkingFileMoved = 100009;  // the working file's name holds another file
inline constexpr int kAttributesUnreadable = 100010;  // user. attributes of a file that may not be read
inline constexpr int kNoNewFile = 100011;     // the directory takes no new file (/proc): no working file
}  // namespace refusal

// The French reason of an error of this module: one table, every errno the
// module can pass on and the refusals; any other number gets a French line
// with its number.
std::string file_reason(int error);

// The run-time error number of an error of this module (2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 101 otherwise).
int file_error_number(int error);

}  // namespace platform
