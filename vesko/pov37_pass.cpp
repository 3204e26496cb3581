#include "vesko/pov37_pass.h"

#include <algorithm>

#include "platform/cp437.h"
#include "vesko/declaration.h"
#include "vesko/line_pass.h"
#include "vesko/pov37_line.h"
#include "vesko/scanner.h"
#include "vesko/vesko.h"

namespace vesko {
namespace {

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// The value text as it enters an expression.
std::string entering_text(const std::string& value) {
    const bool negative = value.starts_with('-');
    std::string magnitude = value.substr(negative ? 1 : 0);
    if (magnitude.starts_with('.')) magnitude.insert(0, 1, '0');
    magnitude = substituted_text(magnitude);
    return negative ? "(-" + magnitude + ")" : magnitude;
}

// The entry of a declared name: a new one, or the name's earlier entry when
// it is spelt the same. A spelling that differs only in case is fatal.
Entry* declare(Vesko& v, const Pov37Line& line) {
    const std::string name(line.name);
    auto [found, added] = v.pov37.names.try_emplace(upper_case(name));
    Entry& entry = found->second;
    if (!added && entry.VAR_NAME != name) {
        FATAL_ERROR(v.fatal, FatalCode::kDoubleDeclaration, name);
        return nullptr;
    }
    entry.VAR_NAME = name;
    entry.VALUE_TEXT = line.number;
    entry.minus_left_out = false;
    return &entry;
}

bool is_blank_only(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// One line outside block comments.
bool rewrite_line(Vesko& v, const std::string& text) {
    const Pov37Line line = read_pov37_line(text);
    switch (line.kind) {
        case Pov37Line::Kind::other:
            write_line(v.files, text);
            return true;
        case Pov37Line::Kind::not_a_number:
            // A vector or colour must never be replaced by a number.
            return FATAL_ERROR(v.fatal, FatalCode::kNotANumber, text);
        case Pov37Line::Kind::number:
            break;
    }
    if (line.unclosed) return FATAL_ERROR(v.fatal, FatalCode::kNoBrackets, "");
    Entry* entry = declare(v, line);
    if (entry == nullptr) return false;
    if (line.has_expression) {
        if (is_blank_only(line.expression)) return FATAL_ERROR(v.fatal, FatalCode::kEmptyText, "");
        // The evaluator skips spaces only.
        std::string working(line.expression);
        std::replace(working.begin(), working.end(), '\t', ' ');
        if (!substitute_names(v, working)) return false;
        if (!v.evaluator.EVAL_FAILED && !EVALUATE_DECLARATION(v.evaluator, v.fatal, v.pass.RESULT, working, *entry)) {
            return false;
        }
    }
    write_line(v.files, written_pov37_line(line, entry->VALUE_TEXT));
    return true;
}

}  // namespace

bool pov37_pass(Vesko& v) {
    Files& files = v.files;
    Pov37Pass& pass = v.pov37;
    v.fatal.file_text = FileText::utf8;
    v.evaluator.file_text = FileText::utf8;
    static const std::string cp437_credit1 = platform::utf8_to_cp437(kFileCredit1);
    static const std::string cp437_credit2 = platform::utf8_to_cp437(kFileCredit2);
    bool credited = false;
    while (!input_at_end(files)) {
        // Every line keeps its own line end (current_end); a last line
        // without one gets the first line's.
        READ_NEXT_LINE(v);
        const std::string& line = v.pass.LINE_AS_READ;
        const int depth = pass.comment_depth;
        pass.comment_depth = block_comment_depth_after(line, depth);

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
        if (depth > 0) {
            write_line(files, line);
        } else if (!rewrite_line(v, line)) {
            return false;
        }
    }
    return true;
}

bool substitute_names(Vesko& v, std::string& text) {
    v.evaluator.EVAL_FAILED = false;
    size_t p = 0;
    while (p < text.size()) {
        if (!is_name_start(text[p])) {
            ++p;
            continue;
        }
        const size_t start = p;
        while (p < text.size() && is_name_char(text[p])) ++p;
        const std::string word = text.substr(start, p - start);
        const std::string key = upper_case(word);
        if (IS_KEYWORD(key)) continue;
        const auto found = v.pov37.names.find(key);
        if (found == v.pov37.names.end()) return FATAL_ERROR(v.fatal, FatalCode::kUndeclared, word);
        const std::string value = entering_text(found->second.VALUE_TEXT);
        if (!substitution_fits(v.evaluator, text, start, p, value)) return true;
        text.replace(start, word.size(), value);
        p = start + value.size();
    }
    return true;
}

}  // namespace vesko
