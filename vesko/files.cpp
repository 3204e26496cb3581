#include "vesko/files.h"

#include <cerrno>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "vesko/screen.h"

namespace vesko {
namespace {

// A file that cannot be read, written or replaced ends the run like a fatal
// error, with a line that says what is left where.
bool file_error(std::ostream& screen, const std::string& text) {
    show_failure(screen, text);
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

void show_failure(std::ostream& screen, std::string_view text) {
    write_screen_line(screen, "Erreur: " + std::string(text));
}

void SHOW_CREDITS(std::ostream& screen) {
    write_screen_line(screen, "crédit:VESKO pour POV2.2, ORLAN.");
    write_screen_line(screen, "crédit:(fonctions d'évaluations:BRUNAT)");
}

bool OPEN_FILES(Files& f, std::ostream& screen, const std::string& name) {
    if (const int error = platform::read_whole_file(name, f.INPUT_FILE); error != 0) {
        return file_error(screen,
                          "Lecture impossible du fichier " + quoted(name) + ": " + platform::file_reason(error) + ".");
    }

    // A Ctrl-Z as the last byte is the DOS end-of-file mark, not text.
    f.data_end = f.INPUT_FILE.size();
    if (f.data_end > 0 && f.INPUT_FILE[f.data_end - 1] == '\x1A') --f.data_end;
    // A last line without an end gets the file's first line end; CR LF when it has none.
    const size_t lf = f.INPUT_FILE.find('\n');
    f.line_end = lf != std::string::npos && lf < f.data_end && (lf == 0 || f.INPUT_FILE[lf - 1] != '\r') ? "\n" : "\r\n";
    f.current_end = f.line_end;
    if (f.in_memory) return true;

    if (const int error = f.TEMP_FILE.begin(name, "vesko"); error != 0) {
        return file_error(screen, "Création impossible du fichier de travail à côté de " + quoted(name) + ": " +
                                       platform::file_reason(error) + ". " + quoted(name) + " est inchangé.");
    }
    return true;
}

bool input_at_end(const Files& files) { return files.read_pos >= files.data_end; }

std::string_view read_line(Files& files) {
    const std::string_view data = std::string_view(files.INPUT_FILE).substr(0, files.data_end);
    const size_t start = files.read_pos;
    size_t lf = data.find('\n', start);
    if (lf == std::string_view::npos) {
        files.read_pos = data.size();
        files.current_end = files.line_end;
        return data.substr(start);
    }
    files.read_pos = lf + 1;
    const bool crlf = lf > start && data[lf - 1] == '\r';
    files.current_end = crlf ? "\r\n" : "\n";
    if (crlf) --lf;
    return data.substr(start, lf - start);
}

void write_line(Files& files, std::string_view line) {
    if (files.in_memory) {
        files.memory_output.append(line).append(files.current_end);
        return;
    }
    files.TEMP_FILE.write(line);
    files.TEMP_FILE.write(files.current_end);
}

bool FINISH_FILES(Files& files, std::ostream& screen, const std::string& name) {
    platform::Replacement& temp = files.TEMP_FILE;
    const std::string working = temp.working();
    const int error = temp.finish();
    if (error == 0) return true;
    if (temp.failed_step() == platform::Replacement::Step::kReplace) {
        return file_error(screen, "Remplacement impossible de " + quoted(name) + ": " + platform::file_reason(error) +
                                      ". Le fichier est inchangé.");
    }
    return file_error(screen, "Écriture impossible du fichier de travail " + quoted(working) + ": " +
                                  platform::file_reason(error) + ". " + quoted(name) + " est inchangé.");
}

bool FATAL_ERROR(FatalReporter& fatal, FatalCode code, std::string_view detail) {
    // 1. The working file goes; at code 6 the lines written before the stop
    // are kept in the current directory first.
    std::string note;
    if (code == FatalCode::kTooManyLines && fatal.TEMP_FILE.is_open()) {
        const std::string kept = keep_written_lines(fatal.TEMP_FILE);
        if (kept.empty()) {
            note = "Les lignes écrites avant l'arrêt n'ont pas pu être gardées: " + platform::file_reason(errno) + ".";
        } else if (kept != kTempName) {
            note = "Les lignes écrites avant l'arrêt sont dans " + quoted(kept) + "; " + quoted(kTempName) +
                   " existait déjà et reste inchangé.";
        }
    }
    fatal.TEMP_FILE.abandon();
    // 2. The error line.
    std::string line(ERROR_MESSAGES[static_cast<size_t>(code)]);
    if (!detail.empty()) line += " \"" + screen_text(detail, fatal.file_text) + "\"";
    line += ", ligne: " + std::to_string(fatal.LINE_NO);
    show_failure(fatal.screen, line);
    if (!note.empty()) write_screen_line(fatal.screen, note);
    // 3. The run ends: the callers unwind to the main sequence.
    return false;
}

}  // namespace vesko
