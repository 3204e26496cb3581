#include "vesko/var_table.h"

#include "vesko/files.h"
#include "vesko/vesko.h"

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

bool HAS_NAME(std::string_view line) {
    size_t begin = 0;
    size_t end = 0;
    return name_bounds(line, begin, end);
}

bool PARSE_NAME(Vesko& v, std::string_view line, Entry& entry) {
    size_t begin = 0;
    size_t end = 0;
    name_bounds(line, begin, end);
    const std::string_view name = line.substr(begin, end - begin);
    if (v.vars.LINE_OF_NAME.contains(std::string(name))) return FATAL_ERROR(v, 1, "");
    entry.VAR_NAME = name;
    v.vars.LINE_OF_NAME.emplace(entry.VAR_NAME, v.files.LINE_NO);
    return true;
}

bool PARSE_VALUE(Vesko& v, std::string_view line, Entry& entry) {
    const size_t equals = line.find('=');
    const size_t slash = line.find('/');
    std::string value;
    entry.MINUS_LEFT_OUT = false;
    if (slash != std::string_view::npos) {
        const size_t first = line.find_first_not_of(' ', equals + 1);
        entry.MINUS_LEFT_OUT = first < slash && line[first] == '-';
        // The digits and points between "=" and "/"; a sign or a space is left out.
        for (size_t i = equals + 1; i < slash; ++i) {
            if (is_digit_or_point(line[i])) value += line[i];
        }
    } else {
        for (size_t i = equals + 1; i < line.size(); ++i) {
            if (!is_digit_or_point(line[i])) return FATAL_ERROR(v, 4, line);
            value += line[i];
        }
    }
    if (value.empty()) return FATAL_ERROR(v, 5, "");
    entry.VALUE_TEXT = value;
    return true;
}

const Entry* FIND_VARIABLE(Vesko& v, std::string_view word) {
    const auto found = v.vars.LINE_OF_NAME.find(std::string(word));
    if (found != v.vars.LINE_OF_NAME.end()) return &v.vars.VAR_TABLE[found->second];
    FATAL_ERROR(v, 3, word);
    return nullptr;
}

}  // namespace vesko
