#include "vesko/declaration.h"

#include <cmath>

#include "platform/system/float_chars.h"
#include "vesko/fatal.h"
#include "vesko/parser.h"
#include "vesko/var_table.h"

namespace vesko {

std::string format_fixed4(double x) {
    // The shortest decimal form that reads back as x, so that a value that
    // prints as 0.03125 is rounded as the decimal 0.03125 and not as its
    // slightly smaller binary neighbour.
    std::string digits = platform::shortest_fixed(std::fabs(x));
    size_t point = digits.find('.');
    if (point == std::string::npos) {
        point = digits.size();
        digits += '.';
    }
    digits.append(5, '0');
    const bool round_up = digits[point + 5] >= '5';
    digits.resize(point + 5);
    if (round_up) {
        // Carry from the fourth decimal leftwards, over the point.
        size_t i = digits.size();
        while (i-- > 0) {
            if (digits[i] == '.') continue;
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0) digits.insert(digits.begin(), '1');
        }
    }
    return x < 0.0 ? "-" + digits : digits;
}

std::string value_text_of(double x) {
    std::string text = format_fixed4(x);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string shortest_text(double x) {
    if (x == 0.0) return "0";
    return platform::shortest_fixed(x);
}

bool EVALUATE_DECLARATION(Evaluator& e, FatalReporter& fatal, double& result, std::string_view text, Entry& entry) {
    if (text.empty()) return FATAL_ERROR(fatal, FatalCode::kEmptyText, "");
    // A text that the substitution refused is handled as an evaluator error.
    if (!e.EVAL_FAILED && EVALUATE(e, text, result)) {
        entry.VALUE_TEXT = value_text_of(result);
    } else if (entry.minus_left_out) {
        entry.VALUE_TEXT.insert(0, 1, '-');
    }
    return true;
}

}  // namespace vesko
