#include "vesko/fatal.h"

#include <cerrno>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/files.h"

namespace vesko {
namespace {

std::string quoted(const std::string& name) { return '"' + platform::shown_name(name) + '"'; }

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

bool FATAL_ERROR(FatalReporter& fatal, FatalCode code, std::string_view detail) {
    // 1. The working file goes; at code 6 the lines written before the stop
    // are kept in the current directory first (not by a preview, whose
    // working file has no name).
    std::string note;
    if (code == FatalCode::kTooManyLines && fatal.TEMP_FILE.is_open() && !fatal.TEMP_FILE.working().empty()) {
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
