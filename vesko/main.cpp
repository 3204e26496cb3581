// vesko: rewrites a scene include file in place, computing the values of its
// declarations from the expressions in their comments.
#include <algorithm>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/standard_streams.h"
#include "vesko/run.h"
#include "vesko/screen.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: vesko [--help] [--version] [--diff] [--pov37] FILE.inc...\n"
    "\n"
    "Rewrites the scene include file FILE.inc in place. Every line holding\n"
    "\"declare NAME=VALUE\" is written as declare NAME=VALUE; a declaration with\n"
    "an expression in a comment, such as  #declare D=0 //[2*R + PI], gets the\n"
    "value of the expression, computed with the values declared above it:\n"
    "declare D=7.1416 //[2*R+PI]. Two credit comment lines are added at the top\n"
    "of a file that has none. The result is written to a hidden working file\n"
    "beside FILE.inc (.FILE.inc.vesko-XXXXXX), which takes the place of FILE.inc\n"
    "when it is complete, with its owner, group, mode, ACL and attributes.\n"
    "FILE.inc may be a link (of the user's or root's): the file it names is\n"
    "replaced. Several files are run one after the other, each as if alone,\n"
    "with a line \"==> FILE.inc <==\" before each.\n"
    "\n"
    "An expression that cannot be computed is shown up to the faulty place,\n"
    "followed by an \"ERREUR: \" line; its declaration keeps its value and the\n"
    "run goes on. An \"Erreur: \" line is fatal: the run stops and FILE.inc is\n"
    "left as it was.\n"
    "\n"
    "The name must contain \".inc\" (lower case). Files are code page 437 text,\n"
    "at most 500 lines, read line by line (a line may hold up to 64 MiB); the\n"
    "screen shows UTF-8.\n"
    "\n"
    "Expressions: + - * / ^ DIV MOD AND OR, ( ), PI, and the functions ABS ARCTAN\n"
    "COS EXP FRAC TRUNC LOG LN ROUND SIN SQR SQRT TAN. Spaces are removed before\n"
    "names are replaced, so write 7 MOD (2) rather than 7 MOD 2 (MOD2 would be\n"
    "read as a name).\n"
    "\n"
    "  --pov37    write the syntax of POV-Ray 3.5 to 3.7 (see below)\n"
    "  --diff     change nothing: show on standard output, as a unified diff\n"
    "             (diff -u), what the run would write; the screen lines go to\n"
    "             standard error. Exit status 0 when the run would succeed.\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of options: the next arguments are files even if they\n"
    "             begin with --\n"
    "\n"
    "With --pov37 a numeric declaration (#declare, #local, or the bare declare\n"
    "of the plain mode) is written in the form POV-Ray 3.5 to 3.7 reads, names\n"
    "as written, each line with its own line end, text in UTF-8, any number of\n"
    "lines:\n"
    "\n"
    "  #declare R=2                               ->  #declare R = 2;\n"
    "  declare Leg_H=0 //[1.5 - TOP_T]            ->  #declare Leg_H = 1.3; //[1.5 - TOP_T]\n"
    "  #declare D=0 //[2*r + PI]                  ->  #declare D = 7.1416; //[2*r + PI]\n"
    "    #declare Ball_R = 0; //[Top_D / 5] ball  ->    #declare Ball_R = 0.5; //[Top_D / 5] ball\n"
    "  #Declare Box_S=0.5                         ->  #declare Box_S = 0.5;\n"
    "  <tab>#local  Half=0.5   // half [m]        ->  <tab>#local Half = 0.5;   // half [m]\n"
    "  #declare Q = 0;//[Half*2]  note            ->  #declare Q = 1; //[Half*2]  note\n"
    "  #declare N = -3; //[N*2]                   ->  #declare N = -6; //[N*2]\n"
    "\n"
    "Every other line (vectors, colours, objects, #if, block comments) is copied\n"
    "byte for byte; a vector with an expression comment is refused. Names are\n"
    "found in any case (r finds R) but two names that differ only in case are\n"
    "refused; a name may be declared again with the same spelling, and an\n"
    "expression sees the latest declaration above it. A negative value enters\n"
    "an expression in brackets, and the expression keeps its blanks (7 MOD 2\n"
    "works here). vesko does not evaluate #if: every branch counts, in the\n"
    "order of the lines. A file converted with --pov37 is run with --pov37 from\n"
    "then on.\n"
    "\n"
    "  vesko --diff --pov37 scene.inc    shows what --pov37 would change\n"
    "\n"
    "Exit status: 0 when the file has been rewritten, 1 after an error (the\n"
    "file is then unchanged), 2 for an unknown option or a file named twice;\n"
    "with several files, the highest of their statuses.\n";

}  // namespace

int main(int argc, char** argv) {
    platform::open_standard_streams("vesko");
    // Our options start with "--" and are taken out; the arguments left are
    // the files, each run in turn as if it had been given alone.
    std::vector<std::string> files;
    vesko::RunOptions options;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_ended && arg.starts_with("--")) {
            if (arg == "--") {
                options_ended = true;
            } else if (arg == "--pov37") {
                options.pov37 = true;
            } else if (arg == "--diff") {
                options.diff = true;
            } else if (arg == "--help") {
                std::cout << kHelp;
                return 0;
            } else if (arg == "--version") {
                std::cout << "vesko " PROGRAM_VERSION "\n";
                return 0;
            } else {
                std::cerr << "vesko: unknown option " << platform::shown_name(arg) << " (try --help)\n";
                return 2;
            }
            continue;
        }
        files.emplace_back(arg);
    }
    // A file named twice would have its values counted on twice.
    if (const auto [again, first] = platform::find_repeated_file(files); again >= 0) {
        std::cerr << "vesko: " << platform::shown_name(files[again]) << " and " << platform::shown_name(files[first])
                  << " are the same file; each file may be given once\n";
        return 2;
    }
    // No argument at all is one run, which shows the usage line.
    if (files.empty()) files.emplace_back();
    // The diff is the output; the screen lines go beside it.
    std::ostream& screen = options.diff ? std::cerr : std::cout;
    options.complaints = &std::cerr;
    int status = 0;
    try {
        for (const std::string& file : files) {
            if (files.size() > 1) vesko::write_screen_line(screen, "==> " + platform::shown_name(file) + " <==");
            status = std::max(status, vesko::MAIN_SEQUENCE(file, screen, options));
        }
    } catch (const std::bad_alloc&) {
        // Outside a run's own handling (a header line): the files are as they were.
        std::cout.flush();
        std::cerr << "Erreur: mémoire insuffisante.\n";
        return 1;
    }
    return status;
}
