// The line pass for POV-Ray 3.5 to 3.7 files: declarations written as
// "#declare Name = value;", names kept as written, every other line copied
// byte for byte with its own line end, text in UTF-8.
#pragma once

#include <string>
#include <unordered_map>

#include "vesko/var_table.h"

namespace vesko {

struct Vesko;

struct Pov37Pass {
    // The latest declaration of every name, found by its upper-cased form;
    // VAR_NAME is the name as written, VALUE_TEXT its value as written or
    // computed.
    std::unordered_map<std::string, Entry> names;
    int comment_depth = 0;  // nested /* */ comments open before the current line
};

// Rewrites the input line by line; false after a fatal error.
bool pov37_pass(Vesko& v);

// Replaces every declared name in the expression text by its value: a
// negative value in brackets, a value without a digit before its point with
// a 0 there. An undeclared name is fatal (false); too long a result is an
// evaluator report (true, with EVAL_FAILED set).
bool substitute_names(Vesko& v, std::string& text);

}  // namespace vesko
