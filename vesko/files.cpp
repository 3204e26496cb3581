#include "vesko/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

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

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

// Rare reasons as the system words them.
std::string reason(int error) {
    switch (error) {
        case ENOENT: return "fichier ou dossier introuvable";
        case EACCES:
        case EPERM: return "permission refusée";
        case EISDIR: return "c'est un dossier";
        case ENOSPC: return "disque plein";
        case EROFS: return "système de fichiers en lecture seule";
        case EXDEV: return "autre système de fichiers";
        case EIO: return "erreur d'entrée/sortie";
        default: return std::strerror(error);
    }
}

namespace {

std::string parent_directory(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a rename in the directory of path durable; a failure here loses nothing.
void sync_directory(const std::string& path) {
    const int dir = open(parent_directory(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) return;
    fsync(dir);
    close(dir);
}

bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The file that the name finally stands for, so that a link to a scene
// file keeps pointing at the rewritten file.
std::string resolved(const std::string& name) {
    char buffer[PATH_MAX];
    if (realpath(name.c_str(), buffer) != nullptr) return buffer;
    return name;
}

}  // namespace

Vesko::~Vesko() {
    if (files.TEMP_FILE != nullptr) std::fclose(files.TEMP_FILE);
}

void SHOW_CREDITS(Vesko& v) {
    write_screen_line(*v.screen, "crédit:VESKO pour POV2.2, ORLAN.");
    write_screen_line(*v.screen, "crédit:(fonctions d'évaluations:BRUNAT)");
}

bool OPEN_FILES(Vesko& v, const std::string& name) {
    Files& f = v.files;
    std::FILE* input = std::fopen(name.c_str(), "rb");
    if (input == nullptr) {
        return FILE_ERROR(v, "Lecture impossible du fichier " + quoted(name) + ": " + reason(errno) + ".");
    }
    struct stat input_stat {};
    int error = 0;
    if (fstat(fileno(input), &input_stat) != 0) {
        error = errno;
    } else if (S_ISDIR(input_stat.st_mode)) {
        error = EISDIR;
    } else {
        f.INPUT_MODE = input_stat.st_mode & 07777;
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, input)) > 0) f.INPUT_FILE.append(buffer, n);
        if (std::ferror(input)) error = errno != 0 ? errno : EIO;
    }
    std::fclose(input);
    if (error != 0) {
        return FILE_ERROR(v, "Lecture impossible du fichier " + quoted(name) + ": " + reason(error) + ".");
    }

    // A Ctrl-Z as the last byte is the DOS end-of-file mark, not text.
    f.DATA_END = f.INPUT_FILE.size();
    if (f.DATA_END > 0 && f.INPUT_FILE[f.DATA_END - 1] == '\x1A') --f.DATA_END;
    // Lines are written with the input's line end; CR LF when it has none.
    const size_t lf = f.INPUT_FILE.find('\n');
    f.LINE_END = lf != std::string::npos && lf < f.DATA_END && (lf == 0 || f.INPUT_FILE[lf - 1] != '\r') ? "\n" : "\r\n";
    if (f.IN_MEMORY) return true;

    // Emptying "t.bak" must not empty the input itself (a link to it, or a
    // run from inside the directory that "t.bak" is linked into).
    struct stat temp_stat {};
    if (stat(kTempName, &temp_stat) == 0 && temp_stat.st_dev == input_stat.st_dev &&
        temp_stat.st_ino == input_stat.st_ino) {
        return FILE_ERROR(v, quoted(kTempName) + " est le fichier " + quoted(name) +
                                 " lui-même; il est inchangé.");
    }
    f.TEMP_FILE = std::fopen(kTempName, "wb");
    if (f.TEMP_FILE == nullptr) {
        return FILE_ERROR(v, "Création impossible du fichier temporaire " + quoted(kTempName) + ": " +
                                 reason(errno) + ". " + quoted(name) + " est inchangé.");
    }
    // A scene file usually goes out in one write.
    std::setvbuf(f.TEMP_FILE, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool INPUT_AT_END(const Files& files) { return files.READ_POS >= files.DATA_END; }

std::string_view READ_LINE(Files& files) {
    const std::string_view data = std::string_view(files.INPUT_FILE).substr(0, files.DATA_END);
    const size_t start = files.READ_POS;
    size_t lf = data.find('\n', start);
    if (lf == std::string_view::npos) {
        files.READ_POS = data.size();
        return data.substr(start);
    }
    files.READ_POS = lf + 1;
    if (lf > start && data[lf - 1] == '\r') --lf;
    return data.substr(start, lf - start);
}

void WRITE_LINE(Files& files, std::string_view line) {
    if (files.IN_MEMORY) {
        files.MEMORY_OUTPUT.append(line).append(files.LINE_END);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), files.TEMP_FILE);
    std::fwrite(files.LINE_END.data(), 1, files.LINE_END.size(), files.TEMP_FILE);
}

bool FINISH_FILES(Vesko& v, const std::string& name) {
    Files& f = v.files;
    std::FILE* temp = f.TEMP_FILE;
    f.TEMP_FILE = nullptr;
    // Every line must be on disk before the input is replaced.
    bool written = std::fflush(temp) == 0 && !std::ferror(temp);
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    if (written) fchmod(fileno(temp), f.INPUT_MODE);
    if (written && fsync(fileno(temp)) != 0 && errno != EINVAL) {
        written = false;
        error = errno;
    }
    if (std::fclose(temp) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::remove(kTempName);
        return FILE_ERROR(v, "Écriture impossible du fichier temporaire " + quoted(kTempName) + ": " +
                                 reason(error) + ". " + quoted(name) + " est inchangé.");
    }

    const std::string target = resolved(name);
    if (std::rename(kTempName, target.c_str()) == 0) return true;
    // On another file system the result is first copied next to the input.
    if (errno == EXDEV && COPY_INTO_PLACE(kTempName, target, f.INPUT_MODE)) {
        std::remove(kTempName);
        return true;
    }
    const int rename_error = errno;
    return FILE_ERROR(v, "Remplacement impossible de " + quoted(name) + ": " + reason(rename_error) +
                             ". Le fichier est inchangé; le résultat reste dans " + quoted(kTempName) + ".");
}

bool COPY_INTO_PLACE(const std::string& from, const std::string& target, mode_t mode) {
    const int in = open(from.c_str(), O_RDONLY);
    if (in < 0) return false;
    std::string temp = parent_directory(target) + "/.vesko-XXXXXX";
    const int out = mkstemp(temp.data());
    if (out < 0) {
        const int error = errno;
        close(in);
        errno = error;
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!write_all(out, buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    if (ok) fchmod(out, mode);
    if (ok && fsync(out) != 0) ok = false;
    int error = errno;
    close(in);
    if (close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = error;
        return false;
    }
    sync_directory(target);
    return true;
}

bool FATAL_ERROR(Vesko& v, int code, std::string_view detail) {
    // 1. Codes below 6 discard the temporary file; 6 to 8 leave it as it is.
    if (v.files.TEMP_FILE != nullptr) {
        std::fclose(v.files.TEMP_FILE);
        v.files.TEMP_FILE = nullptr;
        if (code < 6) std::remove(kTempName);
    }
    // 2. The error line.
    std::string line = "Erreur: " + std::string(ERROR_MESSAGES[code]);
    if (!detail.empty()) line += " \"" + screen_text(detail, v.FILE_TEXT) + "\"";
    line += ", ligne: " + std::to_string(v.files.LINE_NO);
    write_screen_line(*v.screen, line);
    // 3. The run ends: the callers unwind to the main sequence.
    v.FATAL_CODE = code;
    return false;
}

}  // namespace vesko
