#include "vesko/run.h"

#include <iostream>
#include <new>
#include <ostream>
#include <string>

#include "platform/files/files.h"
#include "platform/files/standard_streams.h"
#include "vesko/diff_preview.h"
#include "vesko/line_pass.h"
#include "vesko/pov37_pass.h"
#include "vesko/vesko.h"

namespace vesko {
namespace {

// Every screen line of the run reached the screen; otherwise nothing is
// replaced, since the user could not have seen what the run said.
bool screen_written(std::ostream& screen, const RunOptions& options, const std::string& name) {
    screen.flush();
    if (screen.good()) return true;
    if (options.complaints != nullptr && options.complaints != &screen) {
        *options.complaints << "Erreur: écriture impossible à l'écran. " << quoted(name) << " est inchangé.\n";
        options.complaints->flush();
        if (&screen == &std::cout) platform::standard_output_failure_reported();
    }
    return false;
}

int run(Vesko& v, const std::string& argument, const RunOptions& options) {
    SHOW_CREDITS(v.screen);
    v.files.LINE_NO = 0;
    // No argument at all gets the usage line rather than a wrong extension.
    if (argument.empty()) {
        FATAL_ERROR(v.fatal, FatalCode::kUsage, "");
        return 1;
    }
    const bool standard_input = argument == kStandardInput;
    if (!standard_input && argument.find(".inc") == std::string::npos) {
        FATAL_ERROR(v.fatal, FatalCode::kWrongExtension, ".inc");
        return 1;
    }
    v.files.preview = options.diff || options.check || standard_input;
    v.files.standard_input = standard_input;
    if (!OPEN_FILES(v.files, v.screen, argument)) return 1;
    v.pov37.follow_includes = options.includes;
    v.pov37.library = options.library;
    // Standard input's includes are looked for in the current directory first.
    const size_t slash = standard_input ? std::string::npos : argument.rfind('/');
    v.pov37.directories = {slash == std::string::npos ? std::string() : argument.substr(0, slash + 1)};
    if (!(options.pov37 ? pov37_pass(v) : LINE_PASS(v))) return 1;
    if (!INPUT_COMPLETE(v.files, v.screen)) return 1;
    if (options.diff && !options.check) {
        const bool shown = show_diff(v.files, v.screen, argument, options.diff_output);
        return shown && screen_written(v.screen, options, argument) ? 0 : 1;
    }
    if (options.check) {
        // With --diff too, the change is shown as well as told.
        if (options.diff && !show_diff(v.files, v.screen, argument, options.diff_output)) return 1;
        bool same = true;
        if (!compare_with_input(v.files, v.screen, same) || !screen_written(v.screen, options, argument)) return 1;
        if (!same && options.complaints != nullptr) *options.complaints << platform::shown_name(argument) << '\n';
        return same ? 0 : kWouldChange;
    }
    if (standard_input) {
        // The whole result, once the run has succeeded.
        if (!screen_written(v.screen, options, argument)) return 1;
        if (const int error = v.files.TEMP_FILE.copy_written_to(options.result_output); error != 0) {
            show_failure(v.screen, "Écriture impossible du résultat: " + platform::file_reason(error) + ".");
            return 1;
        }
        return 0;
    }
    if (!screen_written(v.screen, options, argument)) return 1;
    if (!FINISH_FILES(v.files, v.screen, options.before_rename)) return 1;
    return 0;
}

}  // namespace

int MAIN_SEQUENCE(const std::string& argument, std::ostream& screen, const RunOptions& options) {
    Vesko v(screen);
    try {
        return run(v, argument, options);
    } catch (const std::bad_alloc&) {
        // The working file goes; the input is untouched. The lines held are
        // given back first, so that the message can be made.
        v.files.TEMP_FILE.abandon();
        std::string().swap(v.files.buffer);
        std::string().swap(v.pass.LINE_AS_READ);
        std::string().swap(v.pass.CURRENT_LINE);
        show_failure(screen, "Mémoire insuffisante pour traiter " + quoted(argument) + ", ligne: " +
                                 std::to_string(v.files.LINE_NO) + ". Le fichier est inchangé.");
        return 1;
    }
}

}  // namespace vesko
