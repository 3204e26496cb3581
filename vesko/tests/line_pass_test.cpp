/*
 * Feeds small scene files through run and compares the exit status, the file as written back and
 * the text shown on the screen with what each case expects. A declaration followed by an
 * expression in //[...] gets the result as its new value, and later lines substitute that new
 * value, so the order of lines within a case matters. A non-empty file whose first line is no
 * credit receives two credit lines, which is why most expected files begin with them. An
 * expression that cannot be computed is reported on the screen, while the status stays 0 and the
 * remaining lines are still processed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "vesko/tests/test_support.h"

namespace vesko {
namespace {

using test::after_credits;
using test::kCredit1;
using test::kCredit2;
using test::lines;
using test::read_file;

class LinePassTest : public test::InTempDir {};

TEST_F(LinePassTest, RewritesTheWorkedExampleAndKeepsItOnASecondRun) {
    const std::string input = read_file(VESKO_FIXTURES "/scene.inc");
    const std::string expected = read_file(VESKO_FIXTURES "/scene.expected");
    const Run first = run(input);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.file, expected);
    EXPECT_EQ(after_credits(first.screen), "");
    // A run that succeeds must leave no backup behind.
    EXPECT_FALSE(std::filesystem::exists("t.bak"));

    // The first output becomes the second input. It already starts with a credit line, so no
    // further pair may be added, and recomputing each expression from the values already written
    // must give the same values again.
    const Run second = run(first.file);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.file, expected);
}

// Each case: the lines of a file (after the credit lines that the run adds),
// the lines written, and what the evaluator showed.
TEST_F(LinePassTest, RewritesDeclarationsAndCopiesEverythingElse) {
    // The two lists only refer to arrays of strings. Because Case is an aggregate initialised in
    // place, those arrays live as long as the cases array; a constructor, or a copy of a Case kept
    // beyond that array, would leave the lists dangling.
    struct Case {
        const char* name;
        std::initializer_list<std::string> input;
        std::initializer_list<std::string> output;
        std::string screen;
    };
    const std::string long_line(300, 'x');
    // The loop appends 199 terms to the first 1, so the sum is 200. The second string is the same
    // expression without blanks, since the blanks inside the brackets are dropped when the line is
    // written.
    std::string long_sum = "1";
    std::string long_sum_written = "1";
    for (int i = 1; i < 200; ++i) {
        long_sum += " + 1";
        long_sum_written += "+1";
    }
    const std::string long_name(60, 'N');
    // Substitution works on text, not on values: with R=5, 2R becomes 25 rather than 10. With
    // R=-2, R^2 becomes -2^2, which is -4, and 2*R becomes 2*-2, which is refused because a term
    // may not start with a sign there. Rounding carries over too: 1/3 is written as 0.3333, so 3*A
    // gives 0.9999. With C=2147483647, C+1 is integer arithmetic and wraps to -2147483648, whereas
    // 1.0*C+1 is real and gives 2147483648.
    const Case cases[] = {
        {"mixed case declare", {"#Declare R=2"}, {"declare R=2"}, ""},
        {"spaces before =", {"declare R  =2"}, {"declare R=2"}, ""},
        {"spaces and text after ]", {"declare X=0 //[ 1 + 2 ] trailing"}, {"declare X=3 //[1+2]"}, ""},
        {"textual substitution", {"declare R=5", "declare X=0 //[2R]"}, {"declare R=5", "declare X=25 //[2R]"}, ""},
        {"negative values enter with their sign",
         {"declare R=0 //[0-2]", "declare X=0 //[R^2]", "declare Y=0 //[2*R]"},
         {"declare R=-2 //[0-2]", "declare X=-4 //[R^2]", "declare Y=0 //[2*R]"},
         "2* _ -\nERREUR: Terme attendu\n"},
        {"rounded values are substituted", {"declare A=0 //[1/3]", "declare B=0 //[3*A]"},
         {"declare A=0.3333 //[1/3]", "declare B=0.9999 //[3*A]"}, ""},
        {"own name sees the old value", {"declare N=0 //[N+1]"}, {"declare N=1 //[N+1]"}, ""},
        {"minus before the value is no digit", {"declare N=-3 //[N*2]"}, {"declare N=6 //[N*2]"}, ""},
        {"a keyword is never looked up", {"declare PI=3", "declare X=0 //[PI]"}, {"declare PI=3", "declare X=3.1416 //[PI]"}, ""},
        {"names that contain each other", {"declare RAYON=2", "declare R=1", "declare X=0 //[R+RAYON]"},
         {"declare RAYON=2", "declare R=1", "declare X=3 //[R+RAYON]"}, ""},
        {"names with digits and points", {"declare R2=5", "declare A.B=1", "declare X=0 //[R2*A.B]"},
         {"declare R2=5", "declare A.B=1", "declare X=5 //[R2*A.B]"}, ""},
        {"only the characters of a value are tested", {"declare R=1.2.3"}, {"declare R=1.2.3"}, ""},
        {"other lines are copied byte for byte",
         {"  sphere { <0,0,0>, r } // [x] \x82t\xE9", "\tcamera{}"},
         {"  sphere { <0,0,0>, r } // [x] \x82t\xE9", "\tcamera{}"}, ""},
        {"DECLARE without a name=value is no declaration",
         {"// DECLARE nothing", "DECLAREX=5", "X=5 // declare", "declare =5"},
         {"// DECLARE nothing", "DECLAREX=5", "X=5 // declare", "declare =5"}, ""},
        {"large values are not cut", {"declare X=0 //[10^8]", "declare Y=0 //[10.0^12 + 0.5]", "declare Z=1234567890123"},
         {"declare X=100000000 //[10^8]", "declare Y=1000000000000.5 //[10.0^12+0.5]", "declare Z=1234567890123"}, ""},
        {"values beyond 32 bits are read back as reals",
         {"declare C=2147483647", "declare E=0 //[1.0*C+1]", "declare F=0 //[E]", "declare G=0 //[C+1]",
          "declare H=0 //[G]", "declare K=2147483647", "declare L=0 //[K+0]"},
         {"declare C=2147483647", "declare E=2147483648 //[1.0*C+1]", "declare F=2147483648 //[E]",
          "declare G=-2147483648 //[C+1]", "declare H=-2147483648 //[G]", "declare K=2147483647",
          "declare L=2147483647 //[K+0]"}, ""},
        {"long names are not cut", {"declare " + long_name + "=1", "declare X=0 //[" + long_name + "+1]"},
         {"declare " + long_name + "=1", "declare X=2 //[" + long_name + "+1]"}, ""},
        {"long lines are not cut", {long_line, "declare S=0 //[" + long_sum + "]"},
         {long_line, "declare S=200 //[" + long_sum_written + "]"}, ""},
        {"after a report the value read stays",
         {"declare A=0 //[5]", "declare X=7 //[1/0]", "declare M=4 //[5 MOD (0)]"},
         {"declare A=5 //[5]", "declare X=7 //[1/0]", "declare M=4 //[5MOD(0)]"},
         "1/ _ 0\nERREUR: Division par zéro\n5MOD _ (\nERREUR: Division (entière) par zéro\n"},
        {"after a report a negative value keeps its sign",
         {"declare X= -0.5 //[1/0]", "declare Y=0 //[X*2]", "declare N=-3 //[N*2]"},
         {"declare X=-0.5 //[1/0]", "declare Y=-1 //[X*2]", "declare N=6 //[N*2]"},
         "1/ _ 0\nERREUR: Division par zéro\n"},
        {"a report after the result keeps the result", {"declare X=0 //[2)]"}, {"declare X=2 //[2)]"},
         "2 _ )\nERREUR: ATTENTION! Fin de chaine non évaluée\n"},
        {"the report shows the substituted text", {"declare R=5", "declare X=1 //[R/0]"}, {"declare R=5", "declare X=1 //[R/0]"},
         "5/ _ 0\nERREUR: Division par zéro\n"},
        {"small negatives", {"declare X=0 //[0-0.00001]"}, {"declare X=-0 //[0-0.00001]"}, ""},
    };
    for (const Case& c : cases) {
        // None of these inputs starts with a credit line, so both credits are expected in front of
        // every output, with CR LF as in the input.
        std::string expected = lines({kCredit1, kCredit2});
        for (const std::string& line : c.output) expected += line + "\r\n";
        const Run r = run(lines(c.input));
        // Status 0 is expected even for the cases that show a report: a faulty expression does not
        // make the run fail.
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.file, expected) << c.name;
        EXPECT_EQ(after_credits(r.screen), c.screen) << c.name;
    }
}

// Line ends, file ends and the credit lines: whole files in, whole files out.
TEST_F(LinePassTest, KeepsTheInputsLineEndsAndCredits) {
    const std::string credits_crlf = lines({kCredit1, kCredit2});
    // The added credits take the line end of the input's first line, so the expected text needs
    // both forms. An input without a line end gets CR LF, and an empty file gets no credits at
    // all.
    const std::string credits_lf = lines({kCredit1, kCredit2}, "\n");
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    // Literals such as "\x82" "dit" are split on purpose: a hex escape takes in every hex digit
    // that follows, so an unsplit one would swallow the d. An unfinished last line takes the end
    // of the first line, not of the line before it: in "a\nb\r\nc" the c gets LF.
    const Case cases[] = {
        {"empty file", "", ""},
        {"LF ends lines and is kept", "declare R=2\nbox\n", credits_lf + "declare R=2\nbox\n"},
        {"each line keeps its own end", "a\nb\r\nc\r\n", credits_lf + "a\nb\r\nc\r\n"},
        {"a rewritten declaration too", "#declare R=2\ndeclare D=0 //[R+1]\r\n",
         credits_lf + "declare R=2\ndeclare D=3 //[R+1]\r\n"},
        {"last line gets the first line's end", "a\nb\r\nc", credits_lf + "a\nb\r\nc\n"},
        {"a lone CR is a character", "a\rb\n", credits_lf + "a\rb\n"},
        {"last line gets a line end", "a\r\nb", credits_crlf + "a\r\nb\r\n"},
        {"no line end at all", "declare R=2", credits_crlf + "declare R=2\r\n"},
        {"final Ctrl-Z is the end mark", "a\r\n\x1a", credits_crlf + "a\r\n"},
        {"inner Ctrl-Z is text", "a\x1a\r\nb\r\n", credits_crlf + "a\x1a\r\nb\r\n"},
        {"credited file: first line kept, the rest processed",
         credits_crlf + "#declare R=2\r\n", credits_crlf + "declare R=2\r\n"},
        {"credit in UTF-8 counts", " //cr\xC3\xA9" "dit: x\n#declare R=2\n", " //cr\xC3\xA9" "dit: x\ndeclare R=2\n"},
        {"credit only on the first line", "a\r\n //cr\x82" "dit:\r\n", credits_crlf + "a\r\n //cr\x82" "dit:\r\n"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.input);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.file, c.output) << c.name;
    }
}

// A value substituted into an expression again and again would grow without
// bound; past 1 MiB the expression is refused as the evaluator refuses one.
TEST_F(LinePassTest, SubstitutionStopsAtOneMebibyte) {
    // One copy of A stays below the limit of 1048576 characters, but A+A comes to 1200001 and
    // exceeds it.
    const std::string big(600000, '1');
    // B keeps its 5 after the refusal, so C becomes 6. N is computed between the two refused lines
    // and shows that the pass goes on; its new value -7 then opens the text of M.
    const Run r = run(lines({"declare A=" + big, "declare B=5 //[A+A]", "declare N=0 //[0-7]", "declare M=0 //[N+A+A]",
                             "declare C=0 //[B+1]"}));
    // The screen is cut here so that a failure does not print an enormous text.
    ASSERT_EQ(r.status, 0) << r.screen.substr(0, 200);
    // The report shows just the first 40 characters of the substituted text and no character after
    // the mark. For M these are the three of "-7+" and 37 digits of A.
    const std::string report = std::string(40, '1') + " _ \nERREUR: Expression trop longue\n";
    EXPECT_EQ(after_credits(r.screen), report + "-7+" + std::string(37, '1') + " _ \nERREUR: Expression trop longue\n");
    EXPECT_EQ(r.file, lines({kCredit1, kCredit2, "declare A=" + big, "declare B=5 //[A+A]", "declare N=-7 //[0-7]",
                             "declare M=0 //[N+A+A]", "declare C=6 //[B+1]"}));
}

TEST_F(LinePassTest, ProcessesFiveHundredLines) {
    std::string input;
    // These 498 lines and the two below make 500. V1 is also the beginning of V10 and V100, so the
    // sum comes out right only if whole names are matched: 1+498 gives 499, and T doubles it to
    // 998.
    for (int i = 1; i <= 498; ++i) input += "declare V" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    input += "declare S=0 //[V1+V498]\r\n";
    input += "declare T=0 //[S*2]\r\n";
    const Run r = run(input);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.file.find("declare T=998 //[S*2]\r\n"), std::string::npos);
}

}  // namespace
}  // namespace vesko
