#include "vesko/diff_preview.h"

#include <csignal>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "vesko/files.h"

namespace vesko {

bool show_diff(const std::string& output, std::ostream& screen, const std::string& name, int output_fd) {
    // --text: a stray control byte must not turn the preview into
    // "Binary files differ"; "--" keeps a name that starts with "-" a name.
    const std::vector<std::string> args = {"diff", "-u", "--text", "--label", name, "--label", name, "--", name, "-"};
    const platform::ProgramExit exit = platform::run_with_input(args, output, output_fd);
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

}  // namespace vesko
