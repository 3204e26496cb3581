/*
 * Copies the input into the working file line by line, replacing declarations by their computed
 * form. LINE_PASS works with two forms of a line: as read for copying, in capitals for parsing. A
 * declaration fills the VAR_TABLE row of its line number; one with a slash also has its bracketed
 * expression substituted and evaluated before it is written. LINE_NO thus serves as first-line
 * test, line limit and table index, so it must advance by one per line read. A fatal error returns
 * false up to the caller.
 */
#include "vesko/line_pass.h"

#include <algorithm>

#include "platform/system/cp437.h"
#include "vesko/declaration.h"
#include "vesko/substitution.h"
#include "vesko/vesko.h"

namespace vesko {

std::string upper_case(std::string_view line) {
    std::string upper(line);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

bool has_credit(std::string_view line) {
    static constexpr std::string_view mark = "crédit:";
    static const std::string cp437 = platform::utf8_to_cp437(mark);
    return line.find(cp437) != std::string_view::npos || line.find(mark) != std::string_view::npos;
}

void READ_NEXT_LINE(Vesko& v) {
    // The assignment copies the text, because the view from read_line is valid just until the next
    // read, which input_at_end may already cause.
    v.pass.LINE_AS_READ = read_line(v.files);
    ++v.files.LINE_NO;
}

bool LINE_PASS(Vesko& v) {
    Files& files = v.files;
    LinePass& pass = v.pass;
    while (!input_at_end(files)) {
        if (files.LINE_NO == 0) {
            READ_NEXT_LINE(v);
            if (has_credit(pass.LINE_AS_READ)) {
                // The credit lines are there: the first is kept as it is.
                write_line(files, pass.LINE_AS_READ);
                continue;
            }
            static const std::string credit1 = platform::utf8_to_cp437(kFileCredit1);
            static const std::string credit2 = platform::utf8_to_cp437(kFileCredit2);
            write_line(files, credit1);
            write_line(files, credit2);
        } else {
            READ_NEXT_LINE(v);
        }
        if (files.LINE_NO > kMaxLines) return FATAL_ERROR(v.fatal, FatalCode::kTooManyLines, "");
        pass.CURRENT_LINE = upper_case(pass.LINE_AS_READ);
        const std::string& line = pass.CURRENT_LINE;
        // Only a line with a name=value is a declaration; any other is copied.
        if (line.find("DECLARE") == std::string::npos || !has_name(line)) {
            write_line(files, pass.LINE_AS_READ);
            continue;
        }
        Entry& entry = v.vars.VAR_TABLE[files.LINE_NO];
        if (!PARSE_NAME(v.vars, v.fatal, line, entry) || !PARSE_VALUE(v.fatal, line, entry)) return false;
        // One slash anywhere sends the line on to EXTRACT_EXPRESSION, where a missing bracket is
        // fatal.
        if (line.find('/') == std::string::npos) {
            write_line(files, "declare " + entry.VAR_NAME + "=" + entry.VALUE_TEXT);
            continue;
        }
        std::string expression;
        if (!EXTRACT_EXPRESSION(v.fatal, line, expression)) return false;
        // Names are replaced in a copy, so the comment written back keeps them and the next run
        // can compute it again.
        std::string working = expression;
        if (!SUBSTITUTE_VARIABLES(v, working)) return false;
        if (!EVALUATE_DECLARATION(v.evaluator, v.fatal, pass.RESULT, working, entry)) return false;
        write_line(files, "declare " + entry.VAR_NAME + "=" + entry.VALUE_TEXT + " //[" + expression + "]");
    }
    return true;
}

bool EXTRACT_EXPRESSION(FatalReporter& fatal, std::string_view line, std::string& expression) {
    const size_t open = line.find('[');
    const size_t close = line.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos) {
        return FATAL_ERROR(fatal, FatalCode::kNoBrackets, "");
    }
    expression.clear();
    // "[2*R + PI]" gives "2*R+PI". When the first "]" stands before the first "[", the loop does
    // not run and the expression is empty.
    for (size_t i = open + 1; i < close; ++i) {
        if (line[i] != ' ') expression += line[i];
    }
    return true;
}

}  // namespace vesko
