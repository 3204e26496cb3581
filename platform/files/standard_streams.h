// Standard input, output and error as every program of ours starts and ends
// them.
#pragma once

namespace platform {

// Called first in main, before anything is opened. A descriptor 0, 1 or 2
// that the caller left closed is opened on /dev/null, 0 write-only and 1 and
// 2 read-only, so that the next file opened cannot take its place and reading
// or writing it fails as it would have. From here on, the end of the process
// (exit or a return from main) flushes and closes standard output: when a
// write to it failed, a line "PROGRAM: cannot write standard output: REASON"
// goes to standard error and the exit status becomes 1.
void open_standard_streams(const char* program);

// For a program that has told the user itself that its standard output could
// not be written: the end of the process then adds no line of its own (the
// exit status still becomes 1).
void standard_output_failure_reported();

}  // namespace platform
