#include "vesko/var_table.h"

#include "vesko/fatal.h"

namespace vesko {
namespace {

bool is_digit_or_point(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Where the name of a declaration lies: it ends before the first "=" and the
// spaces ahead of it, and begins behind the nearest space to its left.
// False when the line has no "=" or no such space.
bool name_bounds(std::string_view line, size_t& begin, size_t& end) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    end = equals;
    while (end > 0 && line[end - 1] == ' ') --end;
    if (end == 0) return false;
    const size_t space = line.rfind(' ', end - 1);
    if (space == std::string_view::npos) return false;
    begin = space + 1;
    return true;
}

}  // namespace

bool has_name(std::string_view line) {
    size_t begin = 0;
    size_t end = 0;
    return name_bounds(line, begin, end);
}

bool PARSE_NAME(VarTable& vars, FatalReporter& fatal, std::string_view line, Entry& entry) {
    size_t begin = 0;
    size_t end = 0;
    name_bounds(line, begin, end);
    const std::string_view name = line.substr(begin, end - begin);
    if (vars.line_of_name.contains(std::string(name))) return FATAL_ERROR(fatal, FatalCode::kDoubleDeclaration, "");
    entry.VAR_NAME = name;
    vars.line_of_name.emplace(entry.VAR_NAME, fatal.LINE_NO);
    return true;
}

bool PARSE_VALUE(FatalReporter& fatal, std::string_view line, Entry& entry) {
    const size_t equals = line.find('=');
    const size_t slash = line.find('/');
    std::string value;
    entry.minus_left_out = false;
    if (slash != std::string_view::npos) {
        const size_t first = line.find_first_not_of(' ', equals + 1);
        entry.minus_left_out = first < slash && line[first] == '-';
        // The digits and points between "=" and "/"; a sign or a space is left out.
        for (size_t i = equals + 1; i < slash; ++i) {
            if (is_digit_or_point(line[i])) value += line[i];
        }
    } else {
        for (size_t i = equals + 1; i < line.size(); ++i) {
            if (!is_digit_or_point(line[i])) return FATAL_ERROR(fatal, FatalCode::kNotANumber, line);
            value += line[i];
        }
    }
    if (value.empty()) return FATAL_ERROR(fatal, FatalCode::kEmptyText, "");
    entry.VALUE_TEXT = value;
    return true;
}

const Entry* FIND_VARIABLE(const VarTable& vars, FatalReporter& fatal, std::string_view word) {
    const auto found = vars.line_of_name.find(std::string(word));
    if (found != vars.line_of_name.end()) return &vars.VAR_TABLE[found->second];
    FATAL_ERROR(fatal, FatalCode::kUndeclared, word);
    return nullptr;
}

}  // namespace vesko
