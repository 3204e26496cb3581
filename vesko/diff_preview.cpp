#include "vesko/diff_preview.h"

#include <csignal>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/system/process.h"
#include "vesko/fatal.h"
#include "vesko/files.h"

namespace vesko {

bool show_diff(Files& files, std::ostream& screen, const std::string& name, int output_fd) {
    if (const int error = files.TEMP_FILE.flush(); error != 0) {
        show_failure(screen, "Écriture impossible du fichier de travail de la comparaison: " +
                                 platform::file_reason(error) + ".");
        return false;
    }
    // The input as it was opened and the result, as the child's descriptors
    // 3 and 4: no name is looked up again. --text: a stray control byte must
    // not turn the preview into "Binary files differ"; a label escaped as in
    // messages cannot forge a header line.
    const std::string label = platform::shown_name(name);
    const std::vector<std::string> args = {"diff", "-u", "--text", "--label", label, "--label", label,
                                           "--", "/dev/fd/3", "/dev/fd/4"};
    const platform::ProgramExit exit = platform::run_with_files(args, {files.input, files.TEMP_FILE.fd()}, output_fd);
    // diff ends with 0 when the texts are equal and 1 when they differ; a
    // reader that stops early (vesko --diff ... | head) ends it with SIGPIPE.
    if (exit.started && exit.exited && exit.status <= 1) return true;
    if (exit.started && !exit.exited && exit.status == SIGPIPE) return true;
    std::string why;
    if (!exit.started) {
        why = "lancement impossible: " + platform::file_reason(exit.error);
    } else if (exit.exited) {
        why = "fin avec le code " + std::to_string(exit.status);
    } else {
        why = "arrêt par le signal " + std::to_string(exit.status);
    }
    show_failure(screen, "Comparaison impossible par \"diff\" (" + why + ").");
    return false;
}

bool compare_with_input(Files& files, std::ostream& screen, bool& same) {
    if (const int error = files.TEMP_FILE.flush(); error != 0) {
        show_failure(screen, "Écriture impossible du fichier de travail de la comparaison: " +
                                 platform::file_reason(error) + ".");
        return false;
    }
    const std::vector<std::string> args = {"cmp", "-s", "--", "/dev/fd/3", "/dev/fd/4"};
    const platform::ProgramExit exit = platform::run_with_files(args, {files.input, files.TEMP_FILE.fd()}, 1);
    // cmp ends with 0 when the files are equal and 1 when they differ.
    if (exit.started && exit.exited && exit.status <= 1) {
        same = exit.status == 0;
        return true;
    }
    const std::string why = !exit.started ? "lancement impossible: " + platform::file_reason(exit.error)
                            : exit.exited ? "fin avec le code " + std::to_string(exit.status)
                                          : "arrêt par le signal " + std::to_string(exit.status);
    show_failure(screen, "Comparaison impossible par \"cmp\" (" + why + ").");
    return false;
}

}  // namespace vesko
