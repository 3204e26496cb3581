// vesko: rewrites a scene include file in place, computing the values of its
// declarations from the expressions in their comments.
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "platform/runtime.h"
#include "vesko/line_pass.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: vesko [--help] [--version] FILE.inc\n"
    "\n"
    "Rewrites the scene include file FILE.inc in place. Every line holding\n"
    "\"declare NAME=VALUE\" is written as declare NAME=VALUE; a declaration with\n"
    "an expression in a comment, such as  #declare D=0 //[2*R + PI], gets the\n"
    "value of the expression, computed with the values declared above it:\n"
    "declare D=7.1416 //[2*R+PI]. Two credit comment lines are added at the top\n"
    "of a file that has none. The result is written to a hidden working file\n"
    "beside FILE.inc (.FILE.inc.vesko-XXXXXX), which takes the place of FILE.inc\n"
    "when it is complete. FILE.inc may be a link: the file it names is replaced.\n"
    "\n"
    "An expression that cannot be computed is shown up to the faulty place,\n"
    "followed by an \"ERREUR: \" line; its declaration keeps its value and the\n"
    "run goes on. An \"Erreur: \" line is fatal: the run stops and FILE.inc is\n"
    "left as it was.\n"
    "\n"
    "The name must contain \".inc\" (lower case). Files are code page 437 text,\n"
    "at most 500 lines; the screen shows UTF-8.\n"
    "\n"
    "Expressions: + - * / ^ DIV MOD AND OR, ( ), PI, and the functions ABS ARCTAN\n"
    "COS EXP FRAC TRUNC LOG LN ROUND SIN SQR SQRT TAN. Spaces are removed before\n"
    "names are replaced, so write 7 MOD (2) rather than 7 MOD 2 (MOD2 would be\n"
    "read as a name).\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of options: the next argument is the file even if it\n"
    "             begins with --\n"
    "\n"
    "Exit status: 0 when the file has been rewritten, 1 after an error (the\n"
    "file is then unchanged), 2 for an unknown option.\n";

}  // namespace

int main(int argc, char** argv) {
    // Our options start with "--" and are taken out; the first argument left
    // is the file, as on the DOS command line.
    std::string argument;
    bool have_argument = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_ended && arg.starts_with("--")) {
            if (arg == "--") {
                options_ended = true;
            } else if (arg == "--help") {
                std::cout << kHelp;
                return 0;
            } else if (arg == "--version") {
                std::cout << "vesko " PROGRAM_VERSION "\n";
                return 0;
            } else {
                std::cerr << "vesko: unknown option " << arg << " (try --help)\n";
                return 2;
            }
            continue;
        }
        if (!have_argument) {
            argument = arg;
            have_argument = true;
        }
    }
    try {
        return vesko::MAIN_SEQUENCE(argument, std::cout);
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        platform::runtime_error(platform::error::kOutOfMemory, "vesko");
    }
}
