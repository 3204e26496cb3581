#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "vesko/tests/test_support.h"

namespace vesko {
namespace {

namespace fs = std::filesystem;
using test::after_credits;
using test::lines;
using test::read_file;

// The credit lines of a file written with --pov37, in UTF-8.
const std::string kCredit1 = " //crédit:VESKO pour POV2.2, ORLAN.";
const std::string kCredit2 = " //crédit:(fonctions d'évaluation:BRUNAT)";

const RunOptions kPov37{.pov37 = true};

class Pov37PassTest : public test::InTempDir {
protected:
    Run run_pov37(const std::string& content) { return run(content, "scene.inc", kPov37); }
};

// Each case: the lines of a file (LF ends), the lines written after the
// credit lines, and what the evaluator showed.
TEST_F(Pov37PassTest, RewritesDeclarationsAndCopiesEverythingElse) {
    struct Case {
        const char* name;
        std::initializer_list<std::string> input;
        std::initializer_list<std::string> output;
        std::string screen;
    };
    std::string many;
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
         {"#declare C = 1;", "#if (Big)", "  #declare C = 5;", "#end", "#declare X=0 //[C*2]", "#declare C = 2;",
          "#declare Y=0 //[C*2]"},
         {"#declare C = 1;", "#if (Big)", "  #declare C = 5;", "#end", "#declare X = 10; //[C*2]", "#declare C = 2;",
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
    for (const Case& c : cases) {
        std::string expected = lines({kCredit1, kCredit2}, "\n");
        for (const std::string& line : c.output) expected += line + "\n";
        const Run r = run_pov37(lines(c.input, "\n"));
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.screen;
        EXPECT_EQ(r.file, expected) << c.name;
        EXPECT_EQ(after_credits(r.screen), c.screen) << c.name;
        EXPECT_FALSE(fs::exists("t.bak")) << c.name;
    }
}

// Whole files in, whole files out: line ends, the file's end and the credit lines.
TEST_F(Pov37PassTest, KeepsEachLinesOwnLineEndAndTheCredits) {
    const std::string cp437_credits = test::kCredit1 + "\r\n" + test::kCredit2 + "\r\n";
    const std::string crlf = kCredit1 + "\r\n" + kCredit2 + "\r\n";
    const std::string lf = kCredit1 + "\n" + kCredit2 + "\n";
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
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
        {"a declaration that is no number enters no table", "#declare A = <1, 2, 3>;\n#declare X=0 //[A*3]\n",
         "Erreur: Variable non déclarée. \"A\", ligne: 2"},
        {"a vector with an expression comment", "#declare P = <1, 2, 3>; //[1]\n",
         "Erreur: Valeur numérique uniquement!!! \"#declare P = <1, 2, 3>; //[1]\", ligne: 1"},
        {"a colour with an expression comment", "#declare C = rgb <1, 0, 0>; //[red]\n",
         "Erreur: Valeur numérique uniquement!!! \"#declare C = rgb <1, 0, 0>; //[red]\", ligne: 1"},
        {"shown as UTF-8, controls visible", "box\r\n#declare T = \"\xc3\xa9\x1b[2J\"; //[1]\r\n",
         "Erreur: Valeur numérique uniquement!!! \"#declare T = \"é←[2J\"; //[1]\", ligne: 2"},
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
        EXPECT_EQ(r.file, c.input) << c.name;
        EXPECT_FALSE(fs::exists("t.bak")) << c.name;
    }
}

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
    EXPECT_NE(first.file.find("#declare Back_H = 0.8200000000000001; //[ Leg_H * 2 ] metres\r\n"), std::string::npos);
    const Run second = run_pov37(first.file);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.file, first.file);
}

// A file that the plain mode writes back unchanged apart from its form.
TEST_F(Pov37PassTest, ReadsThePlainModesOutputBack) {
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
        ASSERT_EQ(plain.status, 0);
        const Run after_plain = run_pov37(plain.file);
        EXPECT_EQ(direct.status, 0);
        EXPECT_EQ(after_plain.status, 0);
        EXPECT_EQ(after_plain.file, direct.file) << end;
    }
}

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
    for (int i = 0; i < 60000; ++i) sum += "+A";
    const Run r = run_pov37("#declare A = 0.1111111111111111;\n#declare B = 7; //[" + sum + "]\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.file.find("#declare B = 7; //["), std::string::npos);
    EXPECT_EQ(after_credits(r.screen),
              "0.1111111111111111+0.1111111111111111+0. _ \nERREUR: Expression trop longue\n");
}

// --diff: the unified diff of what the run would write, and nothing changed.
class DiffTest : public test::InTempDir {
protected:
    struct Preview {
        int status;
        std::string diff;
        std::string screen;
    };
    Preview preview(const std::string& name, const std::string& content, bool pov37) {
        test::write_file(name, content);
        std::FILE* out = std::tmpfile();
        std::ostringstream screen;
        const int status = MAIN_SEQUENCE(name, screen, RunOptions{.pov37 = pov37, .diff = true, .diff_output = fileno(out)});
        std::rewind(out);
        std::string diff;
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) diff.append(buffer, n);
        std::fclose(out);
        EXPECT_EQ(read_file(name), content) << "the file is unchanged";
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
        fs::remove(c.file);
    }
}

TEST_F(DiffTest, ADiffThatCannotBeMadeIsAnError) {
    const char* path = std::getenv("PATH");
    const std::string saved = path != nullptr ? path : "";
    setenv("PATH", "/nonexistent", 1);
    const Preview p = preview("scene.inc", "#declare R=2\n", true);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.diff, "");
    EXPECT_EQ(p.screen, "Erreur: Comparaison impossible par \"diff\" (lancement impossible: fichier ou dossier introuvable).\n");
}

}  // namespace
}  // namespace vesko
