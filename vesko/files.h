// The two files of a run, the credit lines and the fatal errors.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vesko {

struct Vesko;

// The temporary file of a run, in the current directory.
inline constexpr const char* kTempName = "t.bak";

struct Files {
    std::string INPUT_FILE;        // the whole input, read when the files are opened
    size_t READ_POS = 0;           // where the next line starts in INPUT_FILE
    size_t DATA_END = 0;           // the end of the text, before a final Ctrl-Z
    mode_t INPUT_MODE = 0644;      // given to the result
    std::FILE* TEMP_FILE = nullptr;
    int LINE_NO = 0;               // lines read so far
    std::string LINE_END = "\r\n"; // written after every line: the input's style
    // A run that only shows what it would write: no temporary file, the lines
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

// Reads the input named name whole and creates the empty TEMP_FILE (none
// IN_MEMORY). A file that cannot be read or created is reported; returns
// false then.
bool OPEN_FILES(Vesko& v, const std::string& name);

// True when the input has no more lines.
bool INPUT_AT_END(const Files& files);

// The next line of the input without its line end. A line ends at LF or CR LF
// (a lone CR is a character of the line); a Ctrl-Z as the very last byte of
// the file is the DOS end-of-file mark and is no line. The first line end
// found sets LINE_END.
std::string_view READ_LINE(Files& files);

// Writes one line and LINE_END to TEMP_FILE (or MEMORY_OUTPUT); failures show
// when it is closed.
void WRITE_LINE(Files& files, std::string_view line);

// Completes TEMP_FILE on disk and puts it in the place of the file called
// name. The input stays as it was until its replacement is complete; every
// failure is reported and returns false.
bool FINISH_FILES(Vesko& v, const std::string& name);

// Puts the file from in the place of target from another file system: a copy
// next to target under a temporary name, flushed to disk and renamed over it.
// Returns false with errno set; target is unchanged then.
bool COPY_INTO_PLACE(const std::string& from, const std::string& target, mode_t mode);

// Ends the run at a fatal error: codes below 6 discard TEMP_FILE, then the
// error line is shown. Returns false, for the caller to unwind with.
bool FATAL_ERROR(Vesko& v, int code, std::string_view detail);

// The system's reason for an error, in the language of the messages.
std::string reason(int error);

}  // namespace vesko
