/*
 * Runs the program's --pov37 mode on small scene files in a temporary directory and compares the
 * written file, the status and the screen text. A number declaration takes the form "#declare X =
 * n;", and an expression after "//[" is computed from the names known at that point and replaces
 * the number. Two failures are kept apart: a refusal ("Erreur:") gives status 1 and leaves the
 * file alone, while an evaluator report ("ERREUR:") keeps that line's number and gives status 0.
 * Most tables go through run_pov37 or check; the include and diff tests call MAIN_SEQUENCE
 * themselves, with their own options and streams.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "vesko/tests/test_support.h"

namespace vesko {
namespace {

namespace fs = std::filesystem;
using test::after_credits;
using test::lines;
using test::read_file;

// The credit lines of a file written with --pov37, in UTF-8.
const std::string kCredit1 = " //crédit:VESKO pour POV2.2, ORLAN.";
// These two constants have the same names as test::kCredit1 and test::kCredit2, which hold the
// plain mode's form of the lines. The test:: pair is therefore written with its qualifier
// throughout and has no using-declaration above; an unqualified kCredit1 is the UTF-8 text.
const std::string kCredit2 = " //crédit:(fonctions d'évaluation:BRUNAT)";

// Options not named here keep their defaults. Includes are not followed with them: a case in
// UnknownValuesStopTheRun has an #include of a file it does not create, and expects no
// "introuvable" line on the screen.
const RunOptions kPov37{.pov37 = true};

// Shared by the tests that need the --pov37 options and nothing more. Pov37RulesTest derives from
// it to add the check of a second run.
class Pov37PassTest : public test::InTempDir {
protected:
    // The name scene.inc is the same for each call, so a test that wants a second run passes the
    // file member of the first result as the new content. The result carries the status, the file
    // as it stands after the run and the screen text.
    Run run_pov37(const std::string& content) { return run(content, "scene.inc", kPov37); }
};

// Each case: the lines of a file (LF ends), the lines written after the
// credit lines, and what the evaluator showed.
TEST_F(Pov37PassTest, RewritesDeclarationsAndCopiesEverythingElse) {
    // Input and output are lists of lines without their ends; the loop below adds an LF to each.
    // The initializer_list members only point at arrays that live as long as the cases array, so a
    // Case must not be copied out of the test.
    struct Case {
        const char* name;
        std::initializer_list<std::string> input;
        std::initializer_list<std::string> output;
        std::string screen;
    };
    std::string many;
    // A value is put into the expression as text, which explains several cases. With N = -3, [N^2]
    // has to become (-3)^2 = 9, and [-N] has to become -(-3) = 3; without the brackets the sign
    // would bind differently. In the keyword case pi stays the constant although 3 was declared
    // for it: sin(pi/2) + abs(-1) + arctan(0) + 7 mod 2 is 1 + 1 + 0 + 1 = 3. Lines that use their
    // own name, such as N = 3 with [N+1], grow with each run, so they belong in this table and not
    // in one that is run twice.
    const Case cases[] = {
        {"the worked example",
         {"#declare R=2", "#declare D=0 //[2*r + PI]", "sphere { <0,0,0>, R }"},
         {"#declare R = 2;", "#declare D = 7.141592653589793; //[2*r + PI]", "sphere { <0,0,0>, R }"}, ""},
        {"the plain mode's form and its tail",
         {"#declare TOP_T = 0.2;", "declare Leg_H=0 //[1.5 - TOP_T]"},
         {"#declare TOP_T = 0.2;", "#declare Leg_H = 1.3; //[1.5 - TOP_T]"}, ""},
        {"indent, semicolon, tail and blanks at the end",
         {"#declare Top_D = 2.5;", "  #declare Ball_R = 0; //[Top_D / 5] ball  "},
         {"#declare Top_D = 2.5;", "  #declare Ball_R = 0.5; //[Top_D / 5] ball"}, ""},
        {"directive case, #local, blanks before the comment and none",
         {"#Declare Box_S=0.5", "\t#local  Half=0.5   // half [m]", "#declare Q = 0;//[Half*2]  note"},
         {"#declare Box_S = 0.5;", "\t#local Half = 0.5;   // half [m]", "#declare Q = 1; //[Half*2]  note"}, ""},
        {"the value's sign is read", {"#declare N = -3; //[N*2]"}, {"#declare N = -6; //[N*2]"}, ""},
        {"a negative value enters in brackets",
         {"#declare N = -3;", "#declare X=0 //[2*N]", "#declare Y=0 //[N^2]", "#declare Z=0 //[-N]"},
         {"#declare N = -3;", "#declare X = -6; //[2*N]", "#declare Y = 9; //[N^2]", "#declare Z = 3; //[-N]"}, ""},
        {"a point without a digit before it enters with a 0",
         {"#declare H = .5;", "#declare G = -.5;", "#declare X=0 //[H*4 + G]"},
         {"#declare H = .5;", "#declare G = -.5;", "#declare X = 1.5; //[H*4 + G]"}, ""},
        {"values beyond 32 bits enter as reals",
         {"#declare C = 2147483648;", "#declare X=0 //[C+1]"},
         {"#declare C = 2147483648;", "#declare X = 2147483649; //[C+1]"}, ""},
        {"keywords in any case; a declared keyword stays the keyword",
         {"#declare pi = 3;", "#declare X=0 //[Sin(pi/2) + abs(0-1) + ARCTAN(0) + 7 mod 2]"},
         {"#declare pi = 3;", "#declare X = 3; //[Sin(pi/2) + abs(0-1) + ARCTAN(0) + 7 mod 2]"}, ""},
        {"names are found in any case and written as they are",
         {"#declare Pillar_R = 0.25;", "#declare Pillar_D=0 //[2*PILLAR_R]"},
         {"#declare Pillar_R = 0.25;", "#declare Pillar_D = 0.5; //[2*PILLAR_R]"}, ""},
        {"a name declared again: the latest one above counts",
         {"#declare C = 1;", "#if (C > 0)", "  #declare C = 5;", "#end", "#declare X=0 //[C*2]", "#declare C = 2;",
          "#declare Y=0 //[C*2]"},
         {"#declare C = 1;", "#if (C > 0)", "  #declare C = 5;", "#end", "#declare X = 10; //[C*2]", "#declare C = 2;",
          "#declare Y = 4; //[C*2]"}, ""},
        {"its own name sees the line's value before the run", {"#declare N = 3; //[N+1]"},
         {"#declare N = 4; //[N+1]"}, ""},
        {"blanks and tabs inside an expression are kept", {"#declare X=0 //[ 1\t+ 2 ]"},
         {"#declare X = 3; //[ 1\t+ 2 ]"}, ""},
        {"other lines are copied byte for byte",
         {"#declare P = <1, 2, 3>;", "#declare A = 1/3;", "#declare Col = rgb <1, 0.5, 0>; // x [m]",
          "#include \"colors.inc\"", "#if (P.x > 1) // declare", "#declare U = \"//[x]\";", "#declare S=\"\xe9\";",
          "  sphere { 0, 1 } // \x82t\xE9 [x]", "#declare e = 1e3;", "#declareX=1"},
         {"#declare P = <1, 2, 3>;", "#declare A = 1/3;", "#declare Col = rgb <1, 0.5, 0>; // x [m]",
          "#include \"colors.inc\"", "#if (P.x > 1) // declare", "#declare U = \"//[x]\";", "#declare S=\"\xe9\";",
          "  sphere { 0, 1 } // \x82t\xE9 [x]", "#declare e = 1e3;", "#declareX=1"}, ""},
        {"block comments are copied, nested ones too",
         {"/* #declare Z = 0; //[Undeclared]", "  /* inner */ #declare Y = <1>; //[1]", "*/ #declare W=1",
          "#declare R=2 /* c"},
         {"/* #declare Z = 0; //[Undeclared]", "  /* inner */ #declare Y = <1>; //[1]", "*/ #declare W=1",
          "#declare R=2 /* c"}, ""},
        {"after a report the number as written stays",
         {"#declare X = 12.; //[1/0]", "#declare Y=0 //[X+1]"}, {"#declare X = 12.; //[1/0]", "#declare Y = 13; //[X+1]"},
         "1/ _ 0\nERREUR: Division par zéro\n"},
        {"the report shows the substituted text",
         {"#declare N = -2;", "#declare X = 1; //[N/0]"}, {"#declare N = -2;", "#declare X = 1; //[N/0]"},
         "(-2)/ _ 0\nERREUR: Division par zéro\n"},
        {"a report at a UTF-8 character shows its first byte's glyph",
         {"#declare X = 1; //[2 × 3]"}, {"#declare X = 1; //[2 × 3]"}, "2  _ ├\nERREUR: Symbole Inconnu\n"},
    };
    // A report from the evaluator does not fail the run, so status 0 is expected even for the
    // cases with screen text. In that text " _ " stands before the symbol where the evaluation
    // stopped. For [2 × 3] the symbol is the first UTF-8 byte of ×, 0xC3, which is ├ in code page
    // 437.
    for (const Case& c : cases) {
        // The input lists hold no credit lines, so the run has to add both in front. They end in
        // LF here because they take the end of the file's first line.
        std::string expected = lines({kCredit1, kCredit2}, "\n");
        for (const std::string& line : c.output) expected += line + "\n";
        const Run r = run_pov37(lines(c.input, "\n"));
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.screen;
        EXPECT_EQ(r.file, expected) << c.name;
        EXPECT_EQ(after_credits(r.screen), c.screen) << c.name;
        // No file of this name may be left in the directory after a run, whether it succeeded or
        // was refused; the table of refusals makes the same check.
        EXPECT_FALSE(fs::exists("t.bak")) << c.name;
    }
}

// Whole files in, whole files out: line ends, the file's end and the credit lines.
TEST_F(Pov37PassTest, KeepsEachLinesOwnLineEndAndTheCredits) {
    // The credit lines as the plain mode writes them, with CR LF. A run with --pov37 has to
    // recognise them and replace them by the UTF-8 pair, not add a second pair above.
    const std::string cp437_credits = test::kCredit1 + "\r\n" + test::kCredit2 + "\r\n";
    const std::string crlf = kCredit1 + "\r\n" + kCredit2 + "\r\n";
    const std::string lf = kCredit1 + "\n" + kCredit2 + "\n";
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    // The first line decides the end of the added credit lines and of a last line that has none:
    // "a\nb\r\nc" gets LF in both places although its second line ends in CR LF. Held blank lines
    // come back with their own ends, mixed or not. In the case with another credit line the
    // literal is split after \x82 because the d that follows is a hexadecimal digit and would be
    // read as part of the escape.
    const Case cases[] = {
        {"empty file", "", ""},
        {"each line keeps its end", "#declare R=2\r\n#declare S=3\nbox\r\n",
         crlf + "#declare R = 2;\r\n#declare S = 3;\nbox\r\n"},
        {"the credit lines get the first line's end", "a\nb\r\n", lf + "a\nb\r\n"},
        {"a last line without an end gets the first line's", "a\nb\r\nc", lf + "a\nb\r\nc\n"},
        {"no line end at all: CR LF", "#declare R=2", crlf + "#declare R = 2;\r\n"},
        {"final Ctrl-Z dropped", "a\r\n\x1a", crlf + "a\r\n"},
        {"a lone CR is a character", "a\rb\n", lf + "a\rb\n"},
        {"the plain mode's credit lines come back in UTF-8", cp437_credits + "#declare R=2\n",
         crlf + "#declare R = 2;\n"},
        {"UTF-8 credit lines are kept", lf + "#declare R=2\n", lf + "#declare R = 2;\n"},
        {"another credit line is kept as it is", " //cr\x82" "dit: me\n#declare R=2\n",
         " //cr\x82" "dit: me\n#declare R = 2;\n"},
        {"only the first line counts as the credit line", "a\n" + lf, lf + "a\n" + lf},
        {"a held declaration and its blank lines keep their ends", "box\n#declare W = 5\r\n\n\t\r\n  + 3;\n",
         lf + "box\n#declare W = 5\r\n\n\t\r\n  + 3;\n"},
        {"also when nothing continues it", "box\n#declare W = 5\r\n\nsphere\r\n", lf + "box\n#declare W = 5;\r\n\nsphere\r\n"},
        {"a held last line", "box\n\n#declare W = 5", lf + "box\n\n#declare W = 5;\n"},
    };
    for (const Case& c : cases) {
        const Run r = run_pov37(c.input);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.file, c.output) << c.name;
    }
}

// Every refusal: its line, status 1, the file byte for byte as it was.
TEST_F(Pov37PassTest, RefusalsLeaveTheFileUnchanged) {
    struct Case {
        const char* name;
        std::string input;
        std::string line;
    };
    const Case cases[] = {
        {"two spellings match ignoring case, none exactly", "#declare NR = 18;\n#local Nr = 0;\n#declare X = 0; //[nr]\n",
         "Erreur: Double déclaration de variable. \"nr\", ligne: 3"},
        {"an undeclared name as written", "#declare X=0 //[2*Rayon]\n",
         "Erreur: Variable non déclarée. \"Rayon\", ligne: 1"},
        {"a name used before its declaration", "#declare X=0 //[Y]\n#declare Y=1\n",
         "Erreur: Variable non déclarée. \"Y\", ligne: 1"},
        {"a vector vesko cannot compute enters no table", "#declare A = <1, 2, Q>;\n#declare X=0 //[A*3]\n",
         "Erreur: Variable non déclarée. \"A\", ligne: 2"},
        {"a vector with an expression comment", "#declare P = <1, 2, 3>; //[1]\n",
         "Erreur: Valeur numérique uniquement!!! \"#declare P = <1, 2, 3>; //[1]\", ligne: 1"},
        {"a colour with an expression comment", "#declare C = rgb <1, 0, 0>; //[red]\n",
         "Erreur: Valeur numérique uniquement!!! \"#declare C = rgb <1, 0, 0>; //[red]\", ligne: 1"},
        {"shown as UTF-8, controls visible", "box\r\n#declare T = \"\xc3\xa9\x1b[2J\"; //[1]\r\n",
         "Erreur: Valeur numérique uniquement!!! \"#declare T = \"é←[2J\"; //[1]\", ligne: 2"},
        {"an expression comment on a continued declaration", "box\n#declare W = 5 //[2+2]\n\n  + 3;\n",
         "Erreur: Valeur numérique uniquement!!! \"#declare W = 5 //[2+2]\", ligne: 2"},
        {"a held declaration reports its own line", "#declare W = 5 //[Q]\n\nbox\n",
         "Erreur: Variable non déclarée. \"Q\", ligne: 1"},
        {"two declarations on a line with an expression comment", "#declare A = 0; #declare B = 0; //[1]\n",
         "Erreur: Valeur numérique uniquement!!! \"#declare A = 0; #declare B = 0; //[1]\", ligne: 1"},
        {"a name declared only in a branch that does not run", "#if (0)\n  #declare A = 1;\n#end\n#declare X = 0; //[A]\n",
         "Erreur: Variable non déclarée. \"A\", ligne: 4"},
        {"no closing bracket", "#declare Q = 0; //[1+2\n",
         "Erreur:  l`expression doit se trouver entre accolades: [ et ] ., ligne: 1"},
        {"an empty expression", "#declare Q = 0; //[]\n", "Erreur: Chaine VIDE!, ligne: 1"},
        {"a blank expression", "#declare Q = 0; //[ \t ]\n", "Erreur: Chaine VIDE!, ligne: 1"},
        {"line numbers count the credit lines", lines({kCredit1, kCredit2}, "\n") + "#declare Q = 0; //[]\n",
         "Erreur: Chaine VIDE!, ligne: 3"},
    };
    for (const Case& c : cases) {
        const Run r = run_pov37(c.input);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(after_credits(r.screen), c.line + "\n") << c.name;
        // The comparison is with the raw input, so it also shows that no credit lines were added
        // and that declarations above the refused line were not rewritten.
        EXPECT_EQ(r.file, c.input) << c.name;
        EXPECT_FALSE(fs::exists("t.bak")) << c.name;
    }
}

// The rules of POV-Ray's files, one table each: the lines of a file, the
// lines written after the credit lines, what the evaluator showed. Every
// written file is run a second time and must come back unchanged.
class Pov37RulesTest : public Pov37PassTest {
protected:
    // Has the same layout as the Case in the first test, but is a member so that the derived tests
    // can pass braced tables to check. The arrays behind the lists live until the call to check
    // ends; keeping a Case beyond that would leave dangling pointers.
    struct Case {
        const char* name;
        std::initializer_list<std::string> input;
        std::initializer_list<std::string> output;
        std::string screen;
    };
    // Runs each case twice. An expression that refers to the name on its own line changes its
    // value at each run and so cannot be put into these tables.
    void check(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            std::string expected = lines({kCredit1, kCredit2}, "\n");
            for (const std::string& line : c.output) expected += line + "\n";
            const Run r = run_pov37(lines(c.input, "\n"));
            EXPECT_EQ(r.status, 0) << c.name << "\n" << r.screen;
            EXPECT_EQ(r.file, expected) << c.name;
            EXPECT_EQ(after_credits(r.screen), c.screen) << c.name;
            // The second input already starts with the credit lines, so this run also proves that
            // they are not added again. Only the file is compared: a line such as [1/0] is
            // evaluated and reported anew.
            const Run second = run_pov37(r.file);
            EXPECT_EQ(second.file, r.file) << c.name << ": the second run";
        }
    }
};

// Included files: where they are looked for, and those that are not followed.
TEST_F(Pov37PassTest, ReadsTheNamesOfIncludedFiles) {
    fs::create_directories("lib");
    fs::create_directories("sub");
    // Both files declare the same name with different values, 3 in lib and 4 in sub, so the value
    // written for X shows which directory was used.
    test::write_file("lib/sizes.inc", "#declare Base = 3;\n");
    test::write_file("sub/sizes.inc", "#declare Base = 4;\n");
    // The file includes itself before it declares S. The inner #include has to be skipped with a
    // message and the reading has to go on, or S would stay unknown.
    test::write_file("self.inc", "#include \"self.inc\"\n#declare S = 1;\n");
    // Each file sets Depth to its own number before it includes the next one. chain0 is at depth 1
    // and chain31 at depth 32, the last that is read, so Depth ends as 31 and the message names
    // chain32. The files from chain32 on exist, which shows that the limit stops the reading and
    // not a missing file.
    for (int i = 0; i < 40; ++i) {
        test::write_file("chain" + std::to_string(i) + ".inc",
                         "#declare Depth = " + std::to_string(i) + ";\n#include \"chain" + std::to_string(i + 1) + ".inc\"\n");
    }
    // Opening a FIFO for reading waits until some process opens it for writing, and here none
    // does. The program has to refuse it by its type; otherwise the test would hang instead of
    // failing.
    ASSERT_EQ(mkfifo("fifo.inc", 0600), 0);
    const RunOptions lib{.pov37 = true, .includes = true, .library = {"lib"}};
    // The directories are searched from left to right, so sub wins with 4. One is written with a
    // slash at its end and one without, and both forms have to work.
    const RunOptions both{.pov37 = true, .includes = true, .library = {"sub/", "lib"}};
    const RunOptions off{.pov37 = true, .includes = false, .library = {"lib"}};
    struct Case {
        const char* name;
        std::string input;
        RunOptions options;
        std::string value;   // the value written for X, or empty: the run stops
        std::string screen;  // after the credit lines
    };
    const std::string ask = "#include \"sizes.inc\"\n#declare X = 0; //[Base]\n";
    // An include that could not be read leaves doubt about later conditions: N might have been
    // declared in it, so "#ifndef (N)" cannot be decided and N has no value, although the branch
    // would set it to 1. The FIFO case still succeeds because [1] uses no name. On Linux
    // /proc/self/mem can be opened but a read at its start fails, which gives a file that opens
    // and then cannot be read. Messages give the line of the #include in the scene, also for a
    // file nested deep below it.
    const Case cases[] = {
        {"from a library directory", ask, lib, "3", ""},
        {"the directories in their order", ask, both, "4", ""},
        {"the included value replaces an earlier one", "#declare Base = 9;\n" + ask, lib, "3", ""},
        {"not followed with --no-include", ask, off, "", "Erreur: Variable non déclarée. \"Base\", ligne: 2\n"},
        {"one not found is reported once",
         "#include \"none.inc\"\n#include \"none.inc\"\n#ifndef (N) #declare N = 1; #end\n#declare X = 0; //[N]\n", lib,
         "", "ATTENTION! \"none.inc\" introuvable ou illisible: ses noms sont inconnus, ligne: 1\n"
             "Erreur: Variable non déclarée. \"N\", ligne: 4\n"},
        {"not in a macro body, which runs when called", "#macro M()\n  #include \"sizes.inc\"\n#end\n#declare X = 0; //[Base]\n",
         lib, "", "Erreur: Variable non déclarée. \"Base\", ligne: 4\n"},
        {"a FIFO is refused", "#include \"fifo.inc\"\n#declare X = 0; //[1]\n", lib, "1",
         "ATTENTION! \"fifo.inc\" introuvable ou illisible: ses noms sont inconnus, ligne: 1\n"},
        {"one that cannot be read to its end is reported",
         "#include \"/proc/self/mem\"\n#ifndef (N) #declare N = 1; #end\n#declare X = 0; //[N]\n", lib, "",
         "ATTENTION! \"/proc/self/mem\" introuvable ou illisible: ses noms sont inconnus, ligne: 1\n"
         "Erreur: Variable non déclarée. \"N\", ligne: 3\n"},
        {"a file including itself", "#include \"self.inc\"\n#declare X = 0; //[S]\n", lib, "1",
         "ATTENTION! \"self.inc\" s'inclut lui-même: non relu, ligne: 1\n"},
        {"nested beyond 32", "#include \"chain0.inc\"\n#declare X = 0; //[Depth]\n", lib, "31",
         "ATTENTION! \"chain32.inc\" inclus plus de 32 fois en profondeur: non lu, ligne: 1\n"},
    };
    for (const Case& c : cases) {
        // The scene is written directly and the other files stay in place from case to case, since
        // all the cases share the directory prepared above.
        test::write_file("scene.inc", c.input);
        std::ostringstream screen;
        const int status = MAIN_SEQUENCE("scene.inc", screen, c.options);
        EXPECT_EQ(after_credits(screen.str()), c.screen) << c.name;
        EXPECT_EQ(status, c.value.empty() ? 1 : 0) << c.name;
        if (!c.value.empty()) {
            // Only the start of the line for X is searched, up to "//[", so one pattern serves all
            // the expressions. The bracket keeps a plain declaration of X from matching.
            EXPECT_NE(read_file("scene.inc").find("#declare X = " + c.value + "; //["), std::string::npos)
                << c.name << "\n" << read_file("scene.inc");
        }
    }
    // Included files are read for their names only; the run must not rewrite them or give them
    // credit lines.
    EXPECT_EQ(read_file("lib/sizes.inc"), "#declare Base = 3;\n");
}

// What vesko writes around branches, bodies and continued declarations.
TEST_F(Pov37RulesTest, BranchesBodiesAndContinuedDeclarations) {
    // Writing a line and knowing its name are separate steps. In the branch under "#if (0)" the
    // line is rewritten to A = 5, yet X gets 1 because the branch does not run. In the macro body
    // the latest #local counts, so In is 98, while X outside it sees R = 1. With Pi = 3 declared,
    // [Pi] matches exactly and gives 3; [PI] and [pi] do not, and then the constant comes before a
    // match that ignores case.
    check({
        {"a comment line before a line that does not go on: the ; is added",
         {"#declare B = 5", "// a note", "", "#declare C = 1;"}, {"#declare B = 5;", "// a note", "", "#declare C = 1;"}, ""},
        {"a line of a branch that does not run is written, its name left as it was",
         {"#declare A = 1;", "#if (0)", "  #declare A = 0; //[5]", "#end", "#declare X = 0; //[A]"},
         {"#declare A = 1;", "#if (0)", "  #declare A = 5; //[5]", "#end", "#declare X = 1; //[A]"}, ""},
        {"#local in a macro body: the body sees it, the file does not",
         {"#declare R = 1;", "#macro M()", "  #local R = 99;", "  #local R = 98;", "  #declare In = 0; //[R]",
          "#end", "#declare X = 0; //[R]"},
         {"#declare R = 1;", "#macro M()", "  #local R = 99;", "  #local R = 98;", "  #declare In = 98; //[R]",
          "#end", "#declare X = 1; //[R]"}, ""},
        {"the case fallback does not win over vesko's word",
         {"#declare Pi = 3;", "#declare X = 0; //[PI]", "#declare Y = 0; //[pi*0 + Pi]"},
         {"#declare Pi = 3;", "#declare X = 3.141592653589793; //[PI]", "#declare Y = 3; //[pi*0 + Pi]"}, ""},
        {"a declaration that goes on in a block comment's line",
         {"#declare T = 2;", "#declare B = T /* first", "  still a comment */ * 3", "  ;", "#declare X = 0; //[B]"},
         {"#declare T = 2;", "#declare B = T /* first", "  still a comment */ * 3", "  ;", "#declare X = 6; //[B]"}, ""},
    });
}

// The blank decides: "//[" opens an expression and "// [" is an ordinary comment. If "// [2]
// footnote" were read as an expression, N = 5 would silently become 2. The declaration before an
// ordinary comment still gets its normal form, as L = 2 does when the semicolon is added.
TEST_F(Pov37RulesTest, ExpressionCommentsStartWithSlashSlashBracket) {
    check({
        {"a footnote marker", {"#declare Zr = 1.92; // [1]    NOT Zircon!"}, {"#declare Zr = 1.92; // [1]    NOT Zircon!"}, ""},
        {"a footnote keeps the value", {"#declare N = 5; // [2] footnote"}, {"#declare N = 5; // [2] footnote"}, ""},
        {"a unit and a reference", {"#declare L = 2 // [cm]", "#local K = 1; // see [2]"},
         {"#declare L = 2; // [cm]", "#local K = 1; // see [2]"}, ""},
        {"a vector with such a comment is copied", {"#declare P = <1, 2>; // [m]"}, {"#declare P = <1, 2>; // [m]"}, ""},
        {"the expression comment as the mode writes it", {"#declare Q = 0; //[1+1] two"}, {"#declare Q = 2; //[1+1] two"}, ""},
    });
}

// An exact match comes first, so NR and Nr can live side by side: 18 + 2*0 = 18. The keyword sum
// is 2 + 9 + 0 + 1 + 2 = 14. In the last case min and on in lower case are POV-Ray's words, while
// Min and On are the declared names and Int falls back to INT: 2 + 5 + 3 + 1 + 4 = 15.
TEST_F(Pov37RulesTest, NamesAreCaseSensitiveWithAFallback) {
    check({
        {"two names that differ in case", {"#declare NR = 18;", "#declare Nr = 0;", "#declare X = 0; //[NR + 2*Nr]"},
         {"#declare NR = 18;", "#declare Nr = 0;", "#declare X = 18; //[NR + 2*Nr]"}, ""},
        {"the one name that matches ignoring case", {"#declare R = 2;", "#declare D = 0; //[2*r]"},
         {"#declare R = 2;", "#declare D = 4; //[2*r]"}, ""},
        {"vesko's keywords in any case", {"#declare X = 0; //[Sqrt(4) + sqr(3) + Pi - PI + 7 mod 2 + trunc(2.5)]"},
         {"#declare X = 14; //[Sqrt(4) + sqr(3) + Pi - PI + 7 mod 2 + trunc(2.5)]"}, ""},
        {"POV-Ray's words only in lower case",
         {"#declare Min = 2;", "#declare INT = 3;", "#declare On = 4;", "#declare X = 0; //[Min + min(5, 6) + Int + on + On]"},
         {"#declare Min = 2;", "#declare INT = 3;", "#declare On = 4;", "#declare X = 15; //[Min + min(5, 6) + Int + on + On]"}, ""},
    });
}

TEST_F(Pov37RulesTest, ContinuedDeclarationsAreCopied) {
    check({
        {"a sum on the next line", {"#declare Width = 5", "   + 3;", "#declare W = 1;"},
         {"#declare Width = 5", "   + 3;", "#declare W = 1;"}, ""},
        {"blank lines between", {"#declare W = 5", "", "\t", "  * 2;"}, {"#declare W = 5", "", "\t", "  * 2;"}, ""},
        {"every operator and the bracket",
         {"#declare A = 1", "- 1;", "#declare B = 1", "/2;", "#declare C = 1", "^2", "#declare D = 1", "& 1",
          "#declare E = 1", "| 1", "#declare F = 1", "< 2", "#declare G = 1", "> 2", "#declare H = 1", "= 1",
          "#declare I = 1", "? 1 : 2", "#declare J = 1", ": 2", "#declare K = (1", ")"},
         {"#declare A = 1", "- 1;", "#declare B = 1", "/2;", "#declare C = 1", "^2", "#declare D = 1", "& 1",
          "#declare E = 1", "| 1", "#declare F = 1", "< 2", "#declare G = 1", "> 2", "#declare H = 1", "= 1",
          "#declare I = 1", "? 1 : 2", "#declare J = 1", ": 2", "#declare K = (1", ")"}, ""},
        {"a comment on the next line does not continue", {"#declare W = 5", "// note", "/* c */", "#declare V = 6"},
         {"#declare W = 5;", "// note", "/* c */", "#declare V = 6;"}, ""},
        {"an expression without a semicolon that ends", {"#declare W = 4;", "#declare D = W/2", "", "#declare X = 0; //[D]"},
         {"#declare W = 4;", "#declare D = W/2", "", "#declare X = 2; //[D]"}, ""},
    });
}

// The word operators need whole operands up to 2^53, beyond which a double no longer holds every
// integer; 1e16 is therefore refused. DIV cuts towards zero and MOD takes the sign of the first
// operand: -7 gives -3 and -1. 2^53 OR 1 would be 9007199254740993, which no double holds, so the
// result rounds back to 9007199254740992. For [2R] with R = 2, plain text replacement would make
// 22, which is why the name is refused there.
TEST_F(Pov37RulesTest, NumbersAreDoubles) {
    check({
        {"exponents", {"#local Min = 10e15;", "#declare E = 2.5E+4;", "#declare X = 0; //[Min/1e15 + E*1e-3]"},
         {"#local Min = 10e15;", "#declare E = 2.5E+4;", "#declare X = 35; //[Min/1e15 + E*1e-3]"}, ""},
        {"no 32-bit wrapping", {"#declare X = 0; //[100000*100000]"}, {"#declare X = 10000000000; //[100000*100000]"}, ""},
        {"integer operators on whole values",
         {"#declare A = 0; //[4 MOD 2.0]", "#declare B = 0; //[(0-7) DIV 2]", "#declare C = 0; //[(0-7) MOD 2]",
          "#declare D = 0; //[(0-1) AND 255]", "#declare E = 0; //[9007199254740992 OR 1]"},
         {"#declare A = 0; //[4 MOD 2.0]", "#declare B = -3; //[(0-7) DIV 2]", "#declare C = -1; //[(0-7) MOD 2]",
          "#declare D = 255; //[(0-1) AND 255]", "#declare E = 9007199254740992; //[9007199254740992 OR 1]"}, ""},
        {"a real operand", {"#declare A = 1; //[7.5 MOD 2]"}, {"#declare A = 1; //[7.5 MOD 2]"},
         "7.5 MOD  _ 2\nERREUR: Opérateur réservé aux entiers\n"},
        {"beyond 2^53", {"#declare A = 1; //[1e16 DIV 3]"}, {"#declare A = 1; //[1e16 DIV 3]"},
         "1e16 DIV  _ 3\nERREUR: Opérateur réservé aux entiers\n"},
        {"powers", {"#declare A = 0; //[(0-3)^2]", "#declare B = 0; //[2^(0-1)]", "#declare C = 0; //[0.5^3]"},
         {"#declare A = 9; //[(0-3)^2]", "#declare B = 0.5; //[2^(0-1)]", "#declare C = 0.125; //[0.5^3]"}, ""},
        {"a negative base", {"#declare A = 1; //[(0-8)^(1/3)]"}, {"#declare A = 1; //[(0-8)^(1/3)]"},
         "(0-8)^ _ (\nERREUR: Premier terme négatif\n"},
        {"a name glued to a number is refused, not glued to its value", {"#declare R = 2;", "#declare D = 0; //[2R]"},
         {"#declare R = 2;", "#declare D = 0; //[2R]"}, "2 _ R\nERREUR: Identificateur inconnu\n"},
        {"a result that is not finite keeps the value", {"#declare A = 1; //[1e308*10]"}, {"#declare A = 1; //[1e308*10]"},
         "1e308* _ 1\nERREUR: Dépassement de capacité\n"},
    });
}

// int cuts towards zero while floor goes down: -2 - 3 + 3 + 3 = 1. The function mod accepts reals,
// so mod(7.5, 2) is 1.5, unlike the operator in "7.5 MOD 2", which is refused. The place of the
// mark depends on the error: a value outside the domain is marked at the start of the function's
// first argument, a wrong number of arguments at the symbol where the comma or the closing bracket
// was expected.
TEST_F(Pov37RulesTest, ComputesPovRaysFunctions) {
    check({
        {"powers and bounds",
         {"#declare A = 0; //[pow(2, 10) + min(3, 1, 2) + max(1, 5, 3)]",
          "#declare B = 0; //[int(-2.7) + floor(-2.5) + ceil(2.1) + abs(-3)]"},
         {"#declare A = 1030; //[pow(2, 10) + min(3, 1, 2) + max(1, 5, 3)]",
          "#declare B = 1; //[int(-2.7) + floor(-2.5) + ceil(2.1) + abs(-3)]"}, ""},
        {"angles and logarithms",
         {"#declare A = 0; //[degrees(pi)]", "#declare B = 0; //[radians(180)]", "#declare C = 0; //[log(1000) + ln(1)]",
          "#declare D = 0; //[atan2(1, 1)*4]", "#declare E = 0; //[cosh(0) + tanh(0) + asinh(0) + acos(1) + asin(0)]"},
         {"#declare A = 180; //[degrees(pi)]", "#declare B = 3.141592653589793; //[radians(180)]",
          "#declare C = 3; //[log(1000) + ln(1)]", "#declare D = 3.141592653589793; //[atan2(1, 1)*4]",
          "#declare E = 1; //[cosh(0) + tanh(0) + asinh(0) + acos(1) + asin(0)]"}, ""},
        {"mod and div as functions and as operators",
         {"#declare A = 0; //[mod(7.5, 2)]", "#declare B = 0; //[div(7.5, 2)]", "#declare C = 0; //[mod(7, 2) + 7 mod 2]",
          "#declare D = 0; //[mod(-7.5, 2)]"},
         {"#declare A = 1.5; //[mod(7.5, 2)]", "#declare B = 3; //[div(7.5, 2)]", "#declare C = 2; //[mod(7, 2) + 7 mod 2]",
          "#declare D = -1.5; //[mod(-7.5, 2)]"}, ""},
        {"the constants", {"#declare A = 0; //[true + yes + on + false + no + off]"},
         {"#declare A = 3; //[true + yes + on + false + no + off]"}, ""},
        {"a domain error", {"#declare A = 1; //[acos(2)]"}, {"#declare A = 1; //[acos(2)]"},
         "acos( _ 2\nERREUR: ACOS(hors de -1..1)\n"},
        {"mod by zero", {"#declare A = 1; //[mod(1, 0)]"}, {"#declare A = 1; //[mod(1, 0)]"},
         "mod( _ 1\nERREUR: Division par zéro\n"},
        {"int beyond 32 bits", {"#declare A = 1; //[int(3e10)]"}, {"#declare A = 1; //[int(3e10)]"},
         "int( _ 3\nERREUR: Valeur hors des limites des entiers\n"},
        {"a missing argument", {"#declare A = 1; //[atan2(1)]"}, {"#declare A = 1; //[atan2(1)]"},
         "atan2(1 _ )\nERREUR: Symbole , attendu\n"},
        {"one too many", {"#declare A = 1; //[sin(1, 2)]"}, {"#declare A = 1; //[sin(1, 2)]"},
         "sin(1 _ ,\nERREUR: Symbole ) attendu\n"},
    });
}

// The declarations with expressions are copied as they stand, without new spacing; only their
// values are kept for the lines below. In the third case H is pow(4, 2) + sqrt(4) = 18. The D of
// the macro body depends on a parameter and has no value, but the later D = 6/2 outside the body
// does, so X is 3.
TEST_F(Pov37RulesTest, ComputedDeclarationsAreKnownByName) {
    check({
        {"an expression of names above", {"#declare W = 4;", "#declare D = W/2;", "#declare X = 0; //[D/5]"},
         {"#declare W = 4;", "#declare D = W/2;", "#declare X = 0.4; //[D/5]"}, ""},
        {"one third", {"#declare A = 1/3;", "#declare X = 0; //[A*3]"}, {"#declare A = 1/3;", "#declare X = 1; //[A*3]"}, ""},
        {"POV-Ray's functions, #local, a comment, the line as it stands",
         {"#local  H=pow(4, 2) + sqrt( 4 ) ;  // h", "#declare X = 0; //[H]"},
         {"#local  H=pow(4, 2) + sqrt( 4 ) ;  // h", "#declare X = 18; //[H]"}, ""},
        {"computed inside #if, which is no body",
         {"#declare W = 1;", "#if (W > 0)", "  #declare V = W*3;", "#end", "#declare X = 0; //[V]"},
         {"#declare W = 1;", "#if (W > 0)", "  #declare V = W*3;", "#end", "#declare X = 3; //[V]"}, ""},
        {"after the body's #end", {"#macro M(P)", "  #local D = P/2;", "#end", "#declare D = 6/2;", "#declare X = 0; //[D]"},
         {"#macro M(P)", "  #local D = P/2;", "#end", "#declare D = 6/2;", "#declare X = 3; //[D]"}, ""},
    });
}

// Names that vesko cannot value: the expression that uses one stops the run.
TEST_F(Pov37PassTest, UnknownValuesStopTheRun) {
    // The member detail is the name as the expression spells it, which can differ from the
    // declaration, as w does from W. The member line is where that expression stands, not where
    // the value was lost.
    struct Case {
        const char* name;
        std::string input;
        std::string detail;
        int line;
    };
    // A declaration that cannot be computed also removes the value the name had before: after R =
    // 2 and then R = <1, 1, Q>, falling back to 2 would write a wrong number. For the same reason
    // a name set in a loop, or in a branch whose condition is unknown, has no value afterwards.
    // Ordinary declarations follow POV-Ray's own grammar, so 2^3, SQR and mod as an operator, all
    // accepted after "//[", give no value there. rgb 1e39 fits a double but is above the largest
    // single-precision number, about 3.4e38.
    const Case cases[] = {
        {"a reserved name never falls back", "#declare Clock = 1;\n#declare Y = 0; //[clock]\n", "clock", 2},
        {"a render-time value", "#declare Y = 0; //[image_width/2]\n", "image_width", 1},
        {"clock", "#declare Y = 0; //[clock]\n", "clock", 1},
        {"vesko's ^", "#declare E = 2^3;\n#declare X = 0; //[E]\n", "E", 2},
        {"vesko's function", "#declare F = SQR(2);\n#declare X = 0; //[F]\n", "F", 2},
        {"vesko's operator", "#declare F = 7 mod 2;\n#declare X = 0; //[F]\n", "F", 2},
        {"a capital POV-Ray word", "#declare F = SIN(0);\n#declare X = 0; //[F]\n", "F", 2},
        {"a comparison outside brackets", "#declare H = 2 > 1;\n#declare X = 0; //[H]\n", "H", 2},
        {"a choice outside brackets", "#declare I = 1 ? 2 : 3;\n#declare X = 0; //[I]\n", "I", 2},
        {"a macro call", "#declare J = Half(4);\n#declare X = 0; //[J]\n", "J", 2},
        {"an unknown function", "#declare K = vturbulence(2, 0.5, 6, <1, 0, 0>);\n#declare X = 0; //[K]\n", "K", 2},
        {"no case fallback in POV-Ray's expression", "#declare r2 = 1;\n#declare D = R2*2;\n#declare X = 0; //[D]\n",
         "D", 3},
        {"a division by zero", "#declare Z = 1/0;\n#declare X = 0; //[Z]\n", "Z", 2},
        {"a number beyond the doubles", "#declare Big = 1e400;\n#declare X = 0; //[Big]\n", "Big", 2},
        {"inside a macro", "#macro M(P)\n  #local D = P/2;\n#end\n#declare X = 0; //[D]\n", "D", 4},
        {"inside a loop", "#declare I = 0;\n#while (I < 3)\n  #declare I = I + 1;\n#end\n#declare X = 0; //[I]\n", "I", 5},
        {"inside #for", "#for (N, 1, 3)\n  #declare S = N*2;\n#end\n#declare X = 0; //[S]\n", "S", 4},
        {"the #for variable", "#declare N = 1;\n#for (N, 1, 3)\n#end\n#declare X = 0; //[N]\n", "N", 4},
        {"a re-declaration as a vector not computed", "#declare R = 2;\n#declare R = <1, 1, Q>;\n#declare X = 0; //[R]\n", "R", 3},
        {"a colour of an unknown name", "#declare C = rgb <0.2, 0.4, 0.6>;\n#declare C = C * Q;\n#declare X = 0; //[C.red]\n",
         "C", 3},
        {"a colour beyond single precision", "#declare C = rgb 1e39;\n#declare X = 0; //[C.red]\n", "C", 2},
        {"a vector's division by zero", "#declare V = <1, 2, 3> / <1, 0, 1>;\n#declare X = 0; //[V.x]\n", "V", 2},
        {"a branch that cannot be computed", "#declare R = 2;\n#if (Q) #declare R = 3; #end\n#declare X = 0; //[R]\n", "R", 3},
        {"every branch of it", "#declare R = 2;\n#if (clock > 1)\n#else\n  #declare R = 3;\n#end\n#declare X = 0; //[R]\n",
         "R", 6},
        {"a #switch on an unknown value",
         "#declare R = 2;\n#switch (Q)\n#case (1)\n  #declare R = 3;\n#break\n#end\n#declare X = 0; //[R]\n", "R", 7},
        {"an #ifdef after an #include", "#include \"a.inc\"\n#ifndef (R)\n  #declare R = 1;\n#end\n#declare X = 0; //[R]\n",
         "R", 5},
        {"a condition in a macro body", "#macro M(R)\n  #if (R > 1)\n    #declare S = 1;\n  #end\n#end\n#declare X = 0; //[S]\n",
         "S", 6},
        {"a name undefined in the branch that runs", "#declare R = 2;\n#if (1)\n  #undef R\n#end\n#declare X = 0; //[R]\n",
         "R", 5},
        {"#undef", "#declare R = 2;\n#undef R\n#declare X = 0; //[R]\n", "R", 3},
        {"#read", "#declare R = 2;\n#read (F, Q, R)\n#declare X = 0; //[R]\n", "R", 3},
        {"a continued re-declaration not computed", "#declare W = 1;\n#declare W = 5\n  + Q;\n#declare X = 0; //[w]\n", "w", 4},
        {"an object", "#declare Ball = sphere { 0, 1 }\n#declare X = 0; //[Ball]\n", "Ball", 2},
    };
    for (const Case& c : cases) {
        const Run r = run_pov37(c.input);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(after_credits(r.screen),
                  "Erreur: Variable non déclarée. \"" + c.detail + "\", ligne: " + std::to_string(c.line) + "\n")
            << c.name;
        EXPECT_EQ(r.file, c.input) << c.name;
    }
}

// A written number has to read back as the same double, since later lines use it and a second run
// must reproduce it. So 0.1+0.2 is written as 0.30000000000000004, and 1/3 with 16 digits, enough
// for T*3 to give 1. Exponents are written out in digits, and the minus of -0, the result of
// 0*(0-1), is dropped.
TEST_F(Pov37RulesTest, ValuesKeepTheirFullPrecision) {
    check({
        {"the shortest decimal that reads back",
         {"#declare A = 0; //[1/3]", "#declare B = 0; //[0.00001]", "#declare C = 0; //[2*3.5]", "#declare D = 0; //[0.1+0.2]"},
         {"#declare A = 0.3333333333333333; //[1/3]", "#declare B = 0.00001; //[0.00001]", "#declare C = 7; //[2*3.5]",
          "#declare D = 0.30000000000000004; //[0.1+0.2]"}, ""},
        {"no exponent, -0 as 0",
         {"#declare A = 0; //[1e21]", "#declare B = 0; //[1e-7]", "#declare C = 1; //[0*(0-1)]", "#declare D = 0; //[-2.5e3]"},
         {"#declare A = 1000000000000000000000; //[1e21]", "#declare B = 0.0000001; //[1e-7]", "#declare C = 0; //[0*(0-1)]",
          "#declare D = -2500; //[-2.5e3]"}, ""},
        {"a value enters with all its digits",
         {"#declare T = 0; //[1/3]", "#declare X = 0; //[T*3]", "#declare N = 0; //[0-1e-7]", "#declare Y = 0; //[N*1e7]"},
         {"#declare T = 0.3333333333333333; //[1/3]", "#declare X = 1; //[T*3]", "#declare N = -0.0000001; //[0-1e-7]",
          "#declare Y = -1; //[N*1e7]"}, ""},
    });
}

// One scene that mixes indents, tabs, trailing blanks, a vector, an expression on an undeclared
// name inside a block comment, and values that build on each other: Top_T gives Leg_H, which gives
// Back_H. It uses CR LF so that the line ends are tested along the way.
const std::string kScene = lines({
    "// chair.inc",
    "#declare Top_T = 0.04;",
    "  #declare Leg_H=0 //[0.45 - top_t]",
    "\t#local Leg_R = 0.02;  // legs",
    "#declare Seat = <0, 0.45, 0>; // copied",
    "#declare Back_H = 0; //[ Leg_H * 2 ] metres  ",
    "#declare Shift = -0.1;",
    "#declare Left = 0; //[Shift*2 - .5]",
    "/* #declare Old = 0; //[Gone]",
    "*/",
    "#declare Twice = 1;//[sqrt(4)]",
}, "\r\n");

TEST_F(Pov37PassTest, ASecondRunChangesNothing) {
    const Run first = run_pov37(kScene);
    ASSERT_EQ(first.status, 0) << first.screen;
    // Leg_H * 2 has to use the value just computed for Leg_H and not the 0 written in the file.
    // The last digits show the rounding of doubles, and the two blanks after "metres" are gone.
    EXPECT_NE(first.file.find("#declare Back_H = 0.8200000000000001; //[ Leg_H * 2 ] metres\r\n"), std::string::npos);
    const Run second = run_pov37(first.file);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.file, first.file);
}

// A file that the plain mode writes back unchanged apart from its form.
TEST_F(Pov37PassTest, ReadsThePlainModesOutputBack) {
    // The same source is taken along two ways, directly and through the plain mode first, and both
    // have to give the same bytes, line ends included. This needs the pass to accept declarations
    // without the # and the plain mode's credit lines. The values must agree too, so the
    // expressions are computed afresh and not taken over from the plain run.
    for (const char* end : {"\r\n", "\n"}) {
        const std::string file = lines({
            "#declare R=2",
            "#declare D=0 //[2*R+PI]",
            "#Declare H=0.5",
            "declare AREA=0 //[PI*SQR(R)/H]",
            "sphere { <0, 0, 0>, R }",
        }, end);
        const Run direct = run_pov37(file);
        const Run plain = run(file);
        // The plain result is the input of the next run, so a failure here ends the test instead
        // of comparing a file that was not converted.
        ASSERT_EQ(plain.status, 0);
        const Run after_plain = run_pov37(plain.file);
        EXPECT_EQ(direct.status, 0);
        EXPECT_EQ(after_plain.status, 0);
        EXPECT_EQ(after_plain.file, direct.file) << end;
    }
}

// The blank lines after a declaration without ";" are held until a line
// shows whether it goes on; past a bound the declaration is kept as it stands.
TEST_F(Pov37PassTest, HoldsABoundedNumberOfBlankLines) {
    // 100000 blank lines are past the bound, so W = 5 comes back without a semicolon although
    // "sphere" does not continue it. 1000 blank lines are within it and the semicolon is added.
    // The two sizes only bracket the bound, so it can be moved between them without a change to
    // this test.
    const std::string input = "#declare W = 5\n" + std::string(100000, '\n') + "sphere\n";
    const Run r = run_pov37(input);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.file, lines({kCredit1, kCredit2}, "\n") + input);
    const Run few = run_pov37("#declare W = 5\n" + std::string(1000, '\n') + "sphere\n");
    EXPECT_EQ(few.file, lines({kCredit1, kCredit2}, "\n") + "#declare W = 5;\n" + std::string(1000, '\n') + "sphere\n");
}

// Uses the first and the last of 600 names in one expression, so a table that dropped either end
// would fail: 1 + 600 = 601. v600 is in lower case and needs the search that ignores case to work
// across the full table.
TEST_F(Pov37PassTest, HasNoLineLimit) {
    std::string input;
    for (int i = 1; i <= 600; ++i) input += "#declare V" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    input += "#declare S = 0; //[V1 + v600]\n";
    const Run r = run_pov37(input);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.file.find("#declare S = 601; //[V1 + v600]\n"), std::string::npos);
}

TEST_F(Pov37PassTest, TooLongASubstitutionIsReportedAndTheRunGoesOn) {
    // Each A enters as 18 characters: 60000 of them pass the limit.
    std::string sum = "A";
    // The sum has 60001 terms. After substitution it is 60001 * 18 digits and points plus 60000
    // plus signs, 1140018 characters in all, while the source text itself has only 120001.
    for (int i = 0; i < 60000; ++i) sum += "+A";
    const Run r = run_pov37("#declare A = 0.1111111111111111;\n#declare B = 7; //[" + sum + "]\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.file.find("#declare B = 7; //["), std::string::npos);
    // The report shows just the first 40 characters of the substituted text, two whole values with
    // their signs and the "0." of the third, and then the mark with nothing after it. Without that
    // cut a message could be as long as the expression.
    EXPECT_EQ(after_credits(r.screen),
              "0.1111111111111111+0.1111111111111111+0. _ \nERREUR: Expression trop longue\n");
}

// --diff: the unified diff of what the run would write, and nothing changed.
class DiffTest : public test::InTempDir {
protected:
    // The diff and the screen text are kept apart because they leave the program by two ways: the
    // diff through a file descriptor, the messages through the stream.
    struct Preview {
        int status;
        std::string diff;
        std::string screen;
    };
    // Runs one preview and checks that it left no trace. The directory must hold nothing but the
    // named file when it is called, since the count of entries below is compared with 1; a caller
    // that uses several names has to remove each file before the next call.
    Preview preview(const std::string& name, const std::string& content, bool pov37) {
        test::write_file(name, content);
        // tmpfile gives a file without a name in the test's directory, so collecting the diff does
        // not disturb the count of directory entries.
        std::FILE* out = std::tmpfile();
        std::ostringstream screen;
        const int status = MAIN_SEQUENCE(name, screen, RunOptions{.pov37 = pov37, .diff = true, .diff_output = fileno(out)});
        // The diff was written through the descriptor, which leaves the shared file position at
        // its end. Without the rewind the loop would read nothing.
        std::rewind(out);
        std::string diff;
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) diff.append(buffer, n);
        std::fclose(out);
        EXPECT_EQ(read_file(name), content) << "the file is unchanged";
        // Counts the entries of the current directory. A helper file left behind by the run, under
        // whatever name, would make it 2.
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1) << "no other file";
        return {status, diff, after_credits(screen.str())};
    }
};

TEST_F(DiffTest, ShowsWhatTheRunWouldWrite) {
    struct Case {
        const char* name;
        std::string file;
        std::string content;
        bool pov37;
        int status;
        std::string diff;
        std::string screen;
    };
    const std::string credits = lines({kCredit1, kCredit2}, "\n");
    const Case cases[] = {
        {"--pov37", "scene.inc", "#declare R=2\nsphere { 0, R }\n", true, 0,
         "--- scene.inc\n+++ scene.inc\n@@ -1,2 +1,4 @@\n-#declare R=2\n+" + kCredit1 + "\n+" + kCredit2 +
             "\n+#declare R = 2;\n sphere { 0, R }\n", ""},
        {"plain mode", "scene.inc", test::lines({test::kCredit1, test::kCredit2}) + "#declare R=2\r\n", false, 0,
         "--- scene.inc\n+++ scene.inc\n@@ -1,3 +1,3 @@\n " + test::kCredit1 + "\r\n " + test::kCredit2 +
             "\r\n-#declare R=2\r\n+declare R=2\r\n", ""},
        {"nothing to change", "scene.inc", credits + "#declare R = 2;\n", true, 0, "", ""},
        {"three lines of context", "scene.inc", credits + "1\n2\n3\n4\n5\n#declare N = 1; //[N+1]\n6\n7\n8\n9\n", true, 0,
         "--- scene.inc\n+++ scene.inc\n@@ -5,7 +5,7 @@\n 3\n 4\n 5\n-#declare N = 1; //[N+1]\n+#declare N = 2; //[N+1]\n"
         " 6\n 7\n 8\n", ""},
        {"a name that starts with a dash", "-s.inc", "#declare R=2\n", true, 0,
         "--- -s.inc\n+++ -s.inc\n@@ -1 +1,3 @@\n-#declare R=2\n+" + kCredit1 + "\n+" + kCredit2 + "\n+#declare R = 2;\n", ""},
        {"a run that would stop shows no diff", "scene.inc", "#declare R=2\n#declare X=0 //[Q]\n", true, 1, "",
         "Erreur: Variable non déclarée. \"Q\", ligne: 2\n"},
        {"the evaluator's reports are shown", "scene.inc", credits + "#declare X = 1; //[1/0]\n", true, 0, "",
         "1/ _ 0\nERREUR: Division par zéro\n"},
    };
    for (const Case& c : cases) {
        const Preview p = preview(c.file, c.content, c.pov37);
        EXPECT_EQ(p.status, c.status) << c.name;
        EXPECT_EQ(p.diff, c.diff) << c.name;
        EXPECT_EQ(p.screen, c.screen) << c.name;
        // Clears the directory for the next case, which may use another name; preview expects to
        // find a single entry.
        fs::remove(c.file);
    }
}

TEST_F(DiffTest, ADiffThatCannotBeMadeIsAnError) {
    const char* path = std::getenv("PATH");
    // Copied into a string before the change, because the pointer from getenv may no longer be
    // valid after setenv.
    const std::string saved = path != nullptr ? path : "";
    // With this search path the diff program cannot be found, which makes its start fail without
    // touching the installed one.
    setenv("PATH", "/nonexistent", 1);
    const Preview p = preview("scene.inc", "#declare R=2\n", true);
    // Restored before the expectations, because the environment belongs to the whole process and
    // later tests that start diff need it.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.diff, "");
    // The reason for the failed start is given in brackets. Status 1 sets this apart from a
    // preview with nothing to change, which also has no diff but ends with 0.
    EXPECT_EQ(p.screen, "Erreur: Comparaison impossible par \"diff\" (lancement impossible: fichier ou dossier introuvable).\n");
}

}  // namespace
}  // namespace vesko
