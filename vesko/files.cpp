#include "vesko/files.h"

#include <cerrno>
#include <ostream>
#include <string_view>
#include <unistd.h>

#include "platform/files/files.h"
#include "platform/files/replacement.h"
#include "vesko/fatal.h"
#include "vesko/screen.h"

namespace vesko {
namespace {

constexpr size_t kReadSize = 1 << 16;

// A file that cannot be read, written or replaced ends the run like a fatal
// error, with a line that says what is left where.
bool file_error(std::ostream& screen, const std::string& text) {
    show_failure(screen, text);
    return false;
}

// Reads the next stretch of the input behind what buffer holds, first
// dropping the lines already taken. False at the end or after an error.
bool read_more(Files& f) {
    if (f.at_eof || f.read_error != 0) return false;
    // Erasing moves the unread bytes to the front, so positions and string_views taken before this
    // call no longer hold; pos itself is reset to match.
    if (f.pos > 0) {
        f.buffer.erase(0, f.pos);
        f.pos = 0;
    }
    const size_t held = f.buffer.size();
    f.buffer.resize(held + kReadSize);
    ssize_t n = 0;
    do {
        n = ::read(f.input, f.buffer.data() + held, kReadSize);
    } while (n < 0 && errno == EINTR);
    // The buffer was enlarged by a full stretch before the read; this cuts it back to the bytes
    // that really arrived, none after an error or at the end.
    f.buffer.resize(held + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n < 0) f.read_error = errno;
    if (n == 0) f.at_eof = true;
    return n > 0;
}

// Copies standard input into copy, an unnamed file, and goes back to its
// start. The copy stops once a line runs past the bound, which stops the
// run anyway: an endless stream without line ends (/dev/zero) neither runs
// for ever nor fills the disk.
int copy_standard_input(platform::Replacement& copy) {
    int error = copy.begin_unnamed();
    std::string chunk(kReadSize, '\0');
    size_t line_bytes = 0;  // since the last line end
    while (error == 0 && line_bytes <= kMaxLineBytes + 2) {
        const ssize_t n = ::read(0, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        const std::string_view got(chunk.data(), static_cast<size_t>(n));
        const size_t lf = got.rfind('\n');
        line_bytes = lf == std::string_view::npos ? line_bytes + got.size() : got.size() - lf - 1;
        error = copy.write(got.data(), got.size());
    }
    if (error == 0) error = copy.flush();
    if (error == 0 && ::lseek(copy.fd(), 0, SEEK_SET) != 0) error = errno;
    return error;
}

}  // namespace

Files::~Files() {
    if (preview && !standard_input && input >= 0) ::close(input);
}

std::string quoted(const std::string& name) { return '"' + platform::shown_name(name) + '"'; }

void SHOW_CREDITS(std::ostream& screen) {
    write_screen_line(screen, "crédit:VESKO pour POV2.2, ORLAN.");
    write_screen_line(screen, "crédit:(fonctions d'évaluations:BRUNAT)");
}

bool OPEN_FILES(Files& f, std::ostream& screen, const std::string& name) {
    f.name = name;
    int error = 0;
    if (f.standard_input) {
        error = copy_standard_input(f.input_copy);
        if (error == 0) f.input = f.input_copy.fd();
    } else if (f.preview) {
        f.input = platform::open_input(name, error);
    } else if ((error = f.TEMP_FILE.begin_edit(name, "vesko")) == 0) {
        f.input = f.TEMP_FILE.input_fd();
    } else if (f.TEMP_FILE.failed_step() == platform::Replacement::Step::kAccess) {
        return file_error(screen, "Écriture interdite dans " + quoted(name) + ": " + platform::file_reason(error) +
                                      ". Le fichier est inchangé.");
    } else if (f.TEMP_FILE.failed_step() == platform::Replacement::Step::kCreate) {
        return file_error(screen, "Création impossible du fichier de travail à côté de " + quoted(name) + ": " +
                                      platform::file_reason(error) + ". " + quoted(name) + " est inchangé.");
    }
    if (f.input < 0) {
        return file_error(screen, "Lecture impossible du fichier " + quoted(name) + ": " + platform::file_reason(error) + ".");
    }
    if (f.preview && (error = f.TEMP_FILE.begin_unnamed()) != 0) {
        return file_error(screen, "Création impossible du fichier de travail de la comparaison dans " +
                                      quoted(f.TEMP_FILE.target()) + ": " + platform::file_reason(error) + ".");
    }
    f.buffer.reserve(2 * kReadSize);
    return true;
}

bool input_at_end(Files& f) {
    // Two bytes ahead tell a last Ctrl-Z from one within the text.
    while (f.buffer.size() - f.pos < 2 && read_more(f)) {
    }
    if (f.read_error != 0 || f.line_too_long) return true;
    const size_t left = f.buffer.size() - f.pos;
    return left == 0 || (f.at_eof && left == 1 && f.buffer[f.pos] == '\x1A');
}

std::string_view read_line(Files& f) {
    size_t lf = f.buffer.find('\n', f.pos);
    while (lf == std::string::npos) {
        // The bound is on the text: one byte more may still be the CR of
        // the line's end or a last Ctrl-Z. Which it is, the line tells below.
        const size_t scanned = f.buffer.size() - f.pos;
        if (scanned > kMaxLineBytes + 1) {
            f.line_too_long = true;
            return {};
        }
        if (!read_more(f)) break;
        lf = f.buffer.find('\n', f.pos + scanned);
    }
    if (f.read_error != 0) return {};
    const std::string_view data(f.buffer);
    const size_t start = f.pos;
    size_t end = lf;
    std::string_view line_end = "\n";
    if (lf == std::string::npos) {
        // The last line, without an end; a final Ctrl-Z is no text.
        end = data.size();
        if (end > start && data[end - 1] == '\x1A') --end;
        line_end = f.line_end;
    } else if (lf > start && data[lf - 1] == '\r') {
        --end;
        line_end = "\r\n";
    }
    if (end - start > kMaxLineBytes) {
        f.line_too_long = true;
        return {};
    }
    f.pos = lf == std::string::npos ? data.size() : lf + 1;
    f.current_end = line_end;
    if (lf != std::string::npos && !f.line_end_known) {
        f.line_end = f.current_end;
        f.line_end_known = true;
    }
    return data.substr(start, end - start);
}

void write_line(Files& files, std::string_view line) {
    files.TEMP_FILE.write(line);
    files.TEMP_FILE.write(files.current_end);
}

bool INPUT_COMPLETE(Files& f, std::ostream& screen) {
    const std::string& name = f.name;
    if (f.line_too_long) {
        f.TEMP_FILE.abandon();
        return file_error(screen, "Ligne trop longue dans " + quoted(name) + " (plus de 64 Mio), ligne: " +
                                      std::to_string(f.LINE_NO) + ". Le fichier est inchangé.");
    }
    if (f.read_error != 0) {
        f.TEMP_FILE.abandon();
        return file_error(screen, "Lecture impossible du fichier " + quoted(name) + ": " +
                                      platform::file_reason(f.read_error) + ". Le fichier est inchangé.");
    }
    return true;
}

bool FINISH_FILES(Files& files, std::ostream& screen, const platform::Replacement::BeforeRename& before_rename) {
    const std::string& name = files.name;
    platform::Replacement& temp = files.TEMP_FILE;
    const std::string working = temp.working();
    const int error = temp.finish(before_rename);
    if (error == 0) return true;
    if (temp.failed_step() == platform::Replacement::Step::kReplace) {
        // Another program changed the file or its name meanwhile: what is
        // there now is its work, which vesko leaves alone.
        const bool other_writer =
            error == platform::refusal::kChangedDuringRun || error == platform::refusal::kNameMoved;
        return file_error(screen, "Remplacement impossible de " + quoted(name) + ": " + platform::file_reason(error) +
                                      (other_writer ? ". vesko n'y a rien écrit." : ". Le fichier est inchangé."));
    }
    return file_error(screen, "Écriture impossible du fichier de travail " + quoted(working) + ": " +
                                  platform::file_reason(error) + ". " + quoted(name) + " est inchangé.");
}

}  // namespace vesko
