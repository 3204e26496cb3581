// The declaration lines of the POV-Ray 3.5 to 3.7 syntax: which lines
// declare a number, what they hold, and how such a line is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesko {

// One line read by the grammar
//   INDENT DIRECTIVE BLANKS NAME BLANKS? "=" BLANKS? NUMBER BLANKS? [";"] [BLANKS? COMMENT] BLANKS?
// where blanks are spaces and tabs, DIRECTIVE is "#", blanks and "declare"
// or "local" in any case, or the bare word "declare"; NAME a letter or "_"
// and then letters, digits and "_"; NUMBER an optional "-" and digits with an
// optional point and digits, or a point and digits, then an optional
// exponent ("e" or "E", an optional sign, digits); COMMENT "//" and the rest
// of the line. The views point into the line read.
struct Pov37Line {
    enum class Kind {
        other,         // anything else: copied as it is
        number,        // a numeric declaration
        // "#declare NAME = VALUE", "#local" or the bare "declare", VALUE anything up to a ";"
        // (outside strings) that only blanks or a comment follow, or up to
        // a comment or the end: copied as it is, its value perhaps computed
        computed,
        not_a_number,  // starts like a declaration, has an expression comment, but no NUMBER
    };
    Kind kind = Kind::other;
    bool local = false;          // "#local" rather than "#declare"
    // The NAME of a line that starts "#declare NAME", "#local NAME" or a
    // bare "declare NAME", of whatever kind: POV-Ray gives that name a new
    // value here.
    std::string_view declared;
    bool bare = false;           // the bare "declare", which is no directive
    std::string_view indent;
    std::string_view name;       // number and computed
    std::string_view number;     // as written, sign included
    std::string_view value;      // computed: VALUE without its blanks
    bool semicolon = false;      // number and computed: the ";" is there
    std::string_view gap;        // the blanks before "//"
    std::string_view comment;    // from "//" to the last character that is no blank; empty: none
    // An expression comment: "//[", the expression, "]", the tail. A comment
    // such as "// [1]", with anything between "//" and "[", is none.
    bool has_expression = false;
    bool unclosed = false;       // "//[" without a "]" after it
    std::string_view expression;
    std::string_view tail;
};

Pov37Line read_pov37_line(std::string_view line);

// INDENT "#declare" (or "#local") " " NAME " = " value ";", then for a comment
// its blanks (at least one) and the comment, an expression comment written
// as "//[" expression "]" tail.
std::string written_pov37_line(const Pov37Line& line, std::string_view value);

// A directive outside comments and strings: "#", blanks, a word; rest is
// the line behind the word.
struct Directive {
    std::string_view word;
    std::string_view rest;
};

// What a line holds outside comments and strings: the depth of nested /* */
// block comments after it and its directives in order. A "//" comment
// ends the line and a "..." string hides what it holds.
struct LineScan {
    int depth_after = 0;
    std::vector<Directive> directives;
};
LineScan scan_pov37_line(std::string_view line, int depth);

// The depth of nested /* */ block comments after line, which starts at depth.
int block_comment_depth_after(std::string_view line, int depth);

// What text holds outside comments, from the depth of block comments before
// it: each block comment (or its part on this line) a blank, a "//" comment
// left out, strings kept.
std::string code_of(std::string_view text, int depth);

// The bracketed group that text starts with after blanks, brackets
// included ("(A < 2)" of " (A < 2) #declare..."), or empty.
std::string_view bracketed(std::string_view text);

// The position of the first ";" in text outside strings, or npos.
size_t semicolon_in(std::string_view text);

// The first name (a letter or "_", then letters, digits and "_") in text
// after blanks and any "(" and ",", or empty.
std::string_view first_name(std::string_view text);

}  // namespace vesko
