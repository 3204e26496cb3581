#include <gtest/gtest.h>

#include <string>

#include "vesko/pov37_line.h"
#include "vesko/screen.h"

namespace vesko {
namespace {

using Kind = Pov37Line::Kind;

// Each case: a line, what the grammar reads in it, and how a numeric
// declaration is written back with its NUMBER as the value.
TEST(Pov37Line, ReadsTheLineGrammar) {
    struct Case {
        std::string line;
        Kind kind;
        std::string name, number, comment, expression, tail;
        bool unclosed;
        std::string written;  // numeric declarations only
    };
    const Case cases[] = {
        // The directive: "#", blanks, declare or local in any case; the bare declare.
        {"#declare R=2", Kind::number, "R", "2", "", "", "", false, "#declare R = 2;"},
        {"# DECLARE  r = 2 ;", Kind::number, "r", "2", "", "", "", false, "#declare r = 2;"},
        {"#Declare Box_S=0.5", Kind::number, "Box_S", "0.5", "", "", "", false, "#declare Box_S = 0.5;"},
        {"declare R=2", Kind::number, "R", "2", "", "", "", false, "#declare R = 2;"},
        {"\t#LoCaL  Half=0.5   // half [m]", Kind::number, "Half", "0.5", "// half [m]", "", "", false,
         "\t#local Half = 0.5;   // half [m]"},
        {"local X=1", Kind::other, "", "", "", "", "", false, ""},
        {"#declareR=2", Kind::other, "", "", "", "", "", false, ""},
        {"#undef R", Kind::other, "", "", "", "", "", false, ""},
        {"x #declare R=2", Kind::other, "", "", "", "", "", false, ""},
        // Names.
        {"#declare _a1_B2=3", Kind::number, "_a1_B2", "3", "", "", "", false, "#declare _a1_B2 = 3;"},
        {"#declare 2R=3", Kind::other, "", "", "", "", "", false, ""},
        {"#declare R.x=3", Kind::other, "", "", "", "", "", false, ""},
        // Numbers: sign, point, exponent.
        {"#declare N = -1.5;", Kind::number, "N", "-1.5", "", "", "", false, "#declare N = -1.5;"},
        {"#declare N = 12.;", Kind::number, "N", "12.", "", "", "", false, "#declare N = 12.;"},
        {"#declare N = .5;", Kind::number, "N", ".5", "", "", "", false, "#declare N = .5;"},
        {"#declare N = -.5;", Kind::number, "N", "-.5", "", "", "", false, "#declare N = -.5;"},
        {"#declare N = 1e3;", Kind::number, "N", "1e3", "", "", "", false, "#declare N = 1e3;"},
        {"#declare N = 2.5E+4;", Kind::number, "N", "2.5E+4", "", "", "", false, "#declare N = 2.5E+4;"},
        {"#local Min = 10e15;", Kind::number, "Min", "10e15", "", "", "", false, "#local Min = 10e15;"},
        {"#declare N = -.5e-3", Kind::number, "N", "-.5e-3", "", "", "", false, "#declare N = -.5e-3;"},
        // Any other value of a #declare or #local: POV-Ray's own expression,
        // up to a ";" that only a comment may follow (number: the value).
        {"#declare N = 1e;", Kind::computed, "N", "1e", "", "", "", false, ""},
        {"#declare N = .;", Kind::computed, "N", ".", "", "", "", false, ""},
        {"#declare N = -;", Kind::computed, "N", "-", "", "", "", false, ""},
        {"#declare N = +1;", Kind::computed, "N", "+1", "", "", "", false, ""},
        {"#local D = W / 2 ; // half", Kind::computed, "D", "W / 2", "// half", "", "", false, ""},
        {"#declare N = 1 2;", Kind::computed, "N", "1 2", "", "", "", false, ""},
        {"#declare Width = 5 +", Kind::computed, "Width", "5 +", "", "", "", false, ""},
        {"declare N = 1/3;", Kind::computed, "N", "1/3", "", "", "", false, ""},
        {"#declare N = 1;;", Kind::other, "", "", "", "", "", false, ""},
        {"#declare N = 1; /* c */", Kind::other, "", "", "", "", "", false, ""},
        // Comments, expression comments and their tails; blanks at the end dropped.
        {"#declare D=0 //[2*r + PI]", Kind::number, "D", "0", "//[2*r + PI]", "2*r + PI", "", false,
         "#declare D = 0; //[2*r + PI]"},
        {"  #declare Ball_R = 0; //[Top_D / 5] ball  ", Kind::number, "Ball_R", "0", "//[Top_D / 5] ball",
         "Top_D / 5", " ball", false, "  #declare Ball_R = 0; //[Top_D / 5] ball"},
        {"#declare Q = 0;//[Half*2]  note", Kind::number, "Q", "0", "//[Half*2]  note", "Half*2", "  note", false,
         "#declare Q = 0; //[Half*2]  note"},
        {"#declare Q = 0 ;\t//[a]]b\t", Kind::number, "Q", "0", "//[a]]b", "a", "]b", false,
         "#declare Q = 0;\t//[a]]b"},
        // Only "//[" opens an expression comment: footnotes and units are comments.
        {"#declare N = 5; // [2] footnote", Kind::number, "N", "5", "// [2] footnote", "", "", false,
         "#declare N = 5; // [2] footnote"},
        {"#declare L = 1; // [cm", Kind::number, "L", "1", "// [cm", "", "", false, "#declare L = 1; // [cm"},
        {"#declare Q = 0 //[1] x // y", Kind::number, "Q", "0", "//[1] x // y", "1", " x // y", false,
         "#declare Q = 0; //[1] x // y"},
        {"#declare Q = 0; // note [1]", Kind::number, "Q", "0", "// note [1]", "", "", false,
         "#declare Q = 0; // note [1]"},
        {"#declare Q = 0; //[]", Kind::number, "Q", "0", "//[]", "", "", false, "#declare Q = 0; //[]"},
        {"#declare Q = 0; //[1+2", Kind::number, "Q", "0", "//[1+2", "", "", true, ""},
        {"#declare Q = 0;   ", Kind::number, "Q", "0", "", "", "", false, "#declare Q = 0;"},
        {"#declare Q = 0;\r", Kind::other, "", "", "", "", "", false, ""},
        // A declaration of anything else is refused with an expression comment.
        {"#declare P = <1, 2, 3>; //[1]", Kind::not_a_number, "", "", "//[1]", "1", "", false, ""},
        {"#declare A = 1/3; //[x] y", Kind::not_a_number, "", "", "//[x] y", "x", " y", false, ""},
        {"#declare A = 1/3; // [x] y", Kind::computed, "A", "1/3", "// [x] y", "", "", false, ""},
        {"#declare P = <1, 2, 3>; // a [1]", Kind::computed, "P", "<1, 2, 3>", "// a [1]", "", "", false, ""},
        {"#declare P = <1, 2, 3>; //[1", Kind::other, "", "", "", "", "", false, ""},
        {"#declare S = \"a//[b]\";", Kind::computed, "S", "\"a//[b]\"", "", "", "", false, ""},
        {"#declare C = rgb <1,0,0>; x", Kind::other, "", "", "", "", "", false, ""},
        {"// #declare R=2 //[1]", Kind::other, "", "", "", "", "", false, ""},
        {"", Kind::other, "", "", "", "", "", false, ""},
    };
    for (const Case& c : cases) {
        const Pov37Line line = read_pov37_line(c.line);
        EXPECT_EQ(line.kind, c.kind) << c.line;
        if (c.kind == Kind::other) continue;
        EXPECT_EQ(line.comment, c.comment) << c.line;
        EXPECT_EQ(line.expression, c.expression) << c.line;
        EXPECT_EQ(line.tail, c.tail) << c.line;
        EXPECT_EQ(line.unclosed, c.unclosed) << c.line;
        if (c.kind == Kind::not_a_number) continue;
        EXPECT_EQ(line.name, c.name) << c.line;
        EXPECT_EQ(line.declared, line.name) << c.line;
        EXPECT_EQ(line.bare, c.line.find('#') == std::string::npos) << c.line;
        if (c.kind == Kind::computed) {
            EXPECT_EQ(line.value, c.number) << c.line;
            continue;
        }
        EXPECT_EQ(line.number, c.number) << c.line;
        if (!c.unclosed) {
            EXPECT_EQ(written_pov37_line(line, line.number), c.written) << c.line;
        }
    }
}

TEST(Pov37Line, FollowsNestedBlockComments) {
    struct Case {
        std::string line;
        int depth_before, depth_after;
    };
    const Case cases[] = {
        {"#declare R = 2;", 0, 0},
        {"/* a", 0, 1},
        {"/* a */ b", 0, 0},
        {"/* /* */", 0, 1},        // they nest
        {"*/ b", 1, 0},
        {"// a /* b", 0, 0},       // a line comment hides an opening
        {"a // b */", 1, 0},       // but not a close
        {"\"/*\" x", 0, 0},        // nor does a string open one
        {"\"a\\\"/*\" x", 0, 0},   // an escaped quote stays in the string
        {"*/ */", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(block_comment_depth_after(c.line, c.depth_before), c.depth_after) << c.line;
    }
}

// The ";" decides whether the next line may continue a declaration; every
// #declare and #local names what it declares, whatever its value.
TEST(Pov37Line, ReadsTheSemicolonAndTheDeclaredName) {
    struct Case {
        std::string line;
        bool semicolon;
        std::string declared;
    };
    const Case cases[] = {
        {"#declare W = 5;", true, "W"},
        {"#declare W = 5", false, "W"},
        {"#declare W = 5 // five", false, "W"},
        {"#declare D = W/2;", true, "D"},
        {"#declare D = W/2 // ; in a comment", false, "D"},
        {"#declare S = \";\"", false, "S"},
        {"#declare Obj = union {", false, "Obj"},
        {"#declare Obj", false, "Obj"},
        {"declare N=1", false, "N"},
        {"#if (A) #declare B = 1; #end", false, ""},
    };
    for (const Case& c : cases) {
        const Pov37Line line = read_pov37_line(c.line);
        if (line.kind == Kind::number || line.kind == Kind::computed) {
            EXPECT_EQ(line.semicolon, c.semicolon) << c.line;
        }
        EXPECT_EQ(line.declared, c.declared) << c.line;
    }
}

// The directives of a line outside comments and strings, in order.
TEST(Pov37Line, FindsTheDirectives) {
    struct Case {
        std::string line;
        int depth;
        std::string words;  // each word and the first name of its rest
    };
    const Case cases[] = {
        {"#declare R = 2;", 0, "declare:R"},
        {"#if (A) #declare B = 1; # end", 0, "if:A declare:B end:"},
        {"#for (I, 0, 9) #local X = I; #end", 0, "for:I local:X end:"},
        {"#macro M(W) // #end", 0, "macro:M"},
        {"\"#end\" #while (true)", 0, "while:true"},
        {"a */ #undef Q /* #end */ #end", 1, "undef:Q end:"},
        {"#end", 1, ""},
        {"# 2", 0, ""},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const Directive& d : scan_pov37_line(c.line, c.depth).directives) {
            if (!words.empty()) words += ' ';
            words += std::string(d.word) + ":" + std::string(first_name(d.rest));
        }
        EXPECT_EQ(words, c.words) << c.line;
    }
}

TEST(ScreenText, ShowsUtf8TextSafely) {
    struct Case {
        std::string text;
        std::string cp437;  // shown as code page 437
        std::string utf8;   // shown as UTF-8
    };
    const Case cases[] = {
        {"abc", "abc", "abc"},
        {"cr\xC3\xA9" "dit", "cr\u251C\u2310dit", "cr\u00E9dit"},
        {"cr\x82" "dit", "cr\u00E9dit", "cr\u00E9dit"},                // no valid UTF-8: its glyph
        {"\x1B[2J", "\u2190[2J", "\u2190[2J"},                         // control bytes made visible
        {"\xC2\x9B" "2J", "\u252C\u00A22J", "\u252C\u00A22J"},         // a C1 control too
        {"\xE2\x82\xAC\xF0\x9F\x99\x82", "", "\u20AC\U0001F642"},      // three and four bytes
        {"\xC0\xAF", "\u2514\u00BB", "\u2514\u00BB"},                  // overlong
        {"\xED\xA0\x80", "\u03C6\u00E1\u00C7", "\u03C6\u00E1\u00C7"},  // a surrogate
        {"\xE2\x82", "\u0393\u00E9", "\u0393\u00E9"},                  // cut short
    };
    for (const Case& c : cases) {
        if (!c.cp437.empty()) {
            EXPECT_EQ(screen_text(c.text), c.cp437) << c.text;
        }
        EXPECT_EQ(screen_text(c.text, FileText::utf8), c.utf8) << c.text;
    }
}

}  // namespace
}  // namespace vesko
