// The table of declarations: one entry per line, values kept as text.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vesko {

struct FatalReporter;

// A file holds at most this many lines, so LINE_NO is always an index of VAR_TABLE.
inline constexpr int kMaxLines = 500;

struct Entry {
    std::string VAR_NAME;    // in capitals; empty for a line without a declaration
    std::string VALUE_TEXT;  // digits, points and at most a leading "-"
    // The line's value before the run had a minus sign, which the reader of an
    // expression line leaves out; a value kept after an evaluator error gets it back.
    bool minus_left_out = false;
};

struct VarTable {
    std::vector<Entry> VAR_TABLE = std::vector<Entry>(kMaxLines + 1);  // entries 1 to 500
    // The line of each declared name: a name is declared once, so this finds
    // the same entry as a scan of VAR_TABLE from line 1 up to the current one.
    std::unordered_map<std::string, int> line_of_name;
};

// True when line holds a name=value: a first "=" and, before it and the
// spaces ahead of it, a name that a space precedes.
bool has_name(std::string_view line);

// Sets the VAR_NAME of entry, the entry of line LINE_NO, from line; a name
// declared before is fatal.
bool PARSE_NAME(VarTable& vars, FatalReporter& fatal, std::string_view line, Entry& entry);

// Sets the VALUE_TEXT of entry from line; a bad or empty value is fatal.
bool PARSE_VALUE(FatalReporter& fatal, std::string_view line, Entry& entry);

// The entry declaring word on this or an earlier line; nullptr after the
// fatal error of an undeclared name.
const Entry* FIND_VARIABLE(const VarTable& vars, FatalReporter& fatal, std::string_view word);

}  // namespace vesko
