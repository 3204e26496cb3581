/*
 * Runs the preprocessor on real files in the current directory and checks what stays on disk as
 * well as what is shown. Many tests loop over a local table of cases: a case prepares the
 * directory, calls run or MAIN_SEQUENCE, then has status, screen text and remaining names
 * compared. The last two tests call the reading functions directly, in the order OPEN_FILES,
 * input_at_end, read_line, INPUT_COMPLETE. The cases of one test share a directory, so each must
 * clear, overwrite or allow for what the one before it left. Cases that need device nodes or a
 * change of owner run only as root.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/files/replacement.h"
#include "vesko/fatal.h"
#include "vesko/files.h"
#include "vesko/tests/test_support.h"

namespace vesko {
namespace {

namespace fs = std::filesystem;
using test::after_credits;
using test::read_file;
using test::write_file;

class FatalErrorTest : public test::InTempDir {};

// Collects the bare names of all entries in dir, whatever their kind. Names that start with a dot
// are included, so a forgotten working file shows up in the counts and comparisons below.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Every fatal error: its exact line, status 1, the input byte for byte as it
// was, and "t.bak" gone (codes 1 to 5) or left with the lines written (6).
TEST_F(FatalErrorTest, FatalErrorLeavesInputUntouched) {
    struct Case {
        const char* name;
        std::string input;
        std::string line;
        // True when the stop leaves the lines already written in "t.bak".
        bool temp_left;
    };
    std::string too_long;
    // The bound is 500 lines, so the 501st stops the run. The text has 501 * 5 = 2505 bytes;
    // dropping the first five with substr(5) leaves the 500 lines expected in "t.bak".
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
        // The comparison is on bytes, so a changed line end would fail here as well.
        EXPECT_EQ(r.file, c.input) << c.name;
        EXPECT_EQ(fs::exists("t.bak"), c.temp_left) << c.name;
        // Counting the entries finds a leftover under any name: the input alone, or the input and
        // "t.bak".
        EXPECT_EQ(names_in(".").size(), c.temp_left ? 2u : 1u) << c.name << ": no working file left";
        if (c.temp_left) {
            EXPECT_EQ(read_file("t.bak"), test::lines({test::kCredit1, test::kCredit2}) + too_long.substr(5))
                << "the lines before the stop";
            // A "t.bak" left here would still exist for a case added after this one, and would
            // upset its checks.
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
    // The upper-case file really exists, so its refusal can only come from the extension, which is
    // compared with case. Without the file, a missing input could be mistaken for the cause.
    write_file("SCENE.INC", "declare R=2\r\n");
    for (const Case& c : cases) {
        std::ostringstream screen;
        EXPECT_EQ(MAIN_SEQUENCE(c.argument, screen), 1) << c.argument;
        // The whole screen is compared here, not just the part after the credits, which shows that
        // the two credit lines come first even when the argument is refused.
        EXPECT_EQ(screen.str(),
                  "crédit:VESKO pour POV2.2, ORLAN.\ncrédit:(fonctions d'évaluations:BRUNAT)\n" + std::string(c.line) + "\n")
            << c.argument;
        EXPECT_FALSE(fs::exists("t.bak")) << c.argument;
    }
    EXPECT_EQ(read_file("SCENE.INC"), "declare R=2\r\n");
}

TEST_F(FilesTest, ExtensionMayStandAnywhereInTheName) {
    // The name ends in ".old", yet the run succeeds: ".inc" has to occur in the name, not end it.
    const Run r = run("declare R=2\r\n", "scene.inc.old");
    EXPECT_EQ(r.status, 0);
    // A search rather than an equality, because a successful run also puts credit lines into the
    // file.
    EXPECT_NE(r.file.find("declare R=2\r\n"), std::string::npos);
}

TEST_F(FilesTest, ADirectoryIsNoInput) {
    // The name passes the extension check, so the refusal comes from the kind of entry.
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
    // The input is named through a link in another directory than its target. A result renamed
    // over the name as given would replace the link and leave sub/real.inc as it was.
    fs::create_symlink("sub/real.inc", "link.inc");
    std::ostringstream screen;
    ASSERT_EQ(MAIN_SEQUENCE("link.inc", screen), 0) << screen.str();
    EXPECT_TRUE(fs::is_symlink("link.inc"));
    EXPECT_NE(read_file("sub/real.inc").find("declare R=2\n"), std::string::npos);
    struct stat s {};
    ASSERT_EQ(stat("sub/real.inc", &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    // The directory looked at is the target's, not the link's: a working file made beside the real
    // file would be left there.
    EXPECT_EQ(names_in("sub"), std::set<std::string>{"real.inc"}) << "no working file left";

    // A user's file rewritten by root stays the user's, set-user-ID bit and all.
    if (geteuid() != 0) GTEST_SKIP() << "changing owners needs root";
    ASSERT_EQ(chown("sub/real.inc", 1234, 5678), 0);
    // The mode is set after the owner because chown may clear the set-user-ID bit; in the other
    // order the file could enter the run without it.
    ASSERT_EQ(chmod("sub/real.inc", 04751), 0);
    ASSERT_EQ(MAIN_SEQUENCE("link.inc", screen), 0) << screen.str();
    ASSERT_EQ(stat("sub/real.inc", &s), 0);
    EXPECT_EQ(s.st_uid, 1234u);
    EXPECT_EQ(s.st_gid, 5678u);
    // The mask is wider than the 0777 above so that the set-user-ID bit, 04000, takes part in the
    // comparison.
    EXPECT_EQ(s.st_mode & 07777, 04751u);
}

// Makes a character device node and tells whether that worked. mknod refuses this to ordinary
// users, so the cases that call it are marked needs_root.
bool make_device(const char* name) { return mknod(name, S_IFCHR | 0666, makedev(1, 3)) == 0; }

// Whatever stands at "t.bak" (a user's file, a link, a device, a FIFO) stays
// as it was; the input alone is rewritten, in its own place.
// Another writer between the read and the rename: the run stops, what that
// writer left stays, and the message does not claim the file is unchanged.
TEST_F(FilesTest, AnotherWritersChangeIsLeftAndSaidSo) {
    struct Case {
        const char* name;
        // Plays the other program. It goes into RunOptions::before_rename and is a plain function
        // pointer, so the lambdas in the table must not capture anything.
        void (*meddle)(const platform::Replacement&);
        const char* said;  // the end of the message
        const char* kept;  // what e.inc holds afterwards
        bool planted;      // the other's file stays beside it
    };
    // What a planted file must hold. The third case writes the same text as a literal, since its
    // lambda cannot capture this pointer; the two have to stay equal.
    const char* const evil = "#declare EVIL = 666;\n";
    const Case cases[] = {
        {"an edit during the run", [](const platform::Replacement&) {
             // Appending changes the contents but keeps the same file behind the name. The next
             // case does the reverse and puts a different file under the name, which is why the
             // two messages differ.
             std::FILE* f = std::fopen("e.inc", "ab");
             std::fputs("#declare IMPORTANT=42;\n", f);
             std::fclose(f);
         },
         "fichier modifié pendant le traitement. vesko n'y a rien écrit.", "declare R=2\n#declare IMPORTANT=42;\n", false},
        {"the name given to another file", [](const platform::Replacement&) {
             write_file("other.inc", "#declare IMPORTANT=42;\n");
             std::rename("other.inc", "e.inc");
         },
         "le nom désigne un autre fichier depuis le début du traitement. vesko n'y a rien écrit.",
         "#declare IMPORTANT=42;\n", false},
        // In a directory others may write: the file put there is not
        // renamed over the input, nor removed.
        {"another file under the working file's name", [](const platform::Replacement& r) {
             // The name is removed first, so that what write_file creates is a new file and not
             // the working file with other contents.
             std::remove(r.working().c_str());
             write_file(r.working(), "#declare EVIL = 666;\n");
         },
         "le fichier de travail a été remplacé ou retiré par un autre programme. Le fichier est inchangé.",
         "declare R=2\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // names_in has gathered all names before the first removal, so nothing is removed while
        // the directory is being read.
        for (const std::string& name : names_in(".")) fs::remove(name);
        write_file("e.inc", "declare R=2\n");
        RunOptions options;
        options.before_rename = c.meddle;
        std::ostringstream screen;
        const int status = MAIN_SEQUENCE("e.inc", screen, options);
        EXPECT_EQ(status, 1);
        // Only the start and the reason are searched for, so other text on the screen, such as the
        // credits, does not matter.
        EXPECT_NE(screen.str().find(std::string("Remplacement impossible de \"e.inc\": ") + c.said), std::string::npos)
            << screen.str();
        EXPECT_EQ(read_file("e.inc"), c.kept);
        // Only the other's file is left beside the input.
        for (const std::string& name : names_in(".")) {
            if (name != "e.inc") {
                // A file of vesko's own would hold other text, so the contents tell a planted file
                // from a forgotten one.
                EXPECT_EQ(read_file(name), evil) << "working file left: " << name;
            }
        }
        // The loop above accepts any number of planted files, including none; the count demands
        // exactly one where the case plants it.
        EXPECT_EQ(names_in(".").size(), c.planted ? 2u : 1u);
    }
}

TEST_F(FilesTest, NothingAtTBakIsTouched) {
    struct Case {
        const char* name;
        // Creates the entry at "t.bak" and returns whether it could. Calls without a usable result
        // are followed by a comma and true.
        std::function<bool()> setup;
        bool needs_root;
    };
    const Case cases[] = {
        {"a user's own file", [] { return write_file("t.bak", "mine"), true; }, false},
        {"a link to a private file",
         [] {
             write_file("private", "secret");
             chmod("private", 0600);
             fs::create_symlink("private", "t.bak");
             return true;
         },
         false},
        {"a hard link of the input", [] { return fs::create_hard_link("scene.inc", "t.bak"), true; }, false},
        {"a FIFO", [] { return mkfifo("t.bak", 0666) == 0; }, false},
        {"a character device", [] { return make_device("t.bak"); }, true},
    };
    const std::string input = "#declare R=2\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory, since setup creates "t.bak" and would fail or
        // write through an entry left by the case before.
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        if (c.needs_root && geteuid() != 0) {
            std::printf("skipped \"%s\": mknod needs root\n", c.name);
            continue;
        }
        // The input has to exist before setup runs: the hard link case links to it.
        write_file("scene.inc", input);
        ASSERT_TRUE(c.setup());
        struct stat before {};
        // lstat describes the entry itself. With stat, the link case would record the private
        // file's inode, and a replaced link could go unnoticed.
        ASSERT_EQ(lstat("t.bak", &before), 0);
        // Read only when a regular file is there, directly or through a link: opening the FIFO
        // would wait for a writer. An empty string means that there are no contents to compare
        // later.
        const std::string through = fs::is_regular_file("t.bak") ? read_file("t.bak") : "";
        std::ostringstream screen;
        EXPECT_EQ(MAIN_SEQUENCE("scene.inc", screen), 0) << screen.str();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("scene.inc")));
        // The credit lines are added and the declaration is expected without its "#". The new text
        // in "scene.inc" beside the old text in its hard link shows that the input was replaced,
        // not written in place.
        EXPECT_EQ(read_file("scene.inc"), test::lines({test::kCredit1, test::kCredit2, "declare R=2"}));
        struct stat after {};
        ASSERT_EQ(lstat("t.bak", &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // The same inode means the same entry; a copy with equal contents and mode would fail
        // here.
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (!through.empty()) {
            EXPECT_EQ(read_file("t.bak"), through);
        }
        for (const std::string& name : names_in(".")) EXPECT_NE(name[0], '.') << name << " left behind";
    }
}

// Only a regular file is an input; anything else is refused before it is
// opened, so a FIFO cannot hang the run.
TEST_F(FilesTest, InputMustBeARegularFile) {
    struct Case {
        const char* name;
        std::function<bool()> setup;
        const char* reason;
        bool needs_root;
    };
    // Two cases reach their obstacle through a link, so the reason must describe what the link
    // leads to. In the last one "file" is a regular file, and the path file/x cannot be followed
    // through it.
    const Case cases[] = {
        {"a directory", [] { return fs::create_directory("x.inc"); }, "c'est un dossier", false},
        {"a FIFO", [] { return mkfifo("x.inc", 0666) == 0; }, "c'est un tube nommé (FIFO), pas un fichier ordinaire", false},
        {"a device", [] { return make_device("x.inc"); }, "c'est un périphérique, pas un fichier ordinaire", true},
        {"a link to a device", [] { return make_device("null") && (fs::create_symlink("null", "x.inc"), true); },
         "c'est un périphérique, pas un fichier ordinaire", true},
        {"a path through a file", [] { return write_file("file", ""), fs::create_symlink("file/x", "x.inc"), true; },
         "un élément du chemin n'est pas un dossier", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        if (c.needs_root && geteuid() != 0) continue;
        ASSERT_TRUE(c.setup());
        // symlink_status does not follow links, so for the link cases the later comparison asks
        // that "x.inc" is still a link.
        const auto kind = fs::symlink_status("x.inc").type();
        std::ostringstream screen;
        EXPECT_EQ(MAIN_SEQUENCE("x.inc", screen), 1);
        EXPECT_EQ(after_credits(screen.str()), "Erreur: Lecture impossible du fichier \"x.inc\": " + std::string(c.reason) + ".\n");
        EXPECT_EQ(fs::symlink_status("x.inc").type(), kind);
    }
}

// A name is shown as UTF-8, its control characters visibly.
TEST_F(FilesTest, FileNamesInMessagesAreSafe) {
    std::ostringstream screen;
    // No such file is created; the message for a missing file is only the means to get the name
    // shown. The two bytes of the accented letter are valid UTF-8 and pass, while the escape byte
    // and the line feed come out as the visible texts \x1b and \x0a, which keeps the message on
    // one line.
    EXPECT_EQ(MAIN_SEQUENCE("sc\xc3\xa8ne\x1b[2J\n.inc", screen), 1);
    EXPECT_EQ(after_credits(screen.str()),
              "Erreur: Lecture impossible du fichier \"sc\xc3\xa8ne\\x1b[2J\\x0a.inc\": fichier ou dossier introuvable.\n");
}

// A stop at line 501 keeps the lines written in a fresh "t.bak"; a "t.bak"
// that is there already is kept, and the lines go to a file the message names.
TEST_F(FilesTest, LinesBeforeAStopNeverReplaceATBak) {
    std::string too_long;
    for (int i = 1; i <= 501; ++i) too_long += "box\r\n";
    // The two credit lines and 500 of the 501 input lines: everything written before the stop.
    const std::string kept = test::lines({test::kCredit1, test::kCredit2}) + too_long.substr(5);
    write_file("t.bak", "mine");
    const Run r = run(too_long);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.file, too_long);
    EXPECT_EQ(read_file("t.bak"), "mine");
    std::string other;
    // The name varies from run to run, so it is found by leaving out the two known ones.
    for (const std::string& name : names_in(".")) {
        if (name != "t.bak" && name != "scene.inc") other = name;
    }
    // Only the length can be checked, 12 characters with six that vary. If no file was found,
    // other is empty and the test ends here.
    ASSERT_EQ(other.size(), std::string("t-XXXXXX.bak").size()) << other;
    EXPECT_EQ(read_file(other), kept);
    EXPECT_EQ(after_credits(r.screen), "Erreur: Trop d`identificateurs de variable (>500)., ligne: 501\n"
                                       "Les lignes écrites avant l'arrêt sont dans \"" + other +
                                           "\"; \"t.bak\" existait déjà et reste inchangé.\n");
    // The three are the input, the old "t.bak" and the file with the written lines.
    EXPECT_EQ(names_in(".").size(), 3u) << "no working file left";
}

// The input is read a stretch at a time: a line, a CR LF or the last Ctrl-Z
// across the end of a stretch reads as it would from the whole file.
TEST_F(FilesTest, LinesAcrossTheReadStretchesReadAsWhole) {
    // The byte after these 65535 is the 65536th, so in the first four cases a line end or a CR
    // falls exactly there and the rest of the text lies beyond it.
    const std::string x(65535, 'x');
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::pair<std::string, std::string>> lines;  // text and end
    };
    // A last line without an end of its own takes the end of the line before: b gets CR LF in the
    // second case. A Ctrl-Z is dropped only as the very last byte; standing alone there, it makes
    // no line at all.
    const Case cases[] = {
        {"a line end at the edge", x + "\ny\x1A", {{x, "\n"}, {"y", "\n"}}},
        {"CR and LF on two sides", x + "\r\nb", {{x, "\r\n"}, {"b", "\r\n"}}},
        {"a Ctrl-Z past the edge, not the last byte", x + "\n\x1Az", {{x, "\n"}, {"\x1Az", "\n"}}},
        {"a Ctrl-Z past the edge, the last byte", x + "\n\x1A", {{x, "\n"}}},
        {"a line of several stretches", std::string(300000, 'l') + "\r\n", {{std::string(300000, 'l'), "\r\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("s.inc", c.content);
        Files files;
        files.preview = true;
        std::ostringstream screen;
        ASSERT_TRUE(OPEN_FILES(files, screen, "s.inc")) << screen.str();
        std::vector<std::pair<std::string, std::string>> lines;
        while (!input_at_end(files)) {
            const std::string line(read_line(files));
            // current_end belongs to the line just read, so it is taken before the next call of
            // read_line.
            lines.emplace_back(line, files.current_end);
        }
        // Asked after the loop, to tell an input read to its end from one where reading stopped
        // early.
        EXPECT_TRUE(INPUT_COMPLETE(files, screen));
        EXPECT_EQ(lines, c.lines);
    }
}

// The bound on a line is exact: its text (without its end or a last Ctrl-Z)
// may hold kMaxLineBytes bytes, not one more, wherever the read stretches end.
TEST_F(FilesTest, ALineMayHoldTheBoundAndNotOneByteMore) {
    const std::string most(kMaxLineBytes, 'x');
    struct Case {
        const char* name;
        std::string content;
        bool read;  // the line is read whole; otherwise the run stops at it
    };
    // A last Ctrl-Z does not count, so the third content is one byte longer than the bound and
    // still passes. A CR without an LF after it is text and does count, so the fifth is refused.
    const Case cases[] = {
        {"the bound, with LF", most + "\nb\n", true},
        {"the bound, with CR LF", most + "\r\nb\n", true},
        {"the bound, the last line with a Ctrl-Z", most + "\x1A", true},
        {"one byte more, with LF", most + "y\nb\n", false},
        {"one byte more, a CR of the text", most + "\r", false},
        {"one byte more, the last line", most + "y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("s.inc", c.content);
        Files files;
        files.preview = true;
        std::ostringstream screen;
        ASSERT_TRUE(OPEN_FILES(files, screen, "s.inc")) << screen.str();
        ASSERT_FALSE(input_at_end(files));
        const std::string_view line = read_line(files);
        EXPECT_EQ(INPUT_COMPLETE(files, screen), c.read) << screen.str();
        // A line that is too long comes back empty, not cut to the bound. The empty text alone
        // would look like a blank line; line_too_long and INPUT_COMPLETE tell the two apart.
        EXPECT_EQ(line.size(), c.read ? kMaxLineBytes : 0u);
        EXPECT_EQ(files.line_too_long, !c.read);
    }
}

}  // namespace
}  // namespace vesko
