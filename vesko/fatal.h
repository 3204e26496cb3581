// The fatal errors of a run: their codes, their messages and the reporter
// that shows them and discards the working file.
#pragma once

#include <array>
#include <iosfwd>
#include <string_view>

#include "platform/files/replacement.h"
#include "vesko/screen.h"

namespace vesko {

// Where the lines written before a stop at code 6 are kept, in the current
// directory; created fresh, so that a user's own file of that name stays.
inline constexpr const char* kTempName = "t.bak";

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

// Ends the run at a fatal error: TEMP_FILE is discarded; at
// kTooManyLines the lines written so far are first kept in "t.bak" (or,
// when that exists, in a new "t-XXXXXX.bak" that a second line names), then
// the error line is shown. Returns false, for the caller to unwind with.
bool FATAL_ERROR(FatalReporter& fatal, FatalCode code, std::string_view detail);

}  // namespace vesko
