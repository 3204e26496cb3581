// vesko: rewrites a scene include file in place, computing the values of its
// declarations from the expressions in their comments.
#include <algorithm>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/standard_streams.h"
#include "vesko/run.h"
#include "vesko/screen.h"

namespace {

// Printed whole by --help. The text states rules that are enforced elsewhere and has to change
// with them: the options follow the branches in main, the order of the exit statuses follows
// combined_status, and the line limit follows the kMaxLines test in LINE_PASS. The advice to write
// 7 MOD (2) comes from EXTRACT_EXPRESSION, which drops the spaces, so that 7 MOD 2 becomes 7MOD2.
constexpr std::string_view kHelp =
    "Usage: vesko [--help] [--version] [--diff] [--check] [--pov37] [--library DIR]...\n"
    "             [--no-include] FILE.inc...\n"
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
    "  --check    change nothing: exit 0 when no file would change, 3 when one\n"
    "             would (its name on standard error), 1 when a run stops;\n"
    "             with --diff, the diff is shown too\n"
    "  -          as a file: read standard input and write the result to\n"
    "             standard output (the screen lines to standard error); no\n"
    "             .inc is asked for\n"
    "  --library DIR  --pov37: look for the files #include names in DIR too\n"
    "             (after the including file's directory; may be given again)\n"
    "  --no-include   --pov37: do not read the files #include names\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of options: the next arguments are files even if they\n"
    "             begin with --\n"
    "\n"
    "With --pov37 a numeric declaration (#declare, #local, or the bare declare\n"
    "of the plain mode) is written in the form POV-Ray 3.5 to 3.7 reads, names\n"
    "as written, each line with its own line end, text in UTF-8, any number of\n"
    "lines, and values are computed as POV-Ray computes them:\n"
    "\n"
    "  #declare R=2                               ->  #declare R = 2;\n"
    "  declare Leg_H=0 //[1.5 - TOP_T]            ->  #declare Leg_H = 1.3; //[1.5 - TOP_T]\n"
    "  #declare D=0 //[2*r + PI]                  ->  #declare D = 7.141592653589793; //[2*r + PI]\n"
    "    #declare Ball_R = 0; //[Top_D / 5] ball  ->    #declare Ball_R = 0.5; //[Top_D / 5] ball\n"
    "  <tab>#local  Half=0.5   // half [m]        ->  <tab>#local Half = 0.5;   // half [m]\n"
    "  #declare N = -3; //[N*2]                   ->  #declare N = -6; //[N*2]\n"
    "\n"
    "An expression comment starts with //[ exactly: // [1] or // [cm] is an\n"
    "ordinary comment. Every other line (vectors, colours, objects, #if, block\n"
    "comments) is copied byte for byte; a vector with an expression comment is\n"
    "refused. A declaration such as #declare D = W/2; is copied as it stands\n"
    "and, when vesko can compute it for certain from names above it, gives D\n"
    "its value, but not inside #macro, #while and #for bodies; a name declared\n"
    "in a way vesko cannot compute has no value from then on. A declaration\n"
    "without ; that the next line continues (+ 3;), after blank and comment\n"
    "lines, is copied and computed over its lines.\n"
    "\n"
    "Names are case-sensitive (NR and Nr are two names); a name with no exact\n"
    "match finds the one name that matches ignoring case (r finds R), except\n"
    "POV-Ray's reserved words (x, y, z, clock, image_width, ...). Numbers are\n"
    "doubles and may carry an exponent (1e-3); DIV MOD AND OR take whole values\n"
    "up to 2^53. Besides vesko's words (in any case) the POV-Ray functions abs\n"
    "acos acosh asin asinh atan atan2 atanh ceil cos cosh degrees div exp floor\n"
    "int ln log max min mod pow radians sin sinh sqrt tan tanh and the constants\n"
    "pi true yes on false no off are known, in lower case; arguments are\n"
    "separated by commas. Values are written as the shortest decimal that reads\n"
    "back as the same double (//[1/3] gives 0.3333333333333333). A negative\n"
    "value enters an expression in brackets, and the expression keeps its\n"
    "blanks (7 MOD 2 works here). #if, #ifdef, #ifndef and #switch are\n"
    "evaluated as POV-Ray evaluates them and only the branch that runs counts;\n"
    "where a condition cannot be computed, the names declared in that block\n"
    "have no value from then on. A file converted with --pov37 is run with\n"
    "--pov37 from then on.\n"
    "\n"
    "  vesko --diff --pov37 scene.inc    shows what --pov37 would change\n"
    "\n"
    "Exit status: 0 when the file has been rewritten, 1 after an error (the\n"
    "file is then unchanged), 2 for an unknown option, an option or a file\n"
    "named twice, 3 with --check when a file would change; with several files,\n"
    "2 before 1 before 3 before 0.\n";

// The status of several runs: a run that stopped (1) before a file that
// would change (3, --check) before success.
int combined_status(int a, int b) {
    // The numbers alone do not give the order, since 3 must yield to 1. The ranks are 0 for
    // success, 1 for kWouldChange, 2 for status 1 and 3 for status 2. Combining 3 with 1 compares
    // ranks 1 and 2 and gives 1.
    const auto rank = [](int status) { return status == vesko::kWouldChange ? 1 : status == 0 ? 0 : status + 1; };
    return rank(a) >= rank(b) ? a : b;
}

}  // namespace

// Works in two stages: the arguments are read to the end first, then the files are run in the
// order given. A wrong option after a file name therefore returns 2 before any run has begun.
// Options act on the whole command, wherever they stand among the names. --help and --version
// return as soon as they are met, so a wrong option in front of them still gives 2, while one
// behind them is not looked at.
int main(int argc, char** argv) {
    platform::open_standard_streams("vesko");
    // Our options start with "--" and are taken out; the arguments left are
    // the files, each run in turn as if it had been given alone.
    std::vector<std::string> files;
    vesko::RunOptions options;
    // Reading of #include files is on unless --no-include turns it off below.
    options.includes = true;
    bool options_ended = false;
    // The views point into argv, which lasts as long as the program, so no copies are needed.
    std::vector<std::string_view> seen;  // every option but --library is given once
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A single "-" does not start with "--" and so falls through to the files, where it stands
        // for standard input. A name such as "-x" is taken as a file too.
        if (!options_ended && arg.starts_with("--")) {
            if (arg == "--") {
                // Just the first "--" is dropped. A second one comes after options_ended is set
                // and is taken as a file name.
                options_ended = true;
            } else if (arg != "--library" && std::find(seen.begin(), seen.end(), arg) != seen.end()) {
                // This test stands ahead of the branches for the single options, so a new option
                // added below is covered by it without further code.
                std::cerr << "vesko: option " << arg << " given twice (try --help)\n";
                return 2;
            } else if (arg == "--pov37") {
                options.pov37 = true;
            } else if (arg == "--diff") {
                options.diff = true;
            } else if (arg == "--check") {
                options.check = true;
            } else if (arg == "--no-include") {
                options.includes = false;
            } else if (arg == "--library" && i + 1 < argc) {
                // The argument after --library is taken as it stands, even if it begins with "--",
                // and ++i keeps the loop from seeing it again: in "--library inc a.inc", i goes
                // from 1 to 2 and the loop goes on at 3 with a.inc. Directories keep the order
                // given. As the last argument, --library has no directory, fails this condition
                // and ends in the unknown option branch with status 2.
                options.library.emplace_back(argv[++i]);
            } else if (arg == "--help") {
                std::cout << kHelp;
                return 0;
            } else if (arg == "--version") {
                // PROGRAM_VERSION has to be a macro for a string literal, since the text is joined
                // from adjacent literals.
                std::cout << "vesko " PROGRAM_VERSION "\n";
                return 0;
            } else {
                std::cerr << "vesko: unknown option " << platform::shown_name(arg) << " (try --help)\n";
                return 2;
            }
            // Reached after an accepted option, as the other branches have returned. The continue
            // that follows keeps the option out of files.
            seen.push_back(arg);
            continue;
        }
        files.emplace_back(arg);
    }
    // A file named twice would have its values counted on twice.
    if (const auto [again, first] = platform::find_repeated_file(files); again >= 0) {
        // Tested before the first run starts, so a repeated name stops the command with no file
        // processed, not halfway through the list.
        std::cerr << "vesko: " << platform::shown_name(files[again]) << " and " << platform::shown_name(files[first])
                  << " are the same file; each file may be given once\n";
        return 2;
    }
    // No argument at all is one run, which shows the usage line.
    if (files.empty()) files.emplace_back();
    // The diff or the result of "-" is the output; the screen lines go beside it.
    const bool result_output = std::count(files.begin(), files.end(), vesko::kStandardInput) > 0 && !options.check;
    // One screen serves the whole command: a single "-" among several files moves the lines of the
    // others to standard error as well. With --check the result of "-" is not written, so without
    // --diff the screen stays on standard output.
    std::ostream& screen = options.diff || result_output ? std::cerr : std::cout;
    // Set whatever screen was chosen, so complaints go to standard error even when the screen is
    // standard output.
    options.complaints = &std::cerr;
    // 0 has the lowest rank, so the first run's status replaces it whenever it is anything else.
    int status = 0;
    try {
        for (const std::string& file : files) {
            // A command without file names has one empty entry here, so it gets no header line.
            if (files.size() > 1) vesko::write_screen_line(screen, "==> " + platform::shown_name(file) + " <==");
            // A run that stops does not end the loop; the files after it are still run. Runs
            // returning 0, 3, 1 and 0 take status through 0, 3, 1 and 1, so the command exits with
            // 1.
            status = combined_status(status, vesko::MAIN_SEQUENCE(file, screen, options));
        }
    } catch (const std::bad_alloc&) {
        // Outside a run's own handling (a header line): the files are as they were.
        std::cout.flush();
        // Standard output is flushed first, so that screen lines still in its buffer come out
        // ahead of this error. The return then leaves the remaining files unrun.
        std::cerr << "Erreur: mémoire insuffisante.\n";
        return 1;
    }
    return status;
}
