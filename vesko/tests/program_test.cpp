// The built program, run the way a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support/run_program.h"
#include "vesko/tests/test_support.h"

namespace vesko {
namespace {

namespace fs = std::filesystem;
using test::read_file;

struct Output {
    int status;
    std::string text;
};

// Runs vesko with arguments (shell words) after the shell text before; the
// output is standard output, with standard error unless arguments redirect it.
Output vesko(const std::string& arguments, const std::string& before = "") {
    const std::string redirect = arguments.find("2>") == std::string::npos ? " 2>&1" : "";
    const test_support::ProgramRun run =
        test_support::run_program(before + std::string(VESKO_BINARY) + " " + arguments + redirect);
    return {run.status, run.output};
}

const std::string kCredits = "crédit:VESKO pour POV2.2, ORLAN.\ncrédit:(fonctions d'évaluations:BRUNAT)\n";

class ProgramTest : public test::InTempDir {};

TEST_F(ProgramTest, RewritesACopyOfTheExample) {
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

    test::write_file("--odd.inc", "declare R=2\n");
    EXPECT_EQ(vesko("-- --odd.inc extra arguments").status, 0);
    EXPECT_NE(read_file("--odd.inc").find("declare R=2\n"), std::string::npos);

    const Output none = vesko("");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.text, kCredits + "Erreur: Fichier de données non fourni: \"VESKO fichier.inc\"., ligne: 0\n");
}

// --diff: the diff alone on standard output, the screen lines on standard error.
TEST_F(ProgramTest, DiffSeparatesTheDiffFromTheScreen) {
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

    test::write_file("bad.inc", "#declare X=0 //[Y]\n");
    const Output bad = vesko("--diff --pov37 bad.inc 2>screen.txt");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.text, "");
    EXPECT_EQ(read_file("screen.txt"), kCredits + "Erreur: Variable non déclarée. \"Y\", ligne: 1\n");

    EXPECT_EQ(vesko("--pov37 scene.inc").status, 0);
    EXPECT_EQ(read_file("scene.inc").substr(read_file("scene.inc").find("#declare")),
              "#declare R = 2;\n#declare D = 7.141592653589793; //[2*r + PI]\n");
    const Output same = vesko("--pov37 --diff scene.inc 2>/dev/null");
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.text, "") << "a converted file needs no change";
}

// A result that cannot be written whole (here past the file-size limit)
// leaves the input and no working file.
TEST_F(ProgramTest, FailedWriteLeavesTheInputAndNoWorkingFile) {
    const std::string input(200000, 'x');
    test::write_file("big.inc", input + "\r\n");
    const Output out = vesko("big.inc", "ulimit -f 100; ");
    EXPECT_EQ(out.status, 1);
    const std::string prefix = kCredits + "Erreur: Écriture impossible du fichier de travail \".big.inc.vesko-";
    EXPECT_EQ(out.text.rfind(prefix, 0), 0u) << out.text;
    EXPECT_NE(out.text.find("\": fichier trop grand pour la limite permise. \"big.inc\" est inchangé.\n"), std::string::npos)
        << out.text;
    EXPECT_EQ(read_file("big.inc"), input + "\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1) << "no working file left";
}

TEST_F(ProgramTest, ReplacesAnInputOnAnotherFileSystem) {
    char pattern[] = "/dev/shm/vesko-test-XXXXXX";
    if (!fs::exists("/dev/shm") || mkdtemp(pattern) == nullptr) GTEST_SKIP() << "no /dev/shm";
    const fs::path other = pattern;
    fs::copy_file(VESKO_FIXTURES "/scene.inc", other / "scene.inc");
    const Output out = vesko((other / "scene.inc").string());
    EXPECT_EQ(out.status, 0) << out.text;
    EXPECT_EQ(read_file(other / "scene.inc"), read_file(VESKO_FIXTURES "/scene.expected"));
    EXPECT_FALSE(fs::exists("t.bak"));
    EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1) << "no temporary left";
    fs::remove_all(other);
}

}  // namespace
}  // namespace vesko
