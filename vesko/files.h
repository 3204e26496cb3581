// The two files of a run (the input, read line by line, and the working file
// that takes its place) and the credit lines.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/files/replacement.h"

namespace vesko {

// The longest line a run reads; the input is held one stretch at a time,
// never whole, so this bounds the memory a run takes for its files.
inline constexpr size_t kMaxLineBytes = size_t{64} << 20;

struct Files {
    Files() = default;
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
    ~Files();

    // The result, written into a working file of its own beside the input
    // (".scene.inc.vesko-XXXXXX") that takes the input's place when
    // complete; for a preview, an unnamed file in the temporary directory.
    platform::Replacement TEMP_FILE;
    std::string name;              // the input as the user named it, for messages
    int input = -1;                // the input's descriptor
    bool preview = false;          // --diff, --check and "-": the input is only read
    // "-": standard input, copied whole into an unnamed file first, so that
    // it can be read again for a comparison; input is its descriptor.
    bool standard_input = false;
    platform::Replacement input_copy;
    std::string buffer;            // the part of the input read and not yet taken
    size_t pos = 0;                // where the next line starts in buffer
    bool at_eof = false;           // nothing more to read after buffer
    int read_error = 0;            // errno of a failed read
    bool line_too_long = false;    // a line beyond kMaxLineBytes stopped the reading
    int LINE_NO = 0;               // lines read so far
    std::string line_end = "\r\n"; // the file's first line end; CR LF when it has none
    bool line_end_known = false;
    std::string current_end = "\r\n"; // the end of the line read last, written after it
};

// The two credit lines at the top of a rewritten file. The plain mode writes
// them in code page 437, the --pov37 mode as they stand here.
inline constexpr std::string_view kFileCredit1 = " //crédit:VESKO pour POV2.2, ORLAN.";
inline constexpr std::string_view kFileCredit2 = " //crédit:(fonctions d'évaluation:BRUNAT)";

// The two start-up lines on the screen.
void SHOW_CREDITS(std::ostream& screen);

// Opens the input named name (a regular file, or a link to one; for
// standard_input, standard input) and creates the empty TEMP_FILE beside it,
// or, for a preview, in the temporary directory; the messages of every step
// quote name. A file that cannot be opened or created is reported on screen;
// returns false then.
bool OPEN_FILES(Files& files, std::ostream& screen, const std::string& name);

// True when the input has no more lines (or could not be read further).
bool input_at_end(Files& files);

// The next line of the input without its line end. A line ends at LF or CR LF
// (a lone CR is a character of the line); a Ctrl-Z as the very last byte of
// the file is the DOS end-of-file mark and is no line. The first line end
// found sets line_end; every line keeps its own end in current_end, and a
// last line without one gets line_end. The text stays valid until the next
// read.
std::string_view read_line(Files& files);

// Writes one line and current_end to TEMP_FILE; failures show when it is
// finished.
void write_line(Files& files, std::string_view line);

// Whether the whole input was read; otherwise the reason is shown.
bool INPUT_COMPLETE(Files& files, std::ostream& screen);

// Completes TEMP_FILE on disk and puts it in the place of the input. The input stays as it was until its replacement is complete; every
// failure is reported on screen and returns false.
bool FINISH_FILES(Files& files, std::ostream& screen,
                  const platform::Replacement::BeforeRename& before_rename = nullptr);

// A name in quotes, as messages show it.
std::string quoted(const std::string& name);

}  // namespace vesko
