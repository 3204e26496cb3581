// The evaluator on any text, in each dialect: at most one report of two
// lines, and a result that is always a finite number that formats as
// digits; in the pov37 dialects its written form reads back as the same double.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "vesko/declaration.h"
#include "vesko/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const vesko::Dialect dialect :
         {vesko::Dialect::plain, vesko::Dialect::pov37, vesko::Dialect::pov37_pov_only}) {
        std::ostringstream screen;
        vesko::Evaluator e;
        e.dialect = dialect;
        e.screen = &screen;
        double result = 0.0;
        const bool assigned = vesko::EVALUATE(e, text, result);

        const std::string shown = screen.str();
        size_t lines = 0;
        for (char c : shown) lines += c == '\n';
        if (lines != (e.EVAL_FAILED ? 2u : 0u)) std::abort();
        if (!assigned) continue;
        if (!std::isfinite(result)) std::abort();
        const bool plain = dialect == vesko::Dialect::plain;
        const std::string value = plain ? vesko::value_text_of(result) : vesko::shortest_text(result);
        if (value.find_first_not_of("-.0123456789") != std::string::npos) std::abort();
        if (plain) continue;
        double back = 0.0;
        std::from_chars(value.data(), value.data() + value.size(), back);
        if (back != result) std::abort();
    }
    return 0;
}
