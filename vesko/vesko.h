// The state of one run of the preprocessor: one member per unit.
#pragma once

#include <iosfwd>

#include "vesko/evaluator.h"
#include "vesko/files.h"
#include "vesko/line_pass.h"
#include "vesko/pov37_pass.h"
#include "vesko/var_table.h"

namespace vesko {

struct Vesko {
    explicit Vesko(std::ostream& screen_) : screen(&screen_) { evaluator.SCREEN = screen; }
    Vesko(const Vesko&) = delete;
    Vesko& operator=(const Vesko&) = delete;
    ~Vesko();  // removes a working file that a fatal error left

    Files files;
    VarTable vars;
    Pov37Pass pov37;
    LinePass pass;
    Evaluator evaluator;
    std::ostream* screen;
    int FATAL_CODE = 0;  // set by FATAL_ERROR
    FileText FILE_TEXT = FileText::cp437;  // how file text is shown on the screen
};

}  // namespace vesko
