#include "vesko/files.h"

#include <cerrno>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "vesko/screen.h"
#include "vesko/vesko.h"

namespace vesko {
namespace {

// Our own failures (files that cannot be read, written or replaced) end the
// run like a fatal error, with a line that says what is left where.
bool FILE_ERROR(Vesko& v, const std::string& text) {
    write_screen_line(*v.screen, "Erreur: " + text);
    v.FATAL_CODE = -1;
    return false;
}

std::string quoted(const std::string& name) {
    std::string text = platform::shown_name(name);
    text.insert(text.begin(), '"');
    text += '"';
    return text;
}

// Keeps the lines written so far in a new file of the current directory:
// "t.bak", or a fresh "t-XXXXXX.bak" when a "t.bak" is there already.
// Returns the name used, or an empty name with errno set.
std::string keep_written_lines(platform::Replacement& temp) {
    std::string name = kTempName;
    int fd = platform::create_new_file(name);
    if (fd < 0 && errno == EEXIST) {
        name = "t-XXXXXX.bak";
        fd = platform::create_unique_file(name, 4);
        if (fd >= 0) fchmod(fd, platform::new_file_mode());
    }
    if (fd < 0) return "";
    int error = temp.copy_written_to(fd);
    if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        unlink(name.c_str());
        errno = error;
        return "";
    }
    return name;
}

}  // namespace

Vesko::~Vesko() { files.TEMP_FILE.abandon(); }

void SHOW_CREDITS(Vesko& v) {
    write_screen_line(*v.screen, "crédit:VESKO pour POV2.2, ORLAN.");
    write_screen_line(*v.screen, "crédit:(fonctions d'évaluations:BRUNAT)");
}

bool OPEN_FILES(Vesko& v, const std::string& name) {
    Files& f = v.files;
    if (const int error = platform::read_whole_file(name, f.INPUT_FILE); error != 0) {
        return FILE_ERROR(v, "Lecture impossible du fichier " + quoted(name) + ": " + platform::file_reason(error) + ".");
    }

    // A Ctrl-Z as the last byte is the DOS end-of-file mark, not text.
    f.DATA_END = f.INPUT_FILE.size();
    if (f.DATA_END > 0 && f.INPUT_FILE[f.DATA_END - 1] == '\x1A') --f.DATA_END;
    // A last line without an end gets the file's first line end; CR LF when it has none.
    const size_t lf = f.INPUT_FILE.find('\n');
    f.LINE_END = lf != std::string::npos && lf < f.DATA_END && (lf == 0 || f.INPUT_FILE[lf - 1] != '\r') ? "\n" : "\r\n";
    f.current_end = f.LINE_END;
    if (f.IN_MEMORY) return true;

    if (const int error = f.TEMP_FILE.begin(name, "vesko"); error != 0) {
        return FILE_ERROR(v, "Création impossible du fichier de travail à côté de " + quoted(name) + ": " +
                                 platform::file_reason(error) + ". " + quoted(name) + " est inchangé.");
    }
    return true;
}

bool INPUT_AT_END(const Files& files) { return files.READ_POS >= files.DATA_END; }

std::string_view READ_LINE(Files& files) {
    const std::string_view data = std::string_view(files.INPUT_FILE).substr(0, files.DATA_END);
    const size_t start = files.READ_POS;
    size_t lf = data.find('\n', start);
    if (lf == std::string_view::npos) {
        files.READ_POS = data.size();
        files.current_end = files.LINE_END;
        return data.substr(start);
    }
    files.READ_POS = lf + 1;
    const bool crlf = lf > start && data[lf - 1] == '\r';
    files.current_end = crlf ? "\r\n" : "\n";
    if (crlf) --lf;
    return data.substr(start, lf - start);
}

void WRITE_LINE(Files& files, std::string_view line) {
    if (files.IN_MEMORY) {
        files.MEMORY_OUTPUT.append(line).append(files.current_end);
        return;
    }
    files.TEMP_FILE.write(line);
    files.TEMP_FILE.write(files.current_end);
}

bool FINISH_FILES(Vesko& v, const std::string& name) {
    platform::Replacement& temp = v.files.TEMP_FILE;
    const std::string working = temp.working();
    const int error = temp.finish();
    if (error == 0) return true;
    if (temp.failed_step() == platform::Replacement::Step::kReplace) {
        return FILE_ERROR(v, "Remplacement impossible de " + quoted(name) + ": " + platform::file_reason(error) +
                                 ". Le fichier est inchangé.");
    }
    return FILE_ERROR(v, "Écriture impossible du fichier de travail " + quoted(working) + ": " +
                             platform::file_reason(error) + ". " + quoted(name) + " est inchangé.");
}

bool FATAL_ERROR(Vesko& v, int code, std::string_view detail) {
    // 1. The working file goes; at code 6 the lines written before the stop
    // are kept in the current directory first.
    std::string note;
    if (code == 6 && v.files.TEMP_FILE.is_open()) {
        const std::string kept = keep_written_lines(v.files.TEMP_FILE);
        if (kept.empty()) {
            note = "Les lignes écrites avant l'arrêt n'ont pas pu être gardées: " + platform::file_reason(errno) + ".";
        } else if (kept != kTempName) {
            note = "Les lignes écrites avant l'arrêt sont dans " + quoted(kept) + "; " + quoted(kTempName) +
                   " existait déjà et reste inchangé.";
        }
    }
    v.files.TEMP_FILE.abandon();
    // 2. The error line.
    std::string line = "Erreur: " + std::string(ERROR_MESSAGES[code]);
    if (!detail.empty()) line += " \"" + screen_text(detail, v.FILE_TEXT) + "\"";
    line += ", ligne: " + std::to_string(v.files.LINE_NO);
    write_screen_line(*v.screen, line);
    if (!note.empty()) write_screen_line(*v.screen, note);
    // 3. The run ends: the callers unwind to the main sequence.
    v.FATAL_CODE = code;
    return false;
}

}  // namespace vesko
