// The two files of a run, the credit lines and the fatal errors.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace vesko {

struct Vesko;

// Where the lines written before a stop at code 6 are kept, in the current
// directory; created fresh, so that a user's own file of that name stays.
inline constexpr const char* kTempName = "t.bak";

struct Files {
    std::string INPUT_FILE;        // the whole input, read when the files are opened
    size_t READ_POS = 0;           // where the next line starts in INPUT_FILE
    size_t DATA_END = 0;           // the end of the text, before a final Ctrl-Z
    // The result, written into a working file of its own beside the input
    // (".scene.inc.vesko-XXXXXX") that takes the input's place when complete.
    platform::Replacement TEMP_FILE;
    int LINE_NO = 0;               // lines read so far
    std::string LINE_END = "\r\n"; // the file's first line end; CR LF when it has none
    std::string current_end = "\r\n"; // the end of the line read last, written after it
    // A run that only shows what it would write: no working file, the lines
    // go to MEMORY_OUTPUT.
    bool IN_MEMORY = false;
    std::string MEMORY_OUTPUT;
};

// Messages of FATAL_ERROR, indexed by code 1 to 8 (row 0 is unused).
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

// The two start-up lines on the screen.
void SHOW_CREDITS(Vesko& v);

// Reads the input named name whole (a regular file, or a link to one) and
// creates the empty TEMP_FILE beside it (none IN_MEMORY). A file that cannot
// be read or created is reported; returns false then.
bool OPEN_FILES(Vesko& v, const std::string& name);

// True when the input has no more lines.
bool INPUT_AT_END(const Files& files);

// The next line of the input without its line end. A line ends at LF or CR LF
// (a lone CR is a character of the line); a Ctrl-Z as the very last byte of
// the file is the DOS end-of-file mark and is no line. The first line end
// found sets LINE_END; every line keeps its own end in current_end, and a
// last line without one gets LINE_END.
std::string_view READ_LINE(Files& files);

// Writes one line and current_end to TEMP_FILE (or MEMORY_OUTPUT); failures
// show when it is finished.
void WRITE_LINE(Files& files, std::string_view line);

// Completes TEMP_FILE on disk and puts it in the place of the file called
// name. The input stays as it was until its replacement is complete; every
// failure is reported and returns false.
bool FINISH_FILES(Vesko& v, const std::string& name);

// Ends the run at a fatal error: TEMP_FILE is discarded; at code 6 the lines
// written so far are first kept in "t.bak" (or, when that exists, in a new
// "t-XXXXXX.bak" that a second line names), then the error line is shown.
// Returns false, for the caller to unwind with.
bool FATAL_ERROR(Vesko& v, int code, std::string_view detail);

}  // namespace vesko
