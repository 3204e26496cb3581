// The line pass for POV-Ray 3.5 to 3.7 files: declarations written as
// "#declare Name = value;", names as POV-Ray sees them (case-sensitive),
// values as doubles with their full precision, every other line copied
// byte for byte with its own line end, text in UTF-8.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesko {

struct Vesko;

// What vesko knows of one name, spelt exactly.
struct Pov37Name {
    bool known = false;  // false: declared in a way vesko cannot value
    double value = 0.0;
};

// A line read but not yet handled: a declaration without ";" waits for the
// next line that is not blank, which may continue it.
struct HeldLine {
    std::string text;
    std::string end;  // its line end
    int line_no = 0;
    int depth = 0;    // block comments open before it
};

struct Pov37Pass {
    // The latest declaration of every name, by its exact spelling.
    std::unordered_map<std::string, Pov37Name> names;
    // The spellings declared of each upper-cased name, for the case fallback.
    std::unordered_map<std::string, std::vector<std::string>> spellings;
    int comment_depth = 0;  // nested /* */ comments open before the current line
    // The open #if, #ifdef, #ifndef, #switch, #macro, #while and #for, as
    // 'b' for a body that runs with parameters or many times (#macro,
    // #while, #for), 'c' for the others; bodies counts the 'b's.
    std::vector<char> blocks;
    size_t blocks_beyond = 0;  // blocks open beyond the deepest told apart
    size_t bodies = 0;
    std::optional<HeldLine> held;
    std::vector<HeldLine> held_blanks;  // the blank lines after held
    size_t held_bytes = 0;              // what they take
};

// Rewrites the input line by line; false after a fatal error.
bool pov37_pass(Vesko& v);

// Replaces every name in the expression comment's text by its value: the
// exact spelling, or else the one spelling that matches it ignoring case
// (none for POV-Ray's reserved lower-case words); a negative value in
// brackets. An unknown name is fatal (code 3), several spellings and none
// exact too (code 1); false then. Too long a result is an evaluator report
// (true, with EVAL_FAILED set).
bool substitute_names(Vesko& v, std::string& text);

}  // namespace vesko
