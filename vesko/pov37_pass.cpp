#include "vesko/pov37_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "platform/cp437.h"
#include "platform/float_chars.h"
#include "vesko/declaration.h"
#include "vesko/line_pass.h"
#include "vesko/parser.h"
#include "vesko/pov37_line.h"
#include "vesko/scanner.h"
#include "vesko/substitution.h"
#include "vesko/vesko.h"

namespace vesko {
namespace {

// POV-Ray's reserved lower-case words that can stand in a float expression:
// its built-in values, most of them known only when rendering, and the
// functions vesko does not compute. A name in an expression comment never
// falls back to a declared name of another case when it is one of these.
constexpr std::array<std::string_view, 59> kReserved = {
    "x", "y", "z", "t", "u", "v", "clock", "clock_delta", "clock_on", "final_clock", "final_frame",
    "frame_number", "image_height", "image_width", "initial_clock", "initial_frame", "version", "tau",
    "input_file_name", "asc", "bitwise_and", "bitwise_or", "bitwise_xor", "defined", "dimension_size",
    "dimensions", "file_exists", "inside", "prod", "rand", "seed", "select", "strcmp", "strlen", "sum", "val",
    "vdot", "vlength", "vturbulence", "vaxis_rotate", "vcross", "vnormalize", "vrotate", "min_extent",
    "max_extent", "trace", "chr", "concat", "datetime", "now", "str", "strlwr", "strupr", "substr", "vstr",
    "function", "rgb", "rgbf", "rgbt",
};

bool is_reserved(std::string_view word) {
    return std::find(kReserved.begin(), kReserved.end(), word) != kReserved.end();
}

bool is_blank_only(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A value as it enters an expression: the shortest form that reads back as
// the same double (an exponent is read there), a negative one in brackets.
std::string entering_text(double x) {
    const std::string magnitude = platform::shortest_number(std::fabs(x));
    return x < 0.0 ? "(-" + magnitude + ")" : magnitude;
}

// The double of a NUMBER; false for one beyond the doubles' range either
// way (1e400, 1e-400), whose value in POV-Ray is not certain.
bool number_value(std::string_view number, double& x) {
    return platform::read_number(number, x) && std::isfinite(x);
}

// The table's entry for name, as POV-Ray's latest declaration left it.
void set_name(Pov37Pass& pass, std::string_view name, bool known, double value) {
    auto [found, added] = pass.names.try_emplace(std::string(name));
    if (added) pass.spellings[upper_case(name)].push_back(found->first);
    found->second = Pov37Name{known, value};
}

void forget(Pov37Pass& pass, std::string_view name) {
    if (!name.empty()) set_name(pass, name, false, 0.0);
}

// The value of a declaration's own expression, when vesko can compute it
// for certain with POV-Ray's meaning: names spelt exactly, nothing shown.
bool computed_value(Vesko& v, std::string_view value, double& result) {
    std::string working(value);
    std::replace(working.begin(), working.end(), '\t', ' ');
    const Pov37Pass& pass = v.pov37;
    const bool substituted =
        substitute_words(v.evaluator, working, WordSyntax::pov37, [&pass](const std::string& word, std::string& text) {
            if (is_pov37_word(word)) return Found::kept;
            const auto found = pass.names.find(word);
            if (found == pass.names.end() || !found->second.known) return Found::stop;
            text = entering_text(found->second.value);
            return Found::replaced;
        });
    if (!substituted || v.evaluator.EVAL_FAILED) return false;
    Evaluator& e = v.evaluator;
    std::ostream* const screen = e.screen;
    e.screen = nullptr;
    e.dialect = Dialect::pov37_pov_only;
    const bool assigned = EVALUATE(e, working, result);
    const bool computed = assigned && !e.EVAL_FAILED;
    e.dialect = Dialect::pov37;
    e.screen = screen;
    return computed;
}

// The deepest nesting of blocks that is told apart.
constexpr size_t kMaxBlocks = 1 << 16;

// What the line's directives change: names given values vesko does not
// follow, and the blocks that open and close.
void follow_directives(Pov37Pass& pass, const Pov37Line& line, const LineScan& scan) {
    bool leading = !line.declared.empty();
    for (const Directive& d : scan.directives) {
        const std::string word = upper_case(d.word);
        if (word == "DECLARE" || word == "LOCAL") {
            // The line's own declaration has been handled already.
            if (!leading) forget(pass, first_name(d.rest));
            leading = false;
        } else if (word == "UNDEF" || word == "FOR") {
            forget(pass, first_name(d.rest));
        } else if (word == "READ") {
            // #read (File, Var1, Var2, ...): every variable after the file.
            std::string_view rest = d.rest.substr(0, d.rest.find(')'));
            size_t comma = rest.find(',');
            while (comma != std::string_view::npos) {
                rest = rest.substr(comma + 1);
                forget(pass, first_name(rest));
                comma = rest.find(',');
            }
        }
        const bool body = word == "MACRO" || word == "WHILE" || word == "FOR";
        if (body || word == "IF" || word == "IFDEF" || word == "IFNDEF" || word == "SWITCH") {
            // Blocks nested deeper than kMaxBlocks all count as bodies.
            if (pass.blocks.size() < kMaxBlocks) {
                pass.blocks.push_back(body ? 'b' : 'c');
            } else {
                ++pass.blocks_beyond;
            }
            if (body || pass.blocks_beyond > 0) ++pass.bodies;
        } else if (word == "END" && pass.blocks_beyond > 0) {
            --pass.blocks_beyond;
            --pass.bodies;
        } else if (word == "END" && !pass.blocks.empty()) {
            if (pass.blocks.back() == 'b') --pass.bodies;
            pass.blocks.pop_back();
        }
    }
}

// A numeric declaration: written in the mode's form, its value computed
// from an expression comment.
bool rewrite_number(Vesko& v, const Pov37Line& line) {
    if (line.unclosed) return FATAL_ERROR(v.fatal, FatalCode::kNoBrackets, "");
    double value = 0.0;
    std::string written(line.number);
    // Its own name sees the line's value before the run.
    const bool known = number_value(line.number, value);
    set_name(v.pov37, line.name, known, value);
    if (line.has_expression) {
        if (is_blank_only(line.expression)) return FATAL_ERROR(v.fatal, FatalCode::kEmptyText, "");
        // The evaluator skips spaces only.
        std::string working(line.expression);
        std::replace(working.begin(), working.end(), '\t', ' ');
        if (!substitute_names(v, working)) return false;
        if (!v.evaluator.EVAL_FAILED && EVALUATE(v.evaluator, working, value)) {
            written = shortest_text(value);
            set_name(v.pov37, line.name, true, value);
        }
    }
    write_line(v.files, written_pov37_line(line, written));
    return true;
}

// One line, from the depth of block comments before it; line is what the
// grammar reads in it outside block comments, scan what it holds.
bool handle_line(Vesko& v, const std::string& text, int depth, const Pov37Line& line, const LineScan& scan) {
    Pov37Pass& pass = v.pov37;
    if (depth > 0) {
        write_line(v.files, text);
        follow_directives(pass, Pov37Line{}, scan);
        return true;
    }
    switch (line.kind) {
        case Pov37Line::Kind::other:
            write_line(v.files, text);
            forget(pass, line.declared);
            break;
        case Pov37Line::Kind::not_a_number:
            // A vector or colour must never be replaced by a number.
            return FATAL_ERROR(v.fatal, FatalCode::kNotANumber, text);
        case Pov37Line::Kind::number:
            if (!rewrite_number(v, line)) return false;
            break;
        case Pov37Line::Kind::computed: {
            write_line(v.files, text);
            double value = 0.0;
            // In a body it depends on parameters or runs many times.
            const bool known = pass.bodies == 0 && computed_value(v, line.value, value);
            set_name(pass, line.name, known, value);
            break;
        }
    }
    follow_directives(pass, line, scan);
    return true;
}

// Whether a line goes on with the declaration before it: its first
// character after blanks is one of POV-Ray's operators or ")", and it does
// not open a comment.
bool continues(std::string_view text) {
    const size_t p = text.find_first_not_of(" \t");
    if (p == std::string_view::npos) return false;
    const std::string_view rest = text.substr(p);
    if (rest.starts_with("//") || rest.starts_with("/*")) return false;
    return std::string_view("+-*/^&|<>=?:)").find(rest[0]) != std::string_view::npos;
}

// Writes a held line with its own line end and, for a fatal error, its number.
struct AsHeld {
    AsHeld(Files& files, const HeldLine& line) : files_(files), end_(files.current_end), line_no_(files.LINE_NO) {
        files.current_end = line.end;
        files.LINE_NO = line.line_no;
    }
    ~AsHeld() {
        files_.current_end = end_;
        files_.LINE_NO = line_no_;
    }
    AsHeld(const AsHeld&) = delete;
    AsHeld& operator=(const AsHeld&) = delete;

private:
    Files& files_;
    std::string end_;
    int line_no_;
};

// Handles the held declaration, continued or not by the line after it.
bool release_held(Vesko& v, bool continued) {
    Pov37Pass& pass = v.pov37;
    const HeldLine held = std::move(*pass.held);
    pass.held.reset();
    {
        AsHeld as_held(v.files, held);
        const Pov37Line line = read_pov37_line(held.text);
        const LineScan scan = scan_pov37_line(held.text, held.depth);
        if (!continued) {
            if (!handle_line(v, held.text, held.depth, line, scan)) return false;
        } else {
            // Its value is not the one written: an expression comment on it is refused.
            if (line.has_expression) return FATAL_ERROR(v.fatal, FatalCode::kNotANumber, held.text);
            write_line(v.files, held.text);
            forget(pass, line.declared.empty() ? line.name : line.declared);
            follow_directives(pass, line, scan);
        }
    }
    for (const HeldLine& blank : pass.held_blanks) {
        AsHeld as_held(v.files, blank);
        write_line(v.files, blank.text);
    }
    pass.held_blanks.clear();
    pass.held_bytes = 0;
    return true;
}

// Whether text may start a declaration: its first character after blanks
// is "#" or the bare declare's "d". A mesh's lines of numbers never do.
bool may_declare(std::string_view text) {
    const size_t p = text.find_first_not_of(" \t");
    return p != std::string_view::npos && (text[p] == '#' || text[p] == 'd' || text[p] == 'D');
}

// How much the blank lines after a held declaration may take.
constexpr size_t kMaxHeldBlanks = 1 << 20;

// One line outside the credit lines: a declaration without ";" is held
// until the next line that is not blank shows whether it goes on.
bool take_line(Vesko& v, const std::string& text, int depth, const LineScan& scan) {
    Pov37Pass& pass = v.pov37;
    if (pass.held) {
        const bool blank = is_blank_only(text);
        if (blank && pass.held_bytes + text.size() <= kMaxHeldBlanks) {
            pass.held_blanks.push_back(HeldLine{text, v.files.current_end, v.files.LINE_NO, depth});
            pass.held_bytes += text.size() + sizeof(HeldLine);
            return true;
        }
        // Past that many blank lines the declaration is taken as continued,
        // which keeps it as it stands: the run's memory stays bounded.
        if (!release_held(v, blank || (depth == 0 && continues(text)))) return false;
    }
    if (depth == 0 && !may_declare(text) && scan.directives.empty()) {
        // The common line of a large file: nothing to read in it.
        write_line(v.files, text);
        return true;
    }
    const Pov37Line line = depth == 0 ? read_pov37_line(text) : Pov37Line{};
    const bool open =
        (line.kind == Pov37Line::Kind::number || line.kind == Pov37Line::Kind::computed) && !line.semicolon;
    if (open) {
        pass.held = HeldLine{text, v.files.current_end, v.files.LINE_NO, depth};
        return true;
    }
    return handle_line(v, text, depth, line, scan);
}

}  // namespace

bool pov37_pass(Vesko& v) {
    Files& files = v.files;
    Pov37Pass& pass = v.pov37;
    v.fatal.file_text = FileText::utf8;
    v.evaluator.file_text = FileText::utf8;
    v.evaluator.dialect = Dialect::pov37;
    static const std::string cp437_credit1 = platform::utf8_to_cp437(kFileCredit1);
    static const std::string cp437_credit2 = platform::utf8_to_cp437(kFileCredit2);
    bool credited = false;
    while (!input_at_end(files)) {
        // Every line keeps its own line end (current_end); a last line
        // without one gets the first line's.
        READ_NEXT_LINE(v);
        const std::string& line = v.pass.LINE_AS_READ;
        const int depth = pass.comment_depth;
        const LineScan scan = scan_pov37_line(line, depth);
        pass.comment_depth = scan.depth_after;

        // The credit lines: kept, the plain mode's code page 437 ones given back in UTF-8.
        if (files.LINE_NO == 1 && has_credit(line)) {
            credited = true;
            write_line(files, line == cp437_credit1 ? kFileCredit1 : line);
            continue;
        }
        if (files.LINE_NO == 2 && credited && line == cp437_credit2) {
            write_line(files, kFileCredit2);
            continue;
        }
        if (files.LINE_NO == 1) {
            // The credit lines take the end of the first line.
            write_line(files, kFileCredit1);
            write_line(files, kFileCredit2);
        }
        if (!take_line(v, line, depth, scan)) return false;
    }
    return !pass.held || release_held(v, false);
}

bool substitute_names(Vesko& v, std::string& text) {
    const Pov37Pass& pass = v.pov37;
    FatalReporter& fatal = v.fatal;
    return substitute_words(v.evaluator, text, WordSyntax::pov37, [&](const std::string& word, std::string& value) {
        if (is_pov37_word(word)) return Found::kept;
        auto found = pass.names.find(word);
        if (found == pass.names.end() && !is_reserved(word)) {
            const auto spellings = pass.spellings.find(upper_case(word));
            if (spellings != pass.spellings.end() && spellings->second.size() > 1) {
                FATAL_ERROR(fatal, FatalCode::kDoubleDeclaration, word);
                return Found::stop;
            }
            if (spellings != pass.spellings.end()) found = pass.names.find(spellings->second.front());
        }
        if (found == pass.names.end() || !found->second.known) {
            FATAL_ERROR(fatal, FatalCode::kUndeclared, word);
            return Found::stop;
        }
        value = entering_text(found->second.value);
        return Found::replaced;
    });
}

}  // namespace vesko
