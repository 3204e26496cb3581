// The declaration lines of the POV-Ray 3.5 to 3.7 syntax: which lines
// declare a number, what they hold, and how such a line is written.
#pragma once

#include <string>
#include <string_view>

namespace vesko {

// One line read by the grammar
//   INDENT DIRECTIVE BLANKS NAME BLANKS? "=" BLANKS? NUMBER BLANKS? [";"] [BLANKS? COMMENT] BLANKS?
// where blanks are spaces and tabs, DIRECTIVE is "#", blanks and "declare"
// or "local" in any case, or the bare word "declare"; NAME a letter or "_"
// and then letters, digits and "_"; NUMBER an optional "-" and digits with an
// optional point and digits, or a point and digits; COMMENT "//" and the rest
// of the line. The views point into the line read.
struct Pov37Line {
    enum class Kind {
        other,         // anything else: copied as it is
        number,        // a numeric declaration
        not_a_number,  // starts like a declaration, has an expression comment, but no NUMBER
    };
    Kind kind = Kind::other;
    bool local = false;          // "#local" rather than "#declare"
    std::string_view indent;
    std::string_view name;
    std::string_view number;     // as written, sign included
    std::string_view gap;        // the blanks before "//"
    std::string_view comment;    // from "//" to the last character that is no blank; empty: none
    // An expression comment: "//", blanks, "[", the expression, "]", the tail.
    bool has_expression = false;
    bool unclosed = false;       // "//" and blanks, then "[" without a "]" after it
    std::string_view expression;
    std::string_view tail;
};

Pov37Line read_pov37_line(std::string_view line);

// INDENT "#declare" (or "#local") " " NAME " = " value ";", then for a comment
// its blanks (at least one) and the comment, an expression comment written
// as "//[" expression "]" tail.
std::string written_pov37_line(const Pov37Line& line, std::string_view value);

// The depth of nested /* */ block comments after line, which starts at depth.
// Outside block comments a "//" comment ends the line and a "..." string
// hides what it holds.
int block_comment_depth_after(std::string_view line, int depth);

}  // namespace vesko
