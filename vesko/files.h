// The two files of a run, the credit lines and the fatal errors.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "vesko/screen.h"

namespace vesko {

// Where the lines written before a stop at code 6 are kept, in the current
// directory; created fresh, so that a user's own file of that name stays.
inline constexpr const char* kTempName = "t.bak";

struct Files {
    std::string INPUT_FILE;        // the whole input, read when the files are opened
    size_t read_pos = 0;           // where the next line starts in INPUT_FILE
    size_t data_end = 0;           // the end of the text, before a final Ctrl-Z
    // The result, written into a working file of its own beside the input
    // (".scene.inc.vesko-XXXXXX") that takes the input's place when complete.
    platform::Replacement TEMP_FILE;
    int LINE_NO = 0;               // lines read so far
    std::string line_end = "\r\n"; // the file's first line end; CR LF when it has none
    std::string current_end = "\r\n"; // the end of the line read last, written after it
    // A run that only shows what it would write: no working file, the lines
    // go to memory_output.
    bool in_memory = false;
    std::string memory_output;
};

// The two credit lines at the top of a rewritten file. The plain mode writes
// them in code page 437, the --pov37 mode as they stand here.
inline constexpr std::string_view kFileCredit1 = " //crédit:VESKO pour POV2.2, ORLAN.";
inline constexpr std::string_view kFileCredit2 = " //crédit:(fonctions d'évaluation:BRUNAT)";

// The codes of FATAL_ERROR; each is the row of its message in ERROR_MESSAGES.
enum class FatalCode {
    kDoubleDeclaration = 1,
    kNoBrackets = 2,
    kUndeclared = 3,
    kNotANumber = 4,
    kEmptyText = 5,
    kTooManyLines = 6,
    kUsage = 7,
    kWrongExtension = 8,
};

// Messages of FATAL_ERROR, indexed by FatalCode (row 0 is unused).
inline constexpr std::array<std::string_view, 9> ERROR_MESSAGES = {
    "",
    "Double déclaration de variable.",
    " l`expression doit se trouver entre accolades: [ et ] .",
    "Variable non déclarée.",
    "Valeur numérique uniquement!!!",
    "Chaine VIDE!",
    "Trop d`identificateurs de variable (>500).",
    "Fichier de données non fourni: \"VESKO fichier.inc\".",
    "Extension de fichier incorrecte: attendu",
};

// What FATAL_ERROR needs of the run: the screen it writes to, the line
// counter it reports and the working file it discards.
struct FatalReporter {
    std::ostream& screen;
    const int& LINE_NO;
    platform::Replacement& TEMP_FILE;
    FileText file_text = FileText::cp437;  // how a detail taken from the file is shown
};

// Shows a failure of our own (a file that cannot be read, written or
// replaced) as an "Erreur: " line, as the fatal errors are shown.
void show_failure(std::ostream& screen, std::string_view text);

// The two start-up lines on the screen.
void SHOW_CREDITS(std::ostream& screen);

// Reads the input named name whole (a regular file, or a link to one) and
// creates the empty TEMP_FILE beside it (none in_memory). A file that cannot
// be read or created is reported on screen; returns false then.
bool OPEN_FILES(Files& files, std::ostream& screen, const std::string& name);

// True when the input has no more lines.
bool input_at_end(const Files& files);

// The next line of the input without its line end. A line ends at LF or CR LF
// (a lone CR is a character of the line); a Ctrl-Z as the very last byte of
// the file is the DOS end-of-file mark and is no line. The first line end
// found sets line_end; every line keeps its own end in current_end, and a
// last line without one gets line_end.
std::string_view read_line(Files& files);

// Writes one line and current_end to TEMP_FILE (or memory_output); failures
// show when it is finished.
void write_line(Files& files, std::string_view line);

// Completes TEMP_FILE on disk and puts it in the place of the file called
// name. The input stays as it was until its replacement is complete; every
// failure is reported on screen and returns false.
bool FINISH_FILES(Files& files, std::ostream& screen, const std::string& name);

// Ends the run at a fatal error: TEMP_FILE is discarded; at
// kTooManyLines the lines written so far are first kept in "t.bak" (or,
// when that exists, in a new "t-XXXXXX.bak" that a second line names), then
// the error line is shown. Returns false, for the caller to unwind with.
bool FATAL_ERROR(FatalReporter& fatal, FatalCode code, std::string_view detail);

}  // namespace vesko
