#include "vesko/pov37_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sys/stat.h>
#include <string_view>

#include "platform/system/cp437.h"
#include "platform/system/float_chars.h"
#include "platform/files/files.h"
#include "vesko/declaration.h"
#include "vesko/files.h"
#include "vesko/screen.h"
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

// A name's value as it enters an expression: a vector or colour as
// "<a, b, c>", its components read back as the same doubles.
std::string entering_text(const Pov37Name& name) {
    const VALUE* vector = name.vector.get();
    if (vector == nullptr) return entering_text(name.value);
    std::string text = "<";
    for (int i = 0; i < vector->PARTS; ++i) {
        if (i > 0) text += ',';
        text += platform::shortest_number(vector->PART[i]);
    }
    return text + ">";
}

// The entry a declaration's computed value gives.
Pov37Name computed_name(bool known, const VALUE& value) {
    if (known && value.KIND == 'V') return Pov37Name{true, Defined::yes, 0.0, VectorParts(value)};
    return Pov37Name{known, Defined::yes, value.KIND == 'I' ? value.INT : value.REAL, {}};
}

// The double of a NUMBER; false for one beyond the doubles' range either
// way (1e400, 1e-400), whose value in POV-Ray is not certain.
bool number_value(std::string_view number, double& x) {
    const bool negative = number.starts_with('-');
    if (!read_pov37_number(number.substr(negative ? 1 : 0), x)) return false;
    if (negative && x != 0.0) x = -x;
    return true;
}

// The longest number POV-Ray reads (it stops with "String too long").
constexpr size_t kMaxPovNumber = 255;

// A value as a declaration writes it: the shortest fixed form, or where
// that is longer than POV-Ray reads, the shortest with an exponent.
std::string written_value(double x) {
    std::string text = shortest_text(x);
    if (text.size() - (x < 0.0 ? 1 : 0) <= kMaxPovNumber) return text;
    return platform::shortest_number(x);
}

// A line of the result; the lines of an included file are only read.
void emit(Vesko& v, std::string_view text) {
    if (v.pov37.include_depth == 0) write_line(v.files, text);
}

// The table's entry for name, as POV-Ray's latest declaration left it.
void set_name(Pov37Pass& pass, std::string_view name, const Pov37Name& entry) {
    auto [found, added] = pass.names.try_emplace(std::string(name));
    if (added) {
        auto [spelt, first] = pass.spellings.try_emplace(upper_case(name), Pov37Pass::Spellings{&found->first, false});
        if (!first) spelt->second.several = true;
    }
    found->second = entry;
}

void set_name(Pov37Pass& pass, std::string_view name, bool known, double value) {
    set_name(pass, name, Pov37Name{known, Defined::yes, value, {}});
}

// The entry of a name as the table holds it, if any.
std::optional<Pov37Name> entry_of(const Pov37Pass& pass, std::string_view name) {
    const auto found = pass.names.find(std::string(name));
    if (found == pass.names.end()) return std::nullopt;
    return found->second;
}

// The place in blocks of the innermost open macro or included file, which
// a #local belongs to, or npos.
size_t macro_body(const Pov37Pass& pass) {
    if (pass.blocks_beyond > 0) return std::string::npos;
    for (size_t i = pass.blocks.size(); i-- > 0;) {
        const Pov37Block::Kind kind = pass.blocks[i].kind;
        if (kind == Pov37Block::Kind::macro || kind == Pov37Block::Kind::file) return i;
    }
    return std::string::npos;
}

// Gives name what a declaration of it leaves, where it stands: nothing in
// lines that do not run (before: its entry before the line), no certain
// value where running is unknown, and for a #local in a macro body the
// entry before it back at the body's #end.
void settle(Pov37Pass& pass, std::string_view name, const std::optional<Pov37Name>& before, Pov37Name entry,
            bool local) {
    if (name.empty()) return;
    if (pass.skipping > 0) {
        if (before) {
            set_name(pass, name, *before);
        } else if (pass.names.contains(std::string(name))) {
            set_name(pass, name, Pov37Name{false, Defined::no, 0.0, {}});
        }
        return;
    }
    if (pass.uncertain > 0) {
        const Defined was = before ? before->defined : Defined::no;
        entry.known = false;
        if (entry.defined != was) entry.defined = Defined::maybe;
    }
    const size_t body = local ? macro_body(pass) : std::string::npos;
    if (body != std::string::npos) pass.saved_locals.push_back({body, std::string(name), before});
    set_name(pass, name, entry);
}

// A name given a value vesko does not follow.
void forget(Pov37Pass& pass, std::string_view name, bool local = false) {
    if (!name.empty()) settle(pass, name, entry_of(pass, name), Pov37Name{}, local);
}

// A name as an expression sees it: declared, spelt exactly.
const Pov37Name* declared_name(const Pov37Pass& pass, const std::string& word) {
    const auto found = pass.names.find(word);
    return found == pass.names.end() || found->second.defined == Defined::no ? nullptr : &found->second;
}

// A word of the user's that wins over vesko's word of that spelling: a name
// declared spelt exactly, unless POV-Ray itself reserves the word.
bool user_name(const Pov37Pass& pass, const std::string& word) {
    return pov_word(word) == nullptr && declared_name(pass, word) != nullptr;
}

// The value of a declaration's own expression, when vesko can compute it
// for certain with POV-Ray's meaning: names spelt exactly, comments left
// out, nothing shown.
bool computed_value(Vesko& v, std::string_view value, VALUE& result) {
    std::string working = code_of(value, 0);
    std::replace(working.begin(), working.end(), '\t', ' ');
    const Pov37Pass& pass = v.pov37;
    const bool substituted =
        substitute_words(v.evaluator, working, WordSyntax::pov37, [&pass](const std::string& word, std::string& text) {
            if (is_pov37_word(word) && !user_name(pass, word)) return Found::kept;
            const Pov37Name* found = declared_name(pass, word);
            if (found == nullptr || !found->known) return Found::stop;
            text = entering_text(*found);
            return Found::replaced;
        });
    if (!substituted || v.evaluator.EVAL_FAILED) return false;
    Evaluator& e = v.evaluator;
    std::ostream* const screen = e.screen;
    e.screen = nullptr;
    e.dialect = Dialect::pov37_pov_only;
    const bool computed = evaluate_value(e, working, result);
    e.dialect = Dialect::pov37;
    e.screen = screen;
    return computed;
}

// A number's value, when vesko can compute it for certain.
bool computed_number(Vesko& v, std::string_view value, double& result) {
    VALUE x;
    if (!computed_value(v, value, x) || x.KIND == 'V') return false;
    result = x.KIND == 'I' ? x.INT : x.REAL;
    return true;
}

// The value of a bracketed condition, "(A < 2)", when vesko can compute it.
// In a body it depends on parameters or changes from one run to the next.
bool condition_value(Vesko& v, std::string_view rest, double& result) {
    const std::string_view condition = bracketed(rest);
    return v.pov37.bodies == 0 && !condition.empty() && computed_number(v, condition, result);
}

// POV-Ray's truth: a magnitude beyond its epsilon.
bool is_true(double x) { return std::fabs(x) > 1e-10; }

using State = Pov37Block::State;

// Whether an #ifdef's or #ifndef's name is declared: 1 yes, 0 no, -1 unknown.
int definition(const Pov37Pass& pass, std::string_view rest) {
    const std::string_view group = bracketed(rest);
    if (group.empty() || pass.bodies > 0) return -1;
    const std::string_view inner = group.substr(1, group.size() - 2);
    const std::string_view name = first_name(inner);
    const size_t after = inner.find_first_not_of(" \t", inner.find(name) + name.size());
    if (name.empty() || after != std::string_view::npos) return -1;
    const std::optional<Pov37Name> entry = entry_of(pass, name);
    const Defined defined = entry ? entry->defined : Defined::no;
    // A name not declared here may come from an included file.
    if (defined == Defined::no && pass.included) return -1;
    return defined == Defined::yes ? 1 : defined == Defined::no ? 0 : -1;
}

// The state of a branch whose condition is 1 true, 0 false or -1 unknown.
State branch_state(int truth) { return truth < 0 ? State::unknown : truth > 0 ? State::live : State::waiting; }

int truth_of(Vesko& v, std::string_view rest) {
    double value = 0.0;
    return condition_value(v, rest, value) ? is_true(value) : -1;
}

// Changes a block's state and the counts of the blocks skipped and unknown.
void set_state(Pov37Pass& pass, Pov37Block& block, State state) {
    const auto skipped = [](State s) { return s == State::waiting || s == State::done; };
    pass.skipping -= skipped(block.state);
    pass.uncertain -= block.state == State::unknown;
    block.state = state;
    pass.skipping += skipped(state);
    pass.uncertain += state == State::unknown;
}

// The deepest nesting of blocks that is told apart.
constexpr size_t kMaxBlocks = 1 << 16;

void open_block(Pov37Pass& pass, Pov37Block::Kind kind, State state, double value = 0.0) {
    const bool body = kind == Pov37Block::Kind::macro || kind == Pov37Block::Kind::loop;
    // Blocks nested deeper than kMaxBlocks all count as bodies that may not run.
    if (pass.blocks.size() >= kMaxBlocks) {
        ++pass.blocks_beyond;
        ++pass.bodies;
        ++pass.uncertain;
        return;
    }
    // Inside lines that do not run nothing is evaluated.
    if (pass.skipping > 0) state = State::done;
    pass.blocks.push_back(Pov37Block{kind, State::live, value});
    set_state(pass, pass.blocks.back(), state);
    if (body) ++pass.bodies;
}

void close_block(Pov37Pass& pass) {
    if (pass.blocks_beyond > 0) {
        --pass.blocks_beyond;
        --pass.bodies;
        --pass.uncertain;
        return;
    }
    if (pass.blocks.empty()) return;
    Pov37Block& block = pass.blocks.back();
    set_state(pass, block, State::live);
    if (block.kind == Pov37Block::Kind::macro || block.kind == Pov37Block::Kind::loop) --pass.bodies;
    // The body's #local names give back what they held.
    const size_t index = pass.blocks.size() - 1;
    while (!pass.saved_locals.empty() && pass.saved_locals.back().block == index) {
        const SavedName& saved = pass.saved_locals.back();
        set_name(pass, saved.name, saved.entry.value_or(Pov37Name{false, Defined::no, 0.0, {}}));
        pass.saved_locals.pop_back();
    }
    pass.blocks.pop_back();
}

// The innermost open block of a kind, or nullptr.
Pov37Block* innermost(Pov37Pass& pass, Pov37Block::Kind kind) {
    for (auto block = pass.blocks.rbegin(); block != pass.blocks.rend(); ++block) {
        if (block->kind == kind) return &*block;
    }
    return nullptr;
}

// #elseif and #else of an #if: the first branch that holds runs.
void next_branch(Vesko& v, Pov37Block& block, const Directive& d, bool otherwise) {
    Pov37Pass& pass = v.pov37;
    switch (block.state) {
        case State::live: set_state(pass, block, State::done); break;
        case State::waiting:
            set_state(pass, block, otherwise ? State::live : branch_state(truth_of(v, d.rest)));
            break;
        case State::done:
        case State::unknown: break;
    }
}

std::string in_brackets(std::string_view text) {
    std::string bracketed_text(1, '(');
    bracketed_text.append(text);
    bracketed_text.push_back(')');
    return bracketed_text;
}

// #case and #range of a #switch: a case that holds runs on, over the next
// cases and #else, up to a #break.
void next_case(Vesko& v, Pov37Block& block, const Directive& d, const std::string& word) {
    Pov37Pass& pass = v.pov37;
    if (block.state != State::waiting) return;
    if (word == "ELSE") {
        set_state(pass, block, State::live);
        return;
    }
    const std::string_view group = bracketed(d.rest);
    double low = 0.0;
    double high = 0.0;
    bool computed = !group.empty();
    if (computed && word == "CASE") {
        computed = computed_number(v, group, low);
        high = low;
    } else if (computed) {
        // "(low, high)": split at the comma outside brackets.
        const std::string_view inner = group.substr(1, group.size() - 2);
        int depth = 0;
        size_t comma = std::string_view::npos;
        for (size_t p = 0; p < inner.size() && comma == std::string_view::npos; ++p) {
            depth += inner[p] == '(' ? 1 : inner[p] == ')' ? -1 : 0;
            if (inner[p] == ',' && depth == 0) comma = p;
        }
        computed = comma != std::string_view::npos && computed_number(v, in_brackets(inner.substr(0, comma)), low) &&
                   computed_number(v, in_brackets(inner.substr(comma + 1)), high);
    }
    if (!computed) {
        set_state(pass, block, State::unknown);
        return;
    }
    const bool holds = word == "CASE" ? !is_true(block.value - low) : block.value >= low && block.value <= high;
    if (holds) set_state(pass, block, State::live);
}

// #break: the innermost #switch stops running, where the line runs.
void break_switch(Pov37Pass& pass) {
    if (pass.skipping > 0) return;
    Pov37Block* choice = innermost(pass, Pov37Block::Kind::choice);
    if (choice == nullptr) return;
    const bool direct = &pass.blocks.back() == choice;
    set_state(pass, *choice, direct && pass.uncertain == 0 ? State::done : State::unknown);
}

// A declaration behind a directive word: "NAME = VALUE;" taken up to its
// ";", known when vesko computes it.
void declare_from(Vesko& v, const Directive& d, bool local) {
    Pov37Pass& pass = v.pov37;
    const std::string_view name = first_name(d.rest);
    if (name.empty() || pass.skipping > 0) return;
    const size_t semicolon = semicolon_in(d.rest);
    const std::string text =
        "#declare" + std::string(d.rest.substr(0, semicolon == std::string_view::npos ? d.rest.size() : semicolon + 1));
    const Pov37Line line = read_pov37_line(text);
    VALUE value{'R', 0, 0.0};
    bool known = false;
    if (semicolon != std::string_view::npos && line.kind == Pov37Line::Kind::number) {
        known = number_value(line.number, value.REAL);
    } else if (semicolon != std::string_view::npos && line.kind == Pov37Line::Kind::computed) {
        known = pass.bodies == 0 && computed_value(v, line.value, value);
    }
    settle(pass, name, entry_of(pass, name), computed_name(known, value), local);
}

void read_include(Vesko& v, const Directive& d);

// What the line's directives change, in their order: the names they
// declare, the blocks that open and close and which of their lines run.
void follow_directives(Vesko& v, const Pov37Line& line, const LineScan& scan) {
    Pov37Pass& pass = v.pov37;
    // The line's leading declaration has been handled already, unless the
    // line holds more than that declaration.
    bool leading = !line.declared.empty() && !line.bare && line.kind != Pov37Line::Kind::other;
    for (const Directive& d : scan.directives) {
        const std::string word = upper_case(d.word);
        using Kind = Pov37Block::Kind;
        if (word == "DECLARE" || word == "LOCAL") {
            if (!leading) declare_from(v, d, word == "LOCAL");
            leading = false;
        } else if (word == "UNDEF") {
            const std::string_view name = first_name(d.rest);
            if (!name.empty()) settle(pass, name, entry_of(pass, name), Pov37Name{false, Defined::no, 0.0, {}}, false);
        } else if (word == "READ") {
            // #read (File, Var1, Var2, ...): every variable after the file.
            std::string_view rest = d.rest.substr(0, d.rest.find(')'));
            size_t comma = rest.find(',');
            while (comma != std::string_view::npos) {
                rest = rest.substr(comma + 1);
                forget(pass, first_name(rest));
                comma = rest.find(',');
            }
        } else if (word == "INCLUDE") {
            if (pass.skipping == 0) read_include(v, d);
        } else if (word == "MACRO") {
            open_block(pass, Kind::macro, State::live);
        } else if (word == "WHILE") {
            open_block(pass, Kind::loop, State::live);
        } else if (word == "FOR") {
            forget(pass, first_name(d.rest));
            open_block(pass, Kind::loop, State::live);
        } else if (word == "IF") {
            open_block(pass, Kind::branch, pass.skipping > 0 ? State::done : branch_state(truth_of(v, d.rest)));
        } else if (word == "IFDEF" || word == "IFNDEF") {
            const int defined = pass.skipping > 0 ? 0 : definition(pass, d.rest);
            open_block(pass, Kind::branch, branch_state(defined < 0 ? -1 : (defined == 1) == (word == "IFDEF")));
        } else if (word == "SWITCH") {
            double value = 0.0;
            const bool computed = pass.skipping == 0 && condition_value(v, d.rest, value);
            open_block(pass, Kind::choice, computed ? State::waiting : State::unknown, value);
        } else if (word == "ELSEIF" || word == "ELSE" || word == "CASE" || word == "RANGE") {
            if (pass.blocks_beyond > 0 || pass.blocks.empty()) continue;
            Pov37Block& block = pass.blocks.back();
            if (block.kind == Kind::branch && (word == "ELSEIF" || word == "ELSE")) {
                next_branch(v, block, d, word == "ELSE");
            } else if (block.kind == Kind::choice && word != "ELSEIF") {
                next_case(v, block, d, word);
            }
        } else if (word == "BREAK") {
            break_switch(pass);
        } else if (word == "END") {
            close_block(pass);
        }
    }
}

// A numeric declaration: written in the mode's form, its value computed
// from an expression comment.
bool rewrite_number(Vesko& v, const Pov37Line& line) {
    if (v.pov37.include_depth > 0) {
        // POV-Ray reads an included file's numbers as they stand.
        double value = 0.0;
        const bool known = number_value(line.number, value);
        settle(v.pov37, line.name, entry_of(v.pov37, line.name), Pov37Name{known, Defined::yes, value, {}}, line.local);
        return true;
    }
    if (line.unclosed) return FATAL_ERROR(v.fatal, FatalCode::kNoBrackets, "");
    const std::optional<Pov37Name> before = entry_of(v.pov37, line.name);
    double value = 0.0;
    std::string written(line.number);
    // Its own name sees the line's value before the run.
    bool known = number_value(line.number, value);
    set_name(v.pov37, line.name, known, value);
    if (line.has_expression) {
        if (is_blank_only(line.expression)) return FATAL_ERROR(v.fatal, FatalCode::kEmptyText, "");
        // The evaluator skips spaces only.
        std::string working(line.expression);
        std::replace(working.begin(), working.end(), '\t', ' ');
        if (!substitute_names(v, working)) return false;
        if (!v.evaluator.EVAL_FAILED && EVALUATE(v.evaluator, working, value)) {
            written = written_value(value);
            known = true;
        }
    }
    settle(v.pov37, line.name, before, Pov37Name{known, Defined::yes, value, {}}, line.local);
    emit(v, written_pov37_line(line, written));
    return true;
}

// One line, from the depth of block comments before it; line is what the
// grammar reads in it outside block comments, scan what it holds.
bool handle_line(Vesko& v, const std::string& text, int depth, const Pov37Line& line, const LineScan& scan) {
    Pov37Pass& pass = v.pov37;
    if (depth > 0) {
        emit(v, text);
        follow_directives(v, Pov37Line{}, scan);
        return true;
    }
    switch (line.kind) {
        case Pov37Line::Kind::other:
            emit(v, text);
            // A directive's declaration is followed with the line's directives.
            if (line.bare) forget(pass, line.declared);
            break;
        case Pov37Line::Kind::not_a_number:
            if (pass.include_depth > 0) {
                forget(pass, line.declared, line.local);
                break;
            }
            // A vector or colour must never be replaced by a number.
            return FATAL_ERROR(v.fatal, FatalCode::kNotANumber, text);
        case Pov37Line::Kind::number:
            if (!rewrite_number(v, line)) return false;
            break;
        case Pov37Line::Kind::computed: {
            emit(v, text);
            VALUE value;
            // In a body it depends on parameters or runs many times.
            const bool known = pass.bodies == 0 && pass.skipping == 0 && computed_value(v, line.value, value);
            settle(pass, line.name, entry_of(pass, line.name), computed_name(known, value), line.local);
            break;
        }
    }
    follow_directives(v, line, scan);
    return true;
}

// Whether the code of a line goes on with the declaration before it: its
// first character after blanks is one of POV-Ray's operators or ")".
bool continues(std::string_view code) {
    const size_t p = code.find_first_not_of(" \t");
    return p != std::string_view::npos && std::string_view("+-*/^&|<>=?:)").find(code[p]) != std::string_view::npos;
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

// Handles the held declaration and the lines after it. Not continued, it
// is an ordinary declaration line; continued, every line is copied as it
// stands and the name gets the value of the whole expression when
// computed (vesko can compute it and it ends with ";").
bool release_held(Vesko& v, bool computed) {
    Pov37Pass& pass = v.pov37;
    const HeldLine held = std::move(*pass.held);
    pass.held.reset();
    std::vector<HeldLine> after = std::move(pass.held_after);
    pass.held_after.clear();
    pass.held_bytes = 0;
    const bool continued = pass.continued;
    pass.continued = false;
    std::string value = std::move(pass.held_value);
    pass.held_value.clear();
    {
        AsHeld as_held(v.files, held);
        const Pov37Line line = read_pov37_line(held.text);
        const LineScan scan = scan_pov37_line(held.text, held.depth);
        if (!continued) {
            if (!handle_line(v, held.text, held.depth, line, scan)) return false;
        } else {
            // Its value is not the one written: an expression comment on it is refused.
            if (line.has_expression && pass.include_depth == 0) {
                return FATAL_ERROR(v.fatal, FatalCode::kNotANumber, held.text);
            }
            emit(v, held.text);
            const std::string_view name = line.declared.empty() ? line.name : line.declared;
            VALUE result;
            const bool known = computed && pass.bodies == 0 && pass.skipping == 0 && computed_value(v, value, result);
            settle(pass, name, entry_of(pass, name), computed_name(known, result), line.local);
            follow_directives(v, line, scan);
        }
    }
    for (const HeldLine& next : after) {
        AsHeld as_held(v.files, next);
        emit(v, next.text);
        follow_directives(v, Pov37Line{}, scan_pov37_line(next.text, next.depth));
    }
    return true;
}

// Whether text may start a declaration: its first character after blanks
// is "#" or the bare declare's "d". A mesh's lines of numbers never do.
bool may_declare(std::string_view text) {
    const size_t p = text.find_first_not_of(" \t");
    return p != std::string_view::npos && (text[p] == '#' || text[p] == 'd' || text[p] == 'D');
}

// How much the lines after a held declaration may take.
constexpr size_t kMaxHeld = 1 << 20;

// A line after a held declaration: kept with it when it is blank, only a
// comment, or goes on with it; true when it was kept. A ";" in a line that
// goes on ends the declaration.
bool hold_after(Vesko& v, const std::string& text, int depth, bool& ok) {
    Pov37Pass& pass = v.pov37;
    ok = true;
    const std::string code = code_of(text, depth);
    const bool empty = is_blank_only(code);
    const bool goes_on = !empty && continues(code);
    if (!empty && !goes_on) return false;
    if (pass.held_bytes + text.size() > kMaxHeld) {
        // Past that much the declaration is taken as continued, which keeps
        // it as it stands: the run's memory stays bounded.
        pass.continued = true;
        ok = release_held(v, false);
        return false;
    }
    pass.held_after.push_back(HeldLine{text, v.files.current_end, v.files.LINE_NO, depth});
    pass.held_bytes += text.size() + sizeof(HeldLine);
    if (!goes_on) return true;
    pass.continued = true;
    const size_t semicolon = semicolon_in(code);
    pass.held_value += ' ';
    pass.held_value += std::string_view(code).substr(0, semicolon);
    if (semicolon != std::string_view::npos) ok = release_held(v, true);
    return true;
}

// One line outside the credit lines: a declaration without ";" is held
// until the next line that is not blank and not only a comment shows
// whether it goes on.
bool take_line(Vesko& v, const std::string& text, int depth, const LineScan& scan) {
    Pov37Pass& pass = v.pov37;
    if (pass.held) {
        bool ok = true;
        if (hold_after(v, text, depth, ok)) return ok;
        if (!ok) return false;
        // A continued one without ";" ends here too, as POV-Ray ends it.
        if (pass.held && !release_held(v, pass.continued)) return false;
    }
    if (depth == 0 && !may_declare(text) && scan.directives.empty()) {
        // The common line of a large file: nothing to read in it.
        emit(v, text);
        return true;
    }
    const Pov37Line line = depth == 0 ? read_pov37_line(text) : Pov37Line{};
    const bool open =
        (line.kind == Pov37Line::Kind::number || line.kind == Pov37Line::Kind::computed) && !line.semicolon;
    if (open) {
        pass.held = HeldLine{text, v.files.current_end, v.files.LINE_NO, depth};
        // A block comment left open in it ends before the next line's code.
        pass.held_value = line.kind == Pov37Line::Kind::number ? std::string(line.number) : code_of(line.value, 0);
        return true;
    }
    return handle_line(v, text, depth, line, scan);
}

// POV-Ray's own library, where POV-Ray looks last.
constexpr std::string_view kPovRayLibrary = "/usr/share/povray-3.7/include";

// The deepest nesting of included files that is followed.
constexpr int kMaxIncludeDepth = 32;

// A screen line about an included file, once for each name.
void report_include(Vesko& v, const std::string& name, std::string_view what) {
    if (!v.pov37.reported.insert(name).second) return;
    write_screen_line(v.screen, "ATTENTION! " + quoted(name) + " " + std::string(what) + ", ligne: " +
                                    std::to_string(v.files.LINE_NO));
}

// The name of an #include "NAME", or empty for any other form.
std::string include_name(std::string_view rest) {
    const size_t open = rest.find_first_not_of(" \t");
    if (open == std::string_view::npos || rest[open] != '"') return {};
    const size_t close = rest.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(rest.substr(open + 1, close - open - 1));
}

// Opens name as POV-Ray finds it: in the including file's directory, then
// in each library directory, then in POV-Ray's own library.
int open_include(const Pov37Pass& pass, const std::string& name, std::string& path, struct stat& st) {
    std::vector<std::string> places;
    if (name.starts_with('/')) {
        places.push_back(name);
    } else {
        places.push_back(pass.directories.back() + name);
        for (const std::string& dir : pass.library) places.push_back(dir + (dir.ends_with('/') ? "" : "/") + name);
        places.push_back(std::string(kPovRayLibrary) + "/" + name);
    }
    int fd = -1;
    for (const std::string& place : places) {
        int error = 0;
        fd = platform::open_input(place, error, &st);
        if (fd >= 0) {
            path = place;
            break;
        }
    }
    return fd;
}

// The declarations of an included file, read (never written) where the
// #include stands, as POV-Ray reads them; its top-level #local names stay
// in it. A file that is not followed leaves every name it might declare
// possible.
void read_include(Vesko& v, const Directive& d) {
    Pov37Pass& pass = v.pov37;
    const std::string name = include_name(d.rest);
    // A macro's body runs when the macro is called, not where it stands.
    const bool in_macro = std::any_of(pass.blocks.begin(), pass.blocks.end(),
                                      [](const Pov37Block& b) { return b.kind == Pov37Block::Kind::macro; });
    if (!pass.follow_includes || name.empty() || in_macro) {
        pass.included = true;
        return;
    }
    if (pass.include_depth >= kMaxIncludeDepth) {
        pass.included = true;
        report_include(v, name, "inclus plus de 32 fois en profondeur: non lu");
        return;
    }
    std::string path;
    struct stat st {};
    Files file;
    file.preview = true;
    file.input = open_include(pass, name, path, st);
    if (file.input < 0) {
        pass.included = true;
        report_include(v, name, "introuvable ou illisible: ses noms sont inconnus");
        return;
    }
    const std::pair<unsigned long, unsigned long> identity{st.st_dev, st.st_ino};
    if (std::find(pass.reading.begin(), pass.reading.end(), identity) != pass.reading.end()) {
        pass.included = true;
        report_include(v, name, "s'inclut lui-même: non relu");
        return;
    }
    // The including file's state of the lines waits until this one is read.
    const int depth = pass.comment_depth;
    std::optional<HeldLine> held = std::move(pass.held);
    std::vector<HeldLine> held_after = std::move(pass.held_after);
    const size_t held_bytes = pass.held_bytes;
    const bool continued = pass.continued;
    std::string held_value = std::move(pass.held_value);
    pass.held.reset();
    pass.held_after.clear();
    pass.held_bytes = 0;
    pass.continued = false;
    pass.held_value.clear();
    pass.comment_depth = 0;
    pass.reading.push_back(identity);
    pass.directories.push_back(path.substr(0, path.rfind('/') + 1));
    ++pass.include_depth;
    const size_t blocks = pass.blocks.size();
    open_block(pass, Pov37Block::Kind::file, State::live);
    while (!input_at_end(file)) {
        const std::string line(read_line(file));
        const int line_depth = pass.comment_depth;
        const LineScan scan = scan_pov37_line(line, line_depth);
        pass.comment_depth = scan.depth_after;
        take_line(v, line, line_depth, scan);
    }
    if (pass.held) release_held(v, pass.continued);
    // A file cut short (a line beyond the bound, a read error) may declare
    // more, and is reported as one that cannot be read.
    if (file.line_too_long || file.read_error != 0) {
        pass.included = true;
        report_include(v, name, "introuvable ou illisible: ses noms sont inconnus");
    }
    while (pass.blocks.size() > blocks) close_block(pass);
    --pass.include_depth;
    pass.directories.pop_back();
    pass.reading.pop_back();
    pass.comment_depth = depth;
    pass.held = std::move(held);
    pass.held_after = std::move(held_after);
    pass.held_bytes = held_bytes;
    pass.continued = continued;
    pass.held_value = std::move(held_value);
}

}  // namespace

bool pov37_pass(Vesko& v) {
    Files& files = v.files;
    Pov37Pass& pass = v.pov37;
    v.fatal.file_text = FileText::utf8;
    v.evaluator.file_text = FileText::utf8;
    v.evaluator.dialect = Dialect::pov37;
    // The input itself is never read again as an included file.
    struct stat st {};
    if (::fstat(files.input, &st) == 0) pass.reading.emplace_back(st.st_dev, st.st_ino);
    if (pass.directories.empty()) pass.directories.emplace_back();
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
        if (is_pov37_word(word) && !user_name(pass, word)) return Found::kept;
        auto found = pass.names.find(word);
        if (found == pass.names.end() && !is_reserved(word)) {
            const auto spellings = pass.spellings.find(upper_case(word));
            if (spellings != pass.spellings.end() && spellings->second.several) {
                FATAL_ERROR(fatal, FatalCode::kDoubleDeclaration, word);
                return Found::stop;
            }
            if (spellings != pass.spellings.end()) found = pass.names.find(*spellings->second.first);
        }
        if (found == pass.names.end() || !found->second.known) {
            FATAL_ERROR(fatal, FatalCode::kUndeclared, word);
            return Found::stop;
        }
        value = entering_text(found->second);
        return Found::replaced;
    });
}

}  // namespace vesko
