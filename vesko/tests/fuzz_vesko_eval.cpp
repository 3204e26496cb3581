// The evaluator on any text: at most one report of two lines, and a result
// that is always a finite number that formats as digits.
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
    std::ostringstream screen;
    vesko::Evaluator e;
    e.screen = &screen;
    double result = 0.0;
    const bool assigned = vesko::EVALUATE(e, text, result);

    const std::string shown = screen.str();
    size_t lines = 0;
    for (char c : shown) lines += c == '\n';
    if (lines != (e.EVAL_FAILED ? 2u : 0u)) std::abort();
    if (assigned) {
        if (!std::isfinite(result)) std::abort();
        const std::string value = vesko::value_text_of(result);
        if (value.find_first_not_of("-.0123456789") != std::string::npos) std::abort();
    }
    return 0;
}
