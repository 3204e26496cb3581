#include "vesko/parser.h"

#include <cmath>
#include <cstdint>

#include "vesko/scanner.h"

namespace vesko {
namespace {

bool is_term_start(char token) { return token == '(' || token == 'F' || token == 'N'; }

bool in_level(int b, char token) {
    switch (b) {
        case 1: return token == '+' || token == '-' || token == 'O';
        case 2: return token == '*' || token == '/' || token == 'A' || token == 'D' || token == 'M';
        default: return token == '^';
    }
}

double as_real(const VALUE& v) { return v.KIND == 'I' ? static_cast<double>(v.INT) : v.REAL; }

VALUE integer(uint32_t bits) { return VALUE{'I', static_cast<int32_t>(bits), 0.0}; }
VALUE real(double x) { return VALUE{'R', 0, x}; }

// The product of exponent copies of base, wrapping at 32 bits like the
// repeated multiplication, by squaring.
uint32_t wrapping_power(uint32_t base, uint32_t exponent) {
    uint32_t product = 1;
    while (exponent != 0) {
        if (exponent & 1) product *= base;
        base *= base;
        exponent >>= 1;
    }
    return product;
}

// A real that converts to a 32-bit integer after truncation or rounding.
bool fits_integer(double x) { return x >= -2147483648.0 && x <= 2147483647.0; }

}  // namespace

bool EVALUATE(Evaluator& e, std::string_view text, double& result) {
    e.SOURCE = text;
    START_SCAN(e);
    VALUE v;
    if (!e.EVAL_FAILED) EXPRESSION(e, v);
    if (e.EVAL_FAILED) return false;
    result = as_real(v);
    if (e.TOKEN != '%') EVAL_ERROR(e, message::kUnevaluatedEnd);
    return true;
}

void EXPRESSION(Evaluator& e, VALUE& v) {
    const bool negate = e.TOKEN == '-';
    if (e.TOKEN == '+' || e.TOKEN == '-') NEXT_TOKEN(e);
    if (e.EVAL_FAILED) return;
    if (is_term_start(e.TOKEN)) {
        LEVEL(e, 1, negate, v);
    } else {
        EVAL_ERROR(e, message::kTermExpected);
    }
}

void LEVEL(Evaluator& e, int b, bool negate, VALUE& v) {
    if (b == 4) {
        FACTOR(e, v);
        return;
    }
    if (!is_term_start(e.TOKEN)) {
        EVAL_ERROR(e, message::kTermExpected);
        return;
    }
    LEVEL(e, b + 1, false, v);
    if (negate && !e.EVAL_FAILED) {
        if (v.KIND == 'I') {
            v.INT = static_cast<int32_t>(0u - static_cast<uint32_t>(v.INT));
        } else if (v.REAL != 0.0) {
            v.REAL = -v.REAL;
        }
    }
    while (in_level(b, e.TOKEN) && !e.EVAL_FAILED) {
        const char op = e.TOKEN;
        NEXT_TOKEN(e);
        const size_t s1 = e.TOKEN_START;
        const VALUE left = v;
        VALUE right;
        if (!e.EVAL_FAILED) LEVEL(e, b + 1, false, right);
        if (!e.EVAL_FAILED) {
            // An error in the operation points at the right operand.
            const size_t s2 = e.TOKEN_START;
            e.TOKEN_START = s1;
            APPLY_OPERATOR(e, left, right, op, v);
            e.TOKEN_START = s2;
        }
    }
}

void FACTOR(Evaluator& e, VALUE& v) {
    if (e.TOKEN == 'N') {
        v = e.TOKEN_VALUE;
        NEXT_TOKEN(e);
        return;
    }
    if (e.TOKEN != '(' && e.TOKEN != 'F') {
        EVAL_ERROR(e, message::kFactorExpected);
        return;
    }
    if (++e.nesting > kMaxNesting) {
        EVAL_ERROR(e, message::kTooDeep);
        return;
    }
    if (e.TOKEN == '(') {
        NEXT_TOKEN(e);
        if (!e.EVAL_FAILED) EXPRESSION(e, v);
        if (!e.EVAL_FAILED) {
            if (e.TOKEN == ')') {
                NEXT_TOKEN(e);
            } else {
                EVAL_ERROR(e, message::kCloseExpected);
            }
        }
    } else {
        const int f = e.TOKEN_VALUE.INT;
        NEXT_TOKEN(e);
        if (!e.EVAL_FAILED) {
            if (e.TOKEN == '(') {
                NEXT_TOKEN(e);
            } else {
                EVAL_ERROR(e, message::kOpenExpected);
            }
        }
        const size_t s = e.TOKEN_START;
        if (!e.EVAL_FAILED) EXPRESSION(e, v);
        if (!e.EVAL_FAILED) {
            if (e.TOKEN == ')') {
                NEXT_TOKEN(e);
            } else {
                EVAL_ERROR(e, message::kCloseExpected);
            }
        }
        if (!e.EVAL_FAILED) {
            // An error in the function points at its argument.
            const size_t s2 = e.TOKEN_START;
            e.TOKEN_START = s;
            APPLY_FUNCTION(e, f, v);
            e.TOKEN_START = s2;
        }
    }
    --e.nesting;
}

void TYPE_CHECK(Evaluator& e, VALUE& x, VALUE& y, char op) {
    switch (op) {
        case 'A':
        case 'O':
        case 'D':
        case 'M':
            if (x.KIND != 'I' || y.KIND != 'I') EVAL_ERROR(e, message::kIntegerOperator);
            break;
        case '/':
            x = real(as_real(x));
            y = real(as_real(y));
            break;
        default:
            if (x.KIND != y.KIND) {
                x = real(as_real(x));
                y = real(as_real(y));
            }
            break;
    }
}

void APPLY_OPERATOR(Evaluator& e, VALUE a, VALUE b, char op, VALUE& r) {
    TYPE_CHECK(e, a, b, op);
    if (e.EVAL_FAILED) return;
    if (a.KIND == 'I') {
        // Two's-complement arithmetic on the 32 bits; overflow wraps.
        const uint32_t x = static_cast<uint32_t>(a.INT);
        const uint32_t y = static_cast<uint32_t>(b.INT);
        switch (op) {
            case 'A': r = integer(x & y); return;
            case 'O': r = integer(x | y); return;
            case '+': r = integer(x + y); return;
            case '-': r = integer(x - y); return;
            case '*': r = integer(x * y); return;
            case 'D':
            case 'M':
                if (b.INT == 0) {
                    EVAL_ERROR(e, message::kIntegerDivision);
                    return;
                }
                // The smallest integer divided by -1 wraps to itself, remainder 0.
                if (a.INT == INT32_MIN && b.INT == -1) {
                    r = integer(op == 'D' ? x : 0);
                    return;
                }
                r = integer(static_cast<uint32_t>(op == 'D' ? a.INT / b.INT : a.INT % b.INT));
                return;
            default:  // '^'
                if (b.INT < 0) {
                    EVAL_ERROR(e, message::kNegativePower);
                    return;
                }
                r = integer(wrapping_power(x, y));
                return;
        }
    }
    double result = 0.0;
    switch (op) {
        case '+': result = a.REAL + b.REAL; break;
        case '-': result = a.REAL - b.REAL; break;
        case '*': result = a.REAL * b.REAL; break;
        case '/':
            if (b.REAL == 0.0) {
                EVAL_ERROR(e, message::kDivision);
                return;
            }
            result = a.REAL / b.REAL;
            break;
        default:  // '^'
            if (a.REAL < 0.0) {
                EVAL_ERROR(e, message::kNegativeBase);
                return;
            }
            // The real power is exp(b * ln a), which has no value for a = 0.
            if (a.REAL == 0.0) {
                EVAL_ERROR(e, message::kZeroBase);
                return;
            }
            result = std::pow(a.REAL, b.REAL);
            break;
    }
    if (!std::isfinite(result)) {
        EVAL_ERROR(e, message::kOverflow);
        return;
    }
    r = real(result);
}

void APPLY_FUNCTION(Evaluator& e, int f, VALUE& v) {
    const double x = as_real(v);
    double result = 0.0;
    switch (f) {
        case 1:  // ABS; the smallest integer stays unchanged
            if (v.KIND == 'I') {
                if (v.INT < 0) v = integer(0u - static_cast<uint32_t>(v.INT));
            } else {
                v.REAL = std::fabs(v.REAL);
            }
            return;
        case 2: result = std::atan(x); break;
        case 3: result = std::cos(x); break;
        case 4: result = std::exp(x); break;
        case 5: result = x - std::trunc(x); break;
        case 6:  // TRUNC
        case 9:  // ROUND, halves away from zero
            if (v.KIND == 'I') return;
            result = f == 6 ? std::trunc(x) : std::round(x);
            if (!fits_integer(result)) {
                EVAL_ERROR(e, message::kOutOfIntegerRange);
                return;
            }
            v = VALUE{'I', static_cast<int32_t>(result), 0.0};
            return;
        case 7:
        case 8:
            if (x <= 0.0) {
                EVAL_ERROR(e, f == 7 ? message::kLogDomain : message::kLnDomain);
                return;
            }
            result = f == 7 ? std::log10(x) : std::log(x);
            break;
        case 10: result = std::sin(x); break;
        case 11:  // SQR
            if (v.KIND == 'I') {
                const uint32_t bits = static_cast<uint32_t>(v.INT);
                v = integer(bits * bits);
                return;
            }
            result = x * x;
            break;
        case 12:
            if (x < 0.0) {
                EVAL_ERROR(e, message::kSqrtNegative);
                return;
            }
            result = std::sqrt(x);
            break;
        default:  // 13, TAN
            if (std::cos(x) == 0.0) {
                EVAL_ERROR(e, message::kTanInfinite);
                return;
            }
            result = std::sin(x) / std::cos(x);
            break;
    }
    if (!std::isfinite(result)) {
        EVAL_ERROR(e, message::kOverflow);
        return;
    }
    v = real(result);
}

}  // namespace vesko
