// What the plain mode's pass over the lines holds of the current line: a
// part of the whole run (vesko.h); the pass itself is in line_pass.h.
#pragma once

#include <string>

namespace vesko {

struct LinePass {
    std::string LINE_AS_READ;  // code page 437, without its line end
    std::string CURRENT_LINE;  // the same with "a" to "z" in capitals
    double RESULT = 0.0;       // the latest value computed
};

}  // namespace vesko
