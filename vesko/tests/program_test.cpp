// The built program, run the way a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_support/run_program.h"
#include "vesko/tests/test_support.h"

namespace vesko {
namespace {

namespace fs = std::filesystem;
using test::read_file;

// One finished run as the tests see it. The tests expect status 0 for success, 1 for a run that
// stopped or could not write, and 2 for a command line that is refused before any file is read or
// changed.
struct Output {
    int status;
    std::string text;
};

// Runs vesko with arguments (shell words) after the shell text before; the
// output is standard output, with standard error unless arguments redirect it.
Output vesko(const std::string& arguments, const std::string& before = "") {
    // Any "2>" in arguments turns the merge off, so a test that wants standard error in text while
    // standard output goes elsewhere writes "2>&1 >/dev/full" itself. That order matters: standard
    // error takes the captured stream first, then standard output is moved away.
    const std::string redirect = arguments.find("2>") == std::string::npos ? " 2>&1" : "";
    // The parts are joined as plain shell text with nothing put between them, so before must end
    // in its own separator, as "ulimit -f 100; " does, and names with special characters must
    // arrive quoted. With a pipe in arguments the status is that of the last command.
    const test_support::ProgramRun run =
        test_support::run_program(before + std::string(VESKO_BINARY) + " " + arguments + redirect);
    return {run.status, run.output};
}

// Screen form of the credits: UTF-8 with plain newlines. The form in files differs in encoding,
// and its second line reads "évaluation" without the "s", so the two cannot stand in for each
// other.
const std::string kCredits = "crédit:VESKO pour POV2.2, ORLAN.\ncrédit:(fonctions d'évaluations:BRUNAT)\n";

class ProgramTest : public test::InTempDir {};

TEST_F(ProgramTest, RewritesACopyOfTheExample) {
    // The run rewrites its input in place, so it works on a copy and the fixture stays usable for
    // the other tests. The relative name resolves in the test's own directory, which the started
    // program inherits.
    fs::copy_file(VESKO_FIXTURES "/scene.inc", "scene.inc");
    const Output out = vesko("scene.inc");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.text, kCredits);
    EXPECT_EQ(read_file("scene.inc"), read_file(VESKO_FIXTURES "/scene.expected"));
    EXPECT_FALSE(fs::exists("t.bak"));
}

TEST_F(ProgramTest, ShowsReportsAndFatalErrorsWithTheirStatus) {
    test::write_file("bad.inc", "declare X=1 //[SQRT(1-5)]\r\ndeclare Y=0 //[Z]\r\n");
    const Output out = vesko("bad.inc");
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.text, kCredits + "SQRT( _ 1\nERREUR: SQRT(negatif)\nErreur: Variable non déclarée. \"Z\", ligne: 2\n");
    EXPECT_EQ(read_file("bad.inc"), "declare X=1 //[SQRT(1-5)]\r\ndeclare Y=0 //[Z]\r\n");
}

TEST_F(ProgramTest, TakesItsOwnOptionsOutFirst) {
    const Output help = vesko("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.text.rfind("Usage: vesko", 0), 0u);

    const Output version = vesko("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.text, "vesko " PROGRAM_VERSION "\n");

    const Output unknown = vesko("--frobnicate scene.inc");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.text, "vesko: unknown option --frobnicate (try --help)\n");
    for (const char* twice : {"--pov37 --pov37", "--diff --pov37 --diff"}) {
        const Output repeated = vesko(std::string(twice) + " scene.inc");
        EXPECT_EQ(repeated.status, 2) << twice;
        EXPECT_EQ(repeated.text, std::string("vesko: option ") + (twice[2] == 'p' ? "--pov37" : "--diff") +
                                     " given twice (try --help)\n");
    }
    // An option's control characters are shown, never sent to the terminal.
    EXPECT_EQ(vesko("'--\x1b]0;PWNED\x07' scene.inc").text, "vesko: unknown option --\\x1b]0;PWNED\\x07 (try --help)\n");

    test::write_file("--odd.inc", "declare R=2\n");
    EXPECT_EQ(vesko("-- --odd.inc").status, 0);
    EXPECT_NE(read_file("--odd.inc").find("declare R=2\n"), std::string::npos);

    const Output none = vesko("");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.text, kCredits + "Erreur: Fichier de données non fourni: \"VESKO fichier.inc\"., ligne: 0\n");
}

// Standard output on a full disk or closed: the run fails and says so on
// standard error.
TEST_F(ProgramTest, StandardOutputThatCannotBeWrittenFailsTheRun) {
    // SQRT(0-1) makes the run report an error besides the credits, so there is more screen output
    // that could end up in the file by mistake.
    test::write_file("s.inc", "declare R=2\ndeclare X=0 //[SQRT(0-1)]\n");
    for (const char* arguments : {"--help", "--version", "s.inc"}) {
        for (const char* redirect : {">/dev/full", ">&-"}) {
            const Output out = vesko(std::string(arguments) + " 2>&1 " + redirect);
            EXPECT_EQ(out.status, 1) << arguments << redirect;
            // A run says it in its own words, once; the other commands get
            // the line of the end of the process.
            const std::string said = std::string_view(arguments) == "s.inc"
                                         ? "Erreur: écriture impossible à l'écran. \"s.inc\" est inchangé.\n"
                                         : "vesko: cannot write standard output";
            EXPECT_NE(out.text.find(said), std::string::npos) << arguments << redirect << out.text;
            EXPECT_EQ(out.text.find("cannot write standard output") != std::string::npos,
                      std::string_view(arguments) != "s.inc") << arguments << redirect << out.text;
            // A closed descriptor 1 is not the next file opened: no screen
            // line lands in the file, which stays as it was.
            EXPECT_EQ(read_file("s.inc"), "declare R=2\ndeclare X=0 //[SQRT(0-1)]\n") << redirect;
        }
    }
}

// --diff: the diff alone on standard output, the screen lines on standard error.
TEST_F(ProgramTest, DiffSeparatesTheDiffFromTheScreen) {
    // The lower-case r must find R, so D becomes 2*2 + 3.141592653589793 = 7.141592653589793. The
    // two input lines become four with the credits, hence "-1,2 +1,4" in the hunk header.
    const std::string content = "#declare R=2\n#declare D=0 //[2*r + PI]\n";
    test::write_file("scene.inc", content);
    const Output out = vesko("--diff --pov37 scene.inc 2>screen.txt");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.text,
              "--- scene.inc\n+++ scene.inc\n@@ -1,2 +1,4 @@\n-#declare R=2\n-#declare D=0 //[2*r + PI]\n"
              "+ //crédit:VESKO pour POV2.2, ORLAN.\n+ //crédit:(fonctions d'évaluation:BRUNAT)\n"
              "+#declare R = 2;\n+#declare D = 7.141592653589793; //[2*r + PI]\n");
    EXPECT_EQ(read_file("screen.txt"), kCredits);
    EXPECT_EQ(read_file("scene.inc"), content);
    EXPECT_FALSE(fs::exists("t.bak"));

    // A run that stops must print no partial diff: standard output stays empty and the reason goes
    // to standard error.
    test::write_file("bad.inc", "#declare X=0 //[Y]\n");
    const Output bad = vesko("--diff --pov37 bad.inc 2>screen.txt");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.text, "");
    EXPECT_EQ(read_file("screen.txt"), kCredits + "Erreur: Variable non déclarée. \"Y\", ligne: 1\n");

    // Now the file is really converted, so that the diff after it can show that a second
    // conversion changes nothing: neither the credits nor the rewritten declarations are added
    // again.
    EXPECT_EQ(vesko("--pov37 scene.inc").status, 0);
    EXPECT_EQ(read_file("scene.inc").substr(read_file("scene.inc").find("#declare")),
              "#declare R = 2;\n#declare D = 7.141592653589793; //[2*r + PI]\n");
    const Output same = vesko("--pov37 --diff scene.inc 2>/dev/null");
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.text, "") << "a converted file needs no change";
}

// --check tells a script which files would change, and which runs stop.
TEST_F(ProgramTest, CheckChangesNothingAndTellsTheStatusApart) {
    const std::string raw = "#declare R=2\n";
    test::write_file("raw.inc", raw);
    test::write_file("done.inc", raw);
    ASSERT_EQ(vesko("--pov37 done.inc").status, 0);
    const std::string done = read_file("done.inc");
    test::write_file("bad.inc", "#declare X=0 //[Y]\n");
    struct Case {
        std::string files;
        int status;
        std::string names;  // on standard error
    };
    const Case cases[] = {
        {"done.inc", 0, ""},
        {"raw.inc", 3, "raw.inc\n"},
        {"done.inc raw.inc", 3, "raw.inc\n"},
        {"bad.inc", 1, ""},
        {"raw.inc bad.inc done.inc", 1, "raw.inc\n"},
        {"missing.inc done.inc", 1, ""},
    };
    for (const Case& c : cases) {
        const Output out = vesko("--check --pov37 " + c.files + " >screen.txt 2>names.txt");
        EXPECT_EQ(out.status, c.status) << c.files;
        EXPECT_EQ(read_file("names.txt"), c.names) << c.files;
        EXPECT_EQ(read_file("raw.inc"), raw);
        EXPECT_EQ(read_file("done.inc"), done);
    }
    EXPECT_EQ(vesko("--check --pov37 - <raw.inc 2>names.txt").status, 3);
    EXPECT_EQ(read_file("names.txt"), "-\n");
    EXPECT_EQ(vesko("--check --pov37 - <done.inc 2>/dev/null").status, 0);
    // With --diff, the change is shown and the status tells it.
    const Output shown = vesko("--check --diff --pov37 raw.inc done.inc 2>names.txt");
    EXPECT_EQ(shown.status, 3);
    EXPECT_EQ(shown.text.substr(0, 32), "--- raw.inc\n+++ raw.inc\n@@ -1 +1");
    EXPECT_NE(read_file("names.txt").find("raw.inc\n"), std::string::npos);
    EXPECT_EQ(read_file("raw.inc"), raw);
    EXPECT_FALSE(fs::exists("t.bak"));
}

// "-" reads standard input and writes the result to standard output, as an
// editor's filter does; the screen lines go to standard error.
TEST_F(ProgramTest, StandardInputGoesToStandardOutput) {
    test::write_file("buffer.txt", "#declare R=2\n#declare D=0 //[2*r + PI]\n");
    const Output out = vesko("--pov37 - <buffer.txt 2>screen.txt");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.text, " //crédit:VESKO pour POV2.2, ORLAN.\n //crédit:(fonctions d'évaluation:BRUNAT)\n"
                        "#declare R = 2;\n#declare D = 7.141592653589793; //[2*r + PI]\n");
    EXPECT_EQ(read_file("screen.txt"), kCredits);

    // A run that stops writes nothing, so that the editor keeps its text.
    test::write_file("bad.txt", "#declare X=0 //[Y]\n");
    const Output bad = vesko("--pov37 - <bad.txt 2>screen.txt");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.text, "");
    EXPECT_EQ(read_file("screen.txt"), kCredits + "Erreur: Variable non déclarée. \"Y\", ligne: 1\n");

    const Output diff = vesko("--diff --pov37 - <buffer.txt 2>/dev/null");
    EXPECT_EQ(diff.status, 0);
    EXPECT_NE(diff.text.find("--- -\n+++ -\n"), std::string::npos) << diff.text;
    EXPECT_NE(diff.text.find("+#declare R = 2;\n"), std::string::npos) << diff.text;

    // With other files: each run's result in turn, the screen apart.
    test::write_file("scene.inc", "#declare R=2\n");
    const Output both = vesko("--pov37 - scene.inc <buffer.txt 2>screen.txt");
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.text.substr(both.text.rfind('#')), "#declare D = 7.141592653589793; //[2*r + PI]\n");
    EXPECT_EQ(read_file("scene.inc").substr(read_file("scene.inc").find('#')), "#declare R = 2;\n");
    EXPECT_EQ(vesko("- - </dev/null").status, 2);

    // An endless stream without line ends stops at the line bound, as a file does.
    const Output endless = vesko("--pov37 - </dev/zero 2>screen.txt", "ulimit -f 200000; ");
    EXPECT_EQ(endless.status, 1);
    EXPECT_EQ(endless.text, "");
    EXPECT_EQ(read_file("screen.txt"), kCredits + "Erreur: Ligne trop longue dans \"-\" (plus de 64 Mio), ligne: 1. Le fichier est inchangé.\n");
}

// A result that cannot be written whole (here past the file-size limit)
// leaves the input and no working file.
TEST_F(ProgramTest, FailedWriteLeavesTheInputAndNoWorkingFile) {
    // The limit of 100 blocks is 51,200 or 102,400 bytes, depending on the shell's block size, and
    // 200,000 bytes exceed both. The input is written by the test itself, outside the limited
    // shell.
    const std::string input(200000, 'x');
    test::write_file("big.inc", input + "\r\n");
    const Output out = vesko("big.inc", "ulimit -f 100; ");
    EXPECT_EQ(out.status, 1);
    // The message is checked in two pieces, around the part of the working file's name that
    // follows ".vesko-".
    const std::string prefix = kCredits + "Erreur: Écriture impossible du fichier de travail \".big.inc.vesko-";
    EXPECT_EQ(out.text.rfind(prefix, 0), 0u) << out.text;
    EXPECT_NE(out.text.find("\": fichier trop grand pour la limite permise. \"big.inc\" est inchangé.\n"), std::string::npos)
        << out.text;
    EXPECT_EQ(read_file("big.inc"), input + "\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1) << "no working file left";
}

TEST_F(ProgramTest, ReplacesAnInputOnAnotherFileSystem) {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal. A rename cannot cross file systems, so the replacement has to work
    // beside the input and not from the current directory.
    char pattern[] = "/dev/shm/vesko-test-XXXXXX";
    if (!fs::exists("/dev/shm") || mkdtemp(pattern) == nullptr) GTEST_SKIP() << "no /dev/shm";
    const fs::path other = pattern;
    fs::copy_file(VESKO_FIXTURES "/scene.inc", other / "scene.inc");
    const Output out = vesko((other / "scene.inc").string());
    EXPECT_EQ(out.status, 0) << out.text;
    EXPECT_EQ(read_file(other / "scene.inc"), read_file(VESKO_FIXTURES "/scene.expected"));
    EXPECT_FALSE(fs::exists("t.bak"));
    EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1) << "no temporary left";
    // This directory lies outside the one the fixture removes, so the test must delete it itself.
    fs::remove_all(other);
}

// How the command line, the files and the screen are wired: several files,
// a file named twice, a screen that cannot be written, a run out of memory,
// a line too long, a name that could forge a diff header.
TEST_F(ProgramTest, WiresFilesAndScreenAsAUserExpects) {
    const std::string plain = "declare R=2\r\n";
    const std::string done = test::kCredit1 + "\r\n" + test::kCredit2 + "\r\ndeclare R=2\r\n";
    const std::string bad = "declare X=0 //[Y]\r\n";
    struct Case {
        const char* name;
        std::string before;     // shell text before the program
        std::string arguments;  // with redirections
        int status;
        std::string output;     // standard output (and error, unless redirected); "*" not checked
        std::vector<std::pair<std::string, std::string>> files;  // afterwards
    };
    const std::string header_a = "==> a.inc <==\n";
    const std::string header_b = "==> b.inc <==\n";
    std::vector<Case> cases = {
        {"each file in turn, with a header line", "", "a.inc b.inc", 0, header_a + kCredits + header_b + kCredits,
         {{"a.inc", done}, {"b.inc", done}}},
        {"a stop does not stop the next; the highest status", "", "bad.inc a.inc", 1,
         "==> bad.inc <==\n" + kCredits + "Erreur: Variable non déclarée. \"Y\", ligne: 1\n" + header_a + kCredits,
         {{"bad.inc", bad}, {"a.inc", done}}},
        {"a missing file among others", "", "missing.inc a.inc", 1, "*", {{"a.inc", done}}},
        {"a file named twice through a link", "ln -s a.inc l.inc; ", "a.inc b.inc l.inc", 2,
         "vesko: l.inc and a.inc are the same file; each file may be given once\n", {{"a.inc", plain}, {"b.inc", plain}}},
        {"a file named twice", "", "b.inc ./b.inc", 2,
         "vesko: ./b.inc and b.inc are the same file; each file may be given once\n", {{"b.inc", plain}}},
        {"a screen that cannot be written replaces nothing", "", "a.inc 2>&1 >/dev/full", 1,
         "Erreur: écriture impossible à l'écran. \"a.inc\" est inchangé.\n", {{"a.inc", plain}}},
        {"a closed standard output replaces nothing", "", "bad.inc a.inc 2>/dev/null >&-", 1, "",
         {{"a.inc", plain}, {"bad.inc", bad}}},
        {"one diff after another, the headers on standard error", "", "--diff a.inc b.inc 2>/dev/null", 0,
         "--- a.inc\n+++ a.inc\n@@ -1 +1,3 @@\n+ //cr\x82" "dit:VESKO pour POV2.2, ORLAN.\r\n+ //cr\x82"
         "dit:(fonctions d'\x82valuation:BRUNAT)\r\n declare R=2\r\n"
         "--- b.inc\n+++ b.inc\n@@ -1 +1,3 @@\n+ //cr\x82" "dit:VESKO pour POV2.2, ORLAN.\r\n+ //cr\x82"
         "dit:(fonctions d'\x82valuation:BRUNAT)\r\n declare R=2\r\n",
         {{"a.inc", plain}, {"b.inc", plain}}},
        {"a name cannot forge the diff's headers", "printf 'declare R=2\\r\\n' > \"$(printf 'n\\n+++ x.inc')\"; ",
         "--diff \"$(printf 'n\\n+++ x.inc')\" 2>/dev/null | head -2", 0, "--- n\\x0a+++ x.inc\n+++ n\\x0a+++ x.inc\n",
         {}},
        {"a line longer than 64 MiB stops the run", "head -c 67108865 /dev/zero | tr '\\0' x > long.inc; ", "long.inc", 1,
         kCredits + "Erreur: Ligne trop longue dans \"long.inc\" (plus de 64 Mio), ligne: 1. Le fichier est inchangé.\n",
         {}},
    };
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory does not fit under a small address limit.
    cases.push_back({"a run out of memory is a fatal error", "head -c 40000000 /dev/zero | tr '\\0' x > long.inc; ulimit -v 100000; ",
                     "long.inc a.inc", 1,
                     "==> long.inc <==\n" + kCredits +
                         "Erreur: Mémoire insuffisante pour traiter \"long.inc\", ligne: 0. Le fichier est inchangé.\n" +
                         header_a + kCredits,
                     {{"a.inc", done}}});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        test::write_file("a.inc", plain);
        test::write_file("b.inc", plain);
        test::write_file("bad.inc", bad);
        const Output out = vesko(c.arguments, c.before);
        EXPECT_EQ(out.status, c.status) << out.text.substr(0, 2000);
        if (c.output != "*") {
            EXPECT_EQ(out.text, c.output);
        }
        for (const auto& [name, content] : c.files) EXPECT_EQ(read_file(name), content) << name;
        if (fs::exists("long.inc")) {
            EXPECT_EQ(fs::file_size("long.inc"), c.before.find("67108865") != std::string::npos ? 67108865u : 40000000u);
        }
        for (const auto& entry : fs::directory_iterator(".")) {
            EXPECT_EQ(entry.path().filename().string().find(".vesko-"), std::string::npos) << "working file left";
        }
    }
}

}  // namespace
}  // namespace vesko
