// The state of one run of the preprocessor: one member per unit. Only the
// main sequence and the passes over the lines take the whole of it; every
// other unit takes the members it uses.
#pragma once

#include <iosfwd>

#include "vesko/evaluator.h"
#include "vesko/fatal.h"
#include "vesko/files.h"
#include "vesko/line_state.h"
#include "vesko/pov37_state.h"
#include "vesko/var_table.h"

namespace vesko {

struct Vesko {
    explicit Vesko(std::ostream& screen_) : screen(screen_), fatal{screen_, files.LINE_NO, files.TEMP_FILE} {
        evaluator.screen = &screen;
    }
    Vesko(const Vesko&) = delete;
    Vesko& operator=(const Vesko&) = delete;

    Files files;  // its working file, if a fatal error left one, goes with it
    VarTable vars;
    Pov37Pass pov37;
    LinePass pass;
    Evaluator evaluator;
    std::ostream& screen;  // every line the run shows
    FatalReporter fatal;   // refers to files
};

}  // namespace vesko
