#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "vesko/files.h"
#include "vesko/tests/test_support.h"

namespace vesko {
namespace {

namespace fs = std::filesystem;
using test::after_credits;
using test::read_file;
using test::write_file;

class FatalErrorTest : public test::InTempDir {};

// Every fatal error: its exact line, status 1, the input byte for byte as it
// was, and "t.bak" gone (codes 1 to 5) or left with the lines written (6).
TEST_F(FatalErrorTest, FatalErrorLeavesInputUntouched) {
    struct Case {
        const char* name;
        std::string input;
        std::string line;
        bool temp_left;
    };
    std::string too_long;
    for (int i = 1; i <= 501; ++i) too_long += "box\r\n";  // 5 bytes a line
    const std::string credited = " //cr\x82" "dit:a\r\n //cr\x82" "dit:b\r\n";
    const Case cases[] = {
        {"double declaration", "declare R=2\r\nbox\r\ndeclare R=1\r\n", "Erreur: Double déclaration de variable., ligne: 3", false},
        {"no brackets", "declare X=1 // two", "Erreur:  l`expression doit se trouver entre accolades: [ et ] ., ligne: 1", false},
        {"only one bracket", "declare X=1 //[1+2", "Erreur:  l`expression doit se trouver entre accolades: [ et ] ., ligne: 1", false},
        {"name used before its declaration", "declare X=0 //[Y]\r\ndeclare Y=1\r\n", "Erreur: Variable non déclarée. \"Y\", ligne: 1", false},
        {"MOD glued to its operand", "declare M=4 //[5 MOD 2]", "Erreur: Variable non déclarée. \"MOD2\", ligne: 1", false},
        {"space after =", "declare R = 2", "Erreur: Valeur numérique uniquement!!! \"DECLARE R = 2\", ligne: 1", false},
        {"sign and semicolon", "box\r\n#declare r=-1;", "Erreur: Valeur numérique uniquement!!! \"#DECLARE R=-1;\", ligne: 2", false},
        {"trailing space", "declare R=1 ", "Erreur: Valeur numérique uniquement!!! \"DECLARE R=1 \", ligne: 1", false},
        {"empty value", "declare R=", "Erreur: Chaine VIDE!, ligne: 1", false},
        {"no digit before /", "declare R= //[1]", "Erreur: Chaine VIDE!, ligne: 1", false},
        {"empty expression", "declare R=1 //[ ]", "Erreur: Chaine VIDE!, ligne: 1", false},
        {"line numbers count the credit lines", credited + "declare R=", "Erreur: Chaine VIDE!, ligne: 3", false},
        {"501 lines", too_long, "Erreur: Trop d`identificateurs de variable (>500)., ligne: 501", true},
    };
    for (const Case& c : cases) {
        const Run r = run(c.input);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(after_credits(r.screen), c.line + "\n") << c.name;
        EXPECT_EQ(r.file, c.input) << c.name;
        EXPECT_EQ(fs::exists("t.bak"), c.temp_left) << c.name;
        if (c.temp_left) {
            EXPECT_EQ(read_file("t.bak"), test::lines({test::kCredit1, test::kCredit2}) + too_long.substr(5))
                << "the lines before the stop";
            fs::remove("t.bak");
        }
    }
}

class FilesTest : public test::InTempDir {};

TEST_F(FilesTest, ArgumentIsCheckedBeforeAnyFileIsOpened) {
    struct Case {
        const char* argument;
        const char* line;
    };
    const Case cases[] = {
        {"", "Erreur: Fichier de données non fourni: \"VESKO fichier.inc\"., ligne: 0"},
        {"scene.txt", "Erreur: Extension de fichier incorrecte: attendu \".inc\", ligne: 0"},
        {"SCENE.INC", "Erreur: Extension de fichier incorrecte: attendu \".inc\", ligne: 0"},
        {"missing.inc", "Erreur: Lecture impossible du fichier \"missing.inc\": fichier ou dossier introuvable."},
    };
    write_file("SCENE.INC", "declare R=2\r\n");
    for (const Case& c : cases) {
        std::ostringstream screen;
        EXPECT_EQ(MAIN_SEQUENCE(c.argument, screen), 1) << c.argument;
        EXPECT_EQ(screen.str(),
                  "crédit:VESKO pour POV2.2, ORLAN.\ncrédit:(fonctions d'évaluations:BRUNAT)\n" + std::string(c.line) + "\n")
            << c.argument;
        EXPECT_FALSE(fs::exists("t.bak")) << c.argument;
    }
    EXPECT_EQ(read_file("SCENE.INC"), "declare R=2\r\n");
}

TEST_F(FilesTest, ExtensionMayStandAnywhereInTheName) {
    const Run r = run("declare R=2\r\n", "scene.inc.old");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.file.find("declare R=2\r\n"), std::string::npos);
}

TEST_F(FilesTest, ADirectoryIsNoInput) {
    fs::create_directory("d.inc");
    std::ostringstream screen;
    EXPECT_EQ(MAIN_SEQUENCE("d.inc", screen), 1);
    EXPECT_EQ(after_credits(screen.str()), "Erreur: Lecture impossible du fichier \"d.inc\": c'est un dossier.\n");
    EXPECT_FALSE(fs::exists("t.bak"));
}

TEST_F(FilesTest, ResultKeepsTheInputsPlaceNameAndMode) {
    fs::create_directory("sub");
    write_file("sub/real.inc", "declare R=2\n");
    chmod("sub/real.inc", 0600);
    fs::create_symlink("sub/real.inc", "link.inc");
    write_file("t.bak", "an old temporary file");
    std::ostringstream screen;
    ASSERT_EQ(MAIN_SEQUENCE("link.inc", screen), 0) << screen.str();
    EXPECT_TRUE(fs::is_symlink("link.inc"));
    EXPECT_NE(read_file("sub/real.inc").find("declare R=2\n"), std::string::npos);
    struct stat s {};
    ASSERT_EQ(stat("sub/real.inc", &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists("t.bak"));
}

TEST_F(FilesTest, FailedWriteLeavesInputUntouched) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", "t.bak");
    const std::string input(100000, 'x');
    const Run r = run(input + "\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.file, input + "\r\n");
    EXPECT_EQ(after_credits(r.screen),
              "Erreur: Écriture impossible du fichier temporaire \"t.bak\": disque plein. "
              "\"scene.inc\" est inchangé.\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status("t.bak")));
}

TEST_F(FilesTest, TempFileThatIsTheInputIsRefused) {
    write_file("scene.inc", "declare R=2\r\n");
    fs::create_hard_link("scene.inc", "t.bak");
    std::ostringstream screen;
    EXPECT_EQ(MAIN_SEQUENCE("scene.inc", screen), 1);
    EXPECT_EQ(after_credits(screen.str()), "Erreur: \"t.bak\" est le fichier \"scene.inc\" lui-même; il est inchangé.\n");
    EXPECT_EQ(read_file("scene.inc"), "declare R=2\r\n");
}

// Across file systems the result is copied next to the input and renamed.
TEST_F(FilesTest, CopiesIntoPlaceOnAnotherFileSystem) {
    char pattern[] = "/dev/shm/vesko-test-XXXXXX";
    if (!fs::exists("/dev/shm") || mkdtemp(pattern) == nullptr) GTEST_SKIP() << "no /dev/shm";
    const fs::path other = pattern;
    write_file(other / "scene.inc", "old");
    write_file("t.bak", "new\r\n");
    EXPECT_TRUE(COPY_INTO_PLACE("t.bak", (other / "scene.inc").string(), 0640));
    EXPECT_EQ(read_file(other / "scene.inc"), "new\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1) << "no temporary left";

    EXPECT_FALSE(COPY_INTO_PLACE("t.bak", (other / "no-such-dir" / "scene.inc").string(), 0640));
    EXPECT_EQ(read_file(other / "scene.inc"), "new\r\n");
    fs::remove_all(other);
}

}  // namespace
}  // namespace vesko
