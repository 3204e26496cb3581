/*
 * Evaluates arithmetic text by recursive descent, computing values while reading, with no syntax
 * tree. EVALUATE and evaluate_value scan the first token and go down through conditional, logical
 * and relation, or straight to EXPRESSION; below it LEVEL handles operators by precedence and
 * FACTOR handles numbers, signs, brackets and calls, whose contents start again further up. The
 * shared Evaluator carries the current token, the nesting depth and EVAL_FAILED, which must be
 * tested before a result is used. Each reader expects its first token in e.TOKEN and, on success,
 * leaves the token behind its text there.
 */
#include "vesko/parser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "vesko/scanner.h"
#include "vesko/vector_value.h"

namespace vesko {
namespace {

// The plain dialect keeps 32-bit integers apart from reals; every other one works on doubles and
// also knows vectors. The entry functions test for Dialect::pov37 itself where only that one is
// meant.
bool is_pov37(const Evaluator& e) { return e.dialect != Dialect::plain; }

// A term starts with a factor; in the pov37 dialects also with a sign, "!"
// or a vector's "<".
bool is_term_start(const Evaluator& e, char token) {
    // A '<' met here opens a vector, while a '<' after a finished sum is left for relation to read
    // as a comparison, so the position decides. In the plain mode a sign is taken only by
    // EXPRESSION, at the start of a sum: 2*-3 stops with kTermExpected.
    return token == '(' || token == 'F' || token == 'N' ||
           (is_pov37(e) && (token == '+' || token == '-' || token == '!' || token == '<'));
}

// A higher b binds tighter: 1 for sums, 2 for products, 3 for powers. 'O' ranks with '+' and 'A'
// with '*', so 1 + 6 A 3 is 1 + (6 A 3) = 1 + 2 = 3.
bool in_level(int b, char token) {
    switch (b) {
        case 1: return token == '+' || token == '-' || token == 'O';
        case 2: return token == '*' || token == '/' || token == 'A' || token == 'D' || token == 'M';
        default: return token == '^';
    }
}

// A vector has no single number, so KIND 'V' must be ruled out first, as number_here does.
double as_real(const VALUE& v) { return v.KIND == 'I' ? static_cast<double>(v.INT) : v.REAL; }

// Whether v is a number, where POV-Ray takes only numbers; a vector is reported.
bool number_here(Evaluator& e, const VALUE& v) {
    if (v.KIND != 'V') return true;
    EVAL_ERROR(e, message::kNumberExpected);
    return false;
}

// Negation as the scalars have it: zero stays zero.
double negated(double x) { return x == 0.0 ? 0.0 : -x; }

// Takes the bits unsigned so that callers can compute with wraparound, where signed overflow would
// be undefined; 0xFFFFFFFF becomes -1.
VALUE integer(uint32_t bits) { return VALUE{'I', static_cast<int32_t>(bits), 0.0}; }
VALUE real(double x) { return VALUE{'R', 0, x}; }

// The product of exponent copies of base, wrapping at 32 bits like the
// repeated multiplication, by squaring.
uint32_t wrapping_power(uint32_t base, uint32_t exponent) {
    // For 3 to the 5th: the low bit of 5 makes product 3 and base 9; the next bit is 0 and base
    // becomes 81; the last bit makes product 3 * 81 = 243. An exponent of 0 skips the loop and
    // gives 1.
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

// How many arguments a function takes: 1, 2, or 0 for two or more.
int arguments_of(Function f) {
    // The default also covers the vector functions, but their count is not asked: vector_function
    // reads its own arguments.
    switch (f) {
        case Function::ATAN2:
        case Function::DIV:
        case Function::MOD:
        case Function::POW: return 2;
        case Function::MAX:
        case Function::MIN: return 0;
        default: return 1;
    }
}

// A whole double that the integer operators take: its magnitude at most 2^53,
// where every whole number is exact.
bool is_exact_integer(double x) { return std::trunc(x) == x && std::fabs(x) <= 9007199254740992.0; }

// POV-Ray's truth: a magnitude beyond its epsilon.
bool is_true(double x) { return std::fabs(x) > 1e-10; }

// POV-Ray's factor between degrees and radians, as it writes it.
constexpr double kPi180 = 0.01745329251994329576;

// base to the whole power n: the repeated product, which is exact wherever
// the result is. Beyond a thousand factors the product has long left the
// doubles' range or settled, and the library's power gives it at once.
double whole_power(double base, double n) {
    // n must be whole and not negative, as the caller ensures; the limit also keeps the cast to
    // int below in range. A power of 0 skips the loop, so 0^0 is 1 here.
    if (n > 1024.0) return std::pow(base, n);
    double product = 1.0;
    for (int i = 0; i < static_cast<int>(n); ++i) product *= base;
    return product;
}

// The operators in the pov37 dialects: every operand a double.
void apply_pov37_operator(Evaluator& e, double a, double b, char op, VALUE& r) {
    // r is written only at the end, so after an error it keeps its former value and the caller
    // must test EVAL_FAILED.
    double result = 0.0;
    switch (op) {
        case '+': result = a + b; break;
        case '-': result = a - b; break;
        case '*': result = a * b; break;
        case '/':
            if (b == 0.0) {
                EVAL_ERROR(e, message::kDivision);
                return;
            }
            result = a / b;
            break;
        case 'A':
        case 'O':
        case 'D':
        case 'M': {
            // Tested before the casts, because a double outside the range of int64_t has no
            // defined conversion. This rejects 7.5 and infinities, and the bound also rules out
            // the smallest int64_t divided by -1, which would overflow.
            if (!is_exact_integer(a) || !is_exact_integer(b)) {
                EVAL_ERROR(e, message::kIntegerOperator);
                return;
            }
            const auto x = static_cast<int64_t>(a);
            const auto y = static_cast<int64_t>(b);
            if ((op == 'D' || op == 'M') && y == 0) {
                EVAL_ERROR(e, message::kIntegerDivision);
                return;
            }
            // Two's-complement 64-bit integers; quotients truncate toward zero.
            const int64_t z = op == 'A' ? (x & y) : op == 'O' ? (x | y) : op == 'D' ? x / y : x % y;
            // For -7 and 2, 'D' gives -3 and 'M' gives -1: the remainder has the sign of the left
            // operand.
            result = static_cast<double>(z);
            break;
        }
        default:  // '^'
            // Whole powers take the product, so a negative base is allowed: (-2)^3 is -8. Zero to
            // a negative power comes out of std::pow as infinity and is reported below as
            // kOverflow.
            if (b >= 0.0 && std::trunc(b) == b) {
                result = whole_power(a, b);
            } else if (a < 0.0) {
                EVAL_ERROR(e, message::kNegativeBase);
                return;
            } else {
                result = std::pow(a, b);
            }
            break;
    }
    if (!std::isfinite(result)) {
        EVAL_ERROR(e, message::kOverflow);
        return;
    }
    r = real(result);
}

// The functions in the pov37 dialects, with POV-Ray's meanings; vesko's own
// (ARCTAN, FRAC, TRUNC, ROUND, SQR) as in the plain mode, but on doubles.
void apply_pov37_function(Evaluator& e, Function f, VALUE& v, double y) {
    // Only v.REAL is read, so APPLY_FUNCTION must turn an integer into a real first. y matters
    // only to ATAN2, DIV, MAX, MIN, MOD and POW.
    const double x = v.REAL;
    double result = 0.0;
    // A domain error is only noted at first and the library function still runs; its NaN or
    // infinity is dropped, because domain is tested before the result. That order gives LOG of 0
    // the message kLogDomain instead of kOverflow.
    std::string_view domain;
    switch (f) {
        case Function::ABS: result = std::fabs(x); break;
        case Function::ARCTAN:
        case Function::ATAN: result = std::atan(x); break;
        case Function::COS: result = std::cos(x); break;
        case Function::EXP: result = std::exp(x); break;
        // The fraction keeps the sign of x: -2.75 gives -0.75.
        case Function::FRAC: result = x - std::trunc(x); break;
        case Function::TRUNC: result = std::trunc(x); break;
        case Function::LOG:
        case Function::LN:
            if (x <= 0.0) domain = f == Function::LOG ? message::kLogDomain : message::kLnDomain;
            result = f == Function::LOG ? std::log10(x) : std::log(x);
            break;
        case Function::ROUND: result = std::round(x); break;
        case Function::SIN: result = std::sin(x); break;
        case Function::SQR: result = x * x; break;
        case Function::SQRT:
            if (x < 0.0) domain = message::kSqrtNegative;
            result = std::sqrt(x);
            break;
        case Function::TAN: result = std::tan(x); break;
        case Function::ACOS:
            if (x < -1.0 || x > 1.0) domain = message::kAcosDomain;
            result = std::acos(x);
            break;
        case Function::ACOSH:
            if (x < 1.0) domain = message::kAcoshDomain;
            result = std::acosh(x);
            break;
        case Function::ASIN:
            if (x < -1.0 || x > 1.0) domain = message::kAsinDomain;
            result = std::asin(x);
            break;
        case Function::ASINH: result = std::asinh(x); break;
        case Function::ATAN2:
            // POV-Ray has no angle where both are within its epsilon of 0.
            if (!is_true(x) && !is_true(y)) domain = message::kAtan2Domain;
            result = std::atan2(x, y);
            break;
        case Function::ATANH:
            if (x <= -1.0 || x >= 1.0) domain = message::kAtanhDomain;
            result = std::atanh(x);
            break;
        case Function::CEIL: result = std::ceil(x); break;
        case Function::COSH: result = std::cosh(x); break;
        case Function::DEGREES: result = x / kPi180; break;
        case Function::DIV:
        case Function::INT:
            // POV-Ray truncates into a 32-bit integer: beyond it its result is not certain.
            if (f == Function::DIV && y == 0.0) domain = message::kDivision;
            // DIV of -7 and 2 truncates -3.5 to -3. The range is tested only while domain is
            // empty, so a zero divisor keeps its own message.
            result = std::trunc(f == Function::DIV ? x / y : x);
            if (domain.empty() && !fits_integer(result)) domain = message::kOutOfIntegerRange;
            break;
        case Function::FLOOR: result = std::floor(x); break;
        case Function::MAX: result = std::max(x, y); break;
        case Function::MIN: result = std::min(x, y); break;
        case Function::MOD:
            if (y == 0.0) domain = message::kDivision;
            // fmod keeps the sign of x: -7 and 3 give -1.
            result = std::fmod(x, y);
            break;
        case Function::POW:
            // A negative base needs a whole y: -2 and 3 give -8, while -2 and 0.5 are an error.
            // Zero to the power zero is refused here, although the operator '^' gives 1 for it in
            // these dialects.
            if (x < 0.0 && std::trunc(y) != y) domain = message::kNegativeBase;
            if (x == 0.0 && y == 0.0) domain = message::kZeroBase;
            result = std::pow(x, y);
            break;
        case Function::RADIANS: result = x * kPi180; break;
        case Function::SINH: result = std::sinh(x); break;
        case Function::TANH: result = std::tanh(x); break;
        case Function::VLENGTH:
        case Function::VDOT:
        case Function::VCROSS:
        case Function::VNORMALIZE:
        case Function::VROTATE:
        case Function::VAXIS_ROTATE: return;  // vector_function's
    }
    if (!domain.empty()) {
        EVAL_ERROR(e, domain);
        return;
    }
    if (!std::isfinite(result)) {
        EVAL_ERROR(e, message::kOverflow);
        return;
    }
    v = real(result);
}

// Passes the token c that must stand here, or reports message.
bool expect(Evaluator& e, char c, std::string_view message) {
    // Does not look at EVAL_FAILED first, so callers test it before the call; otherwise a second
    // error could be raised on a stale token. The result is false also when the scan of the
    // following token fails.
    if (e.TOKEN != c) {
        EVAL_ERROR(e, message);
        return false;
    }
    NEXT_TOKEN(e);
    return !e.EVAL_FAILED;
}

// POV-Ray's comparisons of two sums: "=" and "!=" within its epsilon.
void relation(Evaluator& e, VALUE& v) {
    EXPRESSION(e, v);
    // The switch shows the one-letter tokens: 'l' is <= and 'g' is >=. Each result becomes the
    // next left side, so 3 > 2 > 1 turns into 1 > 1 and gives 0. With no comparison behind the
    // sum, v passes through untouched, a vector included.
    while (!e.EVAL_FAILED && std::string_view("<>=lg#").find(e.TOKEN) != std::string_view::npos) {
        const char op = e.TOKEN;
        NEXT_TOKEN(e);
        VALUE w;
        if (!e.EVAL_FAILED) EXPRESSION(e, w);
        if (e.EVAL_FAILED || !number_here(e, v) || !number_here(e, w)) return;
        const double a = as_real(v);
        const double b = as_real(w);
        bool r = false;
        switch (op) {
            case '<': r = a < b; break;
            case '>': r = a > b; break;
            case 'l': r = a <= b; break;
            case 'g': r = a >= b; break;
            // 0.1+0.2 = 0.3 gives 1, as the difference of about 5.6e-17 lies within the epsilon.
            // The ordering tests above have no such tolerance, so 0.3 < 0.1+0.2 gives 1 as well.
            case '=': r = !is_true(a - b); break;
            default: r = is_true(a - b); break;  // '#', "!="
        }
        v = real(r ? 1.0 : 0.0);
    }
}

// "&" and "|", of one precedence, from the left.
void logical(Evaluator& e, VALUE& v) {
    relation(e, v);
    // 1 | 0 & 0 groups as (1 | 0) & 0 and gives 0. The right side is computed even when the left
    // one already decides, so 0 & 1/0 is still an error.
    while (!e.EVAL_FAILED && (e.TOKEN == '&' || e.TOKEN == '|')) {
        const char op = e.TOKEN;
        NEXT_TOKEN(e);
        VALUE w;
        if (!e.EVAL_FAILED) relation(e, w);
        if (e.EVAL_FAILED || !number_here(e, v) || !number_here(e, w)) return;
        const bool a = is_true(as_real(v));
        const bool b = is_true(as_real(w));
        v = real((op == '&' ? a && b : a || b) ? 1.0 : 0.0);
    }
}


// The vector functions of POV-Ray, which take and give vectors.
bool is_vector_function(Function f) { return f >= Function::VLENGTH; }

// "<a, b, c>": 2 to 5 numbers, each a sum.
void vector_literal(Evaluator& e, VALUE& v) {
    // The current token is the '<'. The components are read with EXPRESSION because relation would
    // take the closing '>' for a comparison; in brackets a comparison works, as in <(1 > 0), 2>.
    NEXT_TOKEN(e);
    std::array<double, kMaxParts> part{};
    int parts = 0;
    while (!e.EVAL_FAILED) {
        VALUE x;
        EXPRESSION(e, x);
        if (e.EVAL_FAILED || !number_here(e, x)) return;
        // Tested before the store, so that a number too many is reported instead of written past
        // the end of part. Too few can be told only after the '>'.
        if (parts == kMaxParts) {
            EVAL_ERROR(e, message::kVectorSize);
            return;
        }
        part[parts++] = as_real(x);
        if (e.TOKEN != ',') break;
        NEXT_TOKEN(e);
    }
    if (e.EVAL_FAILED || !expect(e, '>', message::kGreaterExpected)) return;
    if (parts < 2) {
        EVAL_ERROR(e, message::kVectorSize);
        return;
    }
    v = vector_value(parts, part);
}

// The components named after a factor: "V.x", "vcross(A, B).z".
void components(Evaluator& e, VALUE& v) {
    while (!e.EVAL_FAILED && e.TOKEN == '.') {
        double x = 0.0;
        // With a '.' token, TOKEN_VALUE.INT says which component is meant. It must be used before
        // NEXT_TOKEN replaces it.
        if (!component_of(v, e.TOKEN_VALUE.INT, x)) {
            EVAL_ERROR(e, message::kNoComponent);
            return;
        }
        v = real(x);
        NEXT_TOKEN(e);
    }
}

// The operators on vectors, component by component, the shorter operand
// promoted to the longer; POV-Ray has no other operator on them.
void apply_vector_operator(Evaluator& e, const VALUE& a, const VALUE& b, char op, VALUE& r) {
    // Without this test apply_pov37_operator would carry out '^' or 'A' on each component.
    if (op != '+' && op != '-' && op != '*' && op != '/') {
        EVAL_ERROR(e, message::kNumberExpected);
        return;
    }
    const int n = std::max(a.KIND == 'V' ? a.PARTS : 1, b.KIND == 'V' ? b.PARTS : 1);
    const VALUE x = promoted(a, n);
    const VALUE y = promoted(b, n);
    // The copy gives result its KIND and its n parts; the loop then replaces the components. r is
    // set only after every one has succeeded, so <1, 2>/<1, 0> fails with kDivision and leaves r
    // alone.
    VALUE result = x;
    for (int i = 0; i < n; ++i) {
        VALUE part;
        apply_pov37_operator(e, x.PART[i], y.PART[i], op, part);
        if (e.EVAL_FAILED) return;
        result.PART[i] = part.REAL;
    }
    r = result;
}

// A vector argument: the three components the function works on.
bool vector_argument(Evaluator& e, std::array<double, 3>& v) {
    // Reads the expression alone; the caller passes the commas and brackets around it with expect.
    VALUE x;
    EXPRESSION(e, x);
    if (e.EVAL_FAILED) return false;
    if (!as_three(x, v)) {
        EVAL_ERROR(e, message::kVectorExpected);
        return false;
    }
    return true;
}

// vlength(V), vdot(A, B), vcross(A, B), vnormalize(V), vrotate(V, ANGLES),
// vaxis_rotate(V, AXIS, DEGREES), as POV-Ray computes them.
void vector_function(Evaluator& e, VALUE& v) {
    // Saved now, because NEXT_TOKEN replaces TOKEN_VALUE.
    const auto f = static_cast<Function>(e.TOKEN_VALUE.INT);
    NEXT_TOKEN(e);
    if (e.EVAL_FAILED || !expect(e, '(', message::kOpenExpected)) return;
    const size_t s = e.TOKEN_START;
    std::array<double, 3> a{};
    std::array<double, 3> b{};
    if (!vector_argument(e, a)) return;
    const bool two = f == Function::VDOT || f == Function::VCROSS || f == Function::VROTATE || f == Function::VAXIS_ROTATE;
    if (two && (!expect(e, ',', message::kCommaExpected) || !vector_argument(e, b))) return;
    // Only VAXIS_ROTATE reads an angle. For the others it keeps its default, which number_here
    // below must accept, so a default VALUE has to be a number.
    VALUE angle;
    if (f == Function::VAXIS_ROTATE && expect(e, ',', message::kCommaExpected)) EXPRESSION(e, angle);
    if (e.EVAL_FAILED || !number_here(e, angle) || !expect(e, ')', message::kCloseExpected)) return;
    const auto three = [](const std::array<double, 3>& p) { return vector_value(3, {p[0], p[1], p[2], 0.0, 0.0}); };
    const size_t s2 = e.TOKEN_START;
    // The scan already stands behind the ')'. TOKEN_START goes back to the first argument for the
    // errors raised in the switch and is restored afterwards to fit the current token.
    e.TOKEN_START = s;
    switch (f) {
        case Function::VLENGTH: v = real(std::sqrt(dot(a, a))); break;
        case Function::VDOT: v = real(dot(a, b)); break;
        case Function::VCROSS: v = three(cross(a, b)); break;
        case Function::VNORMALIZE: {
            // <3, 4, 0> has length 5 and scale 0.2, which gives about <0.6, 0.8, 0>. A length of 0
            // would make the scale infinite.
            const double length = std::sqrt(dot(a, a));
            if (length == 0.0) {
                EVAL_ERROR(e, message::kZeroVector);
                break;
            }
            const double scale = 1.0 / length;
            v = three({a[0] * scale, a[1] * scale, a[2] * scale});
            break;
        }
        case Function::VROTATE: v = three(rotated(a, b)); break;
        default: {
            // A zero axis has no direction to turn around.
            if (dot(b, b) == 0.0) {
                EVAL_ERROR(e, message::kZeroVector);
                break;
            }
            v = three(axis_rotated(a, b, as_real(angle)));
            break;
        }
    }
    e.TOKEN_START = s2;
    // Finite arguments can still give components beyond the doubles' range, such as products in
    // vcross. The loop ends at the first one, since the error sets EVAL_FAILED.
    for (int i = 0; !e.EVAL_FAILED && v.KIND == 'V' && i < v.PARTS; ++i) {
        if (!std::isfinite(v.PART[i])) EVAL_ERROR(e, message::kOverflow);
    }
    if (!e.EVAL_FAILED && v.KIND == 'R' && !std::isfinite(v.REAL)) EVAL_ERROR(e, message::kOverflow);
}

}  // namespace

void conditional(Evaluator& e, VALUE& v) {
    logical(e, v);
    if (e.EVAL_FAILED || e.TOKEN != '?') return;
    // Chained conditionals call this function again without passing through FACTOR, so the depth
    // has to be counted here too to bound the recursion.
    if (++e.nesting > kMaxNesting) {
        EVAL_ERROR(e, message::kTooDeep);
        return;
    }
    NEXT_TOKEN(e);
    // Both sides are read, as POV-Ray reads them.
    VALUE yes;
    VALUE no;
    // Both sides recurse, so a ? b : c ? d : e groups as a ? b : (c ? d : e). An error in the side
    // not taken fails the whole: 1 ? 2 : 1/0 has no value.
    if (!e.EVAL_FAILED) conditional(e, yes);
    if (!e.EVAL_FAILED && expect(e, ':', message::kColonExpected)) conditional(e, no);
    // Even the side that is dropped must be a number, so a vector cannot be chosen this way.
    if (e.EVAL_FAILED || !number_here(e, v) || !number_here(e, yes) || !number_here(e, no)) return;
    v = is_true(as_real(v)) ? yes : no;
    --e.nesting;
}

bool EVALUATE(Evaluator& e, std::string_view text, double& result) {
    // The source must be in place before START_SCAN, which readies the first token for the
    // readers.
    e.SOURCE = text;
    START_SCAN(e);
    VALUE v;
    // vesko's own expressions take POV-Ray's comparisons at the top too;
    // POV-Ray takes them in brackets only.
    if (!e.EVAL_FAILED && e.dialect == Dialect::pov37) {
        conditional(e, v);
    } else if (!e.EVAL_FAILED) {
        // EXPRESSION stops at the '<' of 1 < 2 and leaves it unread. In a dialect other than
        // plain, (1 < 2) is accepted, because FACTOR reads brackets with conditional.
        EXPRESSION(e, v);
    }
    // A vector is refused here; evaluate_value is the entry that can return one.
    if (e.EVAL_FAILED || !number_here(e, v)) return false;
    result = as_real(v);
    if (e.TOKEN != '%') EVAL_ERROR(e, message::kUnevaluatedEnd);
    return true;
}

bool evaluate_value(Evaluator& e, std::string_view text, VALUE& result) {
    e.SOURCE = text;
    START_SCAN(e);
    // FACTOR does not accept a 'K' token, so a colour is recognised only at the start of the text,
    // not inside an expression.
    if (!e.EVAL_FAILED && e.TOKEN == 'K') {
        colour_expression(e, result);
    } else if (!e.EVAL_FAILED && e.dialect == Dialect::pov37) {
        conditional(e, result);
    } else if (!e.EVAL_FAILED) {
        EXPRESSION(e, result);
    }
    if (!e.EVAL_FAILED && e.TOKEN != '%') EVAL_ERROR(e, message::kUnevaluatedEnd);
    if (e.EVAL_FAILED) return false;
    // Five components make a colour, which POV-Ray keeps in single precision.
    if (result.KIND == 'V' && result.PARTS == kMaxParts && !in_single_precision(result)) {
        EVAL_ERROR(e, message::kOverflow);
        return false;
    }
    return true;
}

void colour_expression(Evaluator& e, VALUE& v) {
    // TOKEN_VALUE.INT holds a colour word only while the token is 'K', so each use tests the token
    // first.
    const auto word = [&e] { return static_cast<ColourWord>(e.TOKEN_VALUE.INT); };
    const bool keyword = e.TOKEN == 'K' && word() == ColourWord::colour;
    if (keyword) NEXT_TOKEN(e);
    // Starts from five zeros, so in the named form a component that is not mentioned stays 0.
    v = vector_value(kMaxParts, {});
    if (e.EVAL_FAILED) return;
    if (e.TOKEN == 'K' && word() >= ColourWord::rgb && word() <= ColourWord::rgbft) {
        // Kept before NEXT_TOKEN replaces TOKEN_VALUE; colour_from needs it after the expression
        // is read.
        const ColourWord kind = word();
        NEXT_TOKEN(e);
        VALUE x;
        if (!e.EVAL_FAILED) EXPRESSION(e, x);
        if (!e.EVAL_FAILED && !colour_from(kind, x, v)) EVAL_ERROR(e, message::kVectorSize);
    } else if (keyword && e.TOKEN != 'K') {
        // "color" and a colour, a vector or a number, promoted to five components.
        VALUE x;
        // Another colour word straight after the keyword skips this branch: "color red 0.2" keeps
        // the zeros and the loop below sets the first component.
        EXPRESSION(e, x);
        if (!e.EVAL_FAILED) v = promoted(x, kMaxParts);
    }
    // Then each component named: "red 0.2 green 0.3".
    while (!e.EVAL_FAILED && e.TOKEN == 'K' && word() >= ColourWord::red) {
        // Counted from ColourWord::red, so red writes PART[0]. The words from red on must follow
        // the order of the components and be no more than kMaxParts. A component named again
        // overwrites its earlier value, also one that came from the colour before.
        const int index = static_cast<int>(word()) - static_cast<int>(ColourWord::red);
        NEXT_TOKEN(e);
        VALUE x;
        if (!e.EVAL_FAILED) EXPRESSION(e, x);
        if (!e.EVAL_FAILED && number_here(e, x)) v.PART[index] = as_real(x);
    }
}

void EXPRESSION(Evaluator& e, VALUE& v) {
    // The sign is handed to LEVEL because it belongs to the first term, not to the whole sum: -2+3
    // is 1, not -5.
    const bool negate = e.TOKEN == '-';
    if (e.TOKEN == '+' || e.TOKEN == '-') NEXT_TOKEN(e);
    if (e.EVAL_FAILED) return;
    if (is_term_start(e, e.TOKEN)) {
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
    if (!is_term_start(e, e.TOKEN)) {
        EVAL_ERROR(e, message::kTermExpected);
        return;
    }
    // Reading the operand one level tighter is what gives products precedence over sums. The
    // negation stands between this read and the loop: in -2^2+1 the call returns 4, which becomes
    // -4, and the sum is -3.
    LEVEL(e, b + 1, false, v);
    if (negate && !e.EVAL_FAILED) {
        if (v.KIND == 'V') {
            for (int i = 0; i < v.PARTS; ++i) v.PART[i] = negated(v.PART[i]);
        } else if (v.KIND == 'I') {
            // Unsigned arithmetic keeps the smallest integer defined: it wraps to itself.
            v.INT = static_cast<int32_t>(0u - static_cast<uint32_t>(v.INT));
        } else if (v.REAL != 0.0) {
            v.REAL = -v.REAL;
        }
    }
    // The loop groups equal operators from the left, as the right operand is read one level
    // tighter: 10-4-3 is 6-3 = 3, and 2^3^2 is 8^2 = 64.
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
        if (is_pov37(e)) components(e, v);
        return;
    }
    const bool unary = is_pov37(e) && (e.TOKEN == '+' || e.TOKEN == '-' || e.TOKEN == '!');
    const bool vector = is_pov37(e) && e.TOKEN == '<';
    if (e.TOKEN != '(' && e.TOKEN != 'F' && !unary && !vector) {
        EVAL_ERROR(e, message::kFactorExpected);
        return;
    }
    // Brackets, arguments, signs and vector components come back to FACTOR through EXPRESSION or
    // LEVEL, so this count bounds the recursion. The matching decrement stands at the end.
    if (++e.nesting > kMaxNesting) {
        EVAL_ERROR(e, message::kTooDeep);
        return;
    }
    if (unary) {
        // A sign or "!" after an operator, as POV-Ray reads it: it takes the
        // factor behind it with its powers.
        const char op = e.TOKEN;
        NEXT_TOKEN(e);
        // Level 3 takes the powers but no product: 3*-2^2 reads 2^2 = 4, negates it and gives
        // 3*(-4) = -12.
        if (!e.EVAL_FAILED) LEVEL(e, 3, false, v);
        // For "!" a value within the epsilon of 0 becomes 1 and another becomes 0. A vector is
        // treated component by component.
        const auto apply = [op](double x) { return op == '-' ? negated(x) : !is_true(x) ? 1.0 : 0.0; };
        if (!e.EVAL_FAILED && op != '+' && v.KIND == 'V') {
            for (int i = 0; i < v.PARTS; ++i) v.PART[i] = apply(v.PART[i]);
        } else if (!e.EVAL_FAILED && op != '+') {
            v = real(apply(as_real(v)));
        }
    } else if (vector) {
        vector_literal(e, v);
    } else if (e.TOKEN == '(') {
        NEXT_TOKEN(e);
        if (!e.EVAL_FAILED && is_pov37(e)) {
            conditional(e, v);
        } else if (!e.EVAL_FAILED) {
            EXPRESSION(e, v);
        }
        if (!e.EVAL_FAILED) {
            if (e.TOKEN == ')') {
                NEXT_TOKEN(e);
            } else {
                EVAL_ERROR(e, message::kCloseExpected);
            }
        }
    } else if (is_vector_function(static_cast<Function>(e.TOKEN_VALUE.INT))) {
        vector_function(e, v);
    } else {
        const auto f = static_cast<Function>(e.TOKEN_VALUE.INT);
        NEXT_TOKEN(e);
        if (!e.EVAL_FAILED) expect(e, '(', message::kOpenExpected);
        const size_t s = e.TOKEN_START;
        if (!e.EVAL_FAILED) EXPRESSION(e, v);
        // The further arguments, each applied as it is read.
        const int arguments = is_pov37(e) ? arguments_of(f) : 1;
        // With one argument w keeps its default, yet APPLY_FUNCTION passes it through number_here
        // in the pov37 dialects.
        VALUE w;
        if (arguments == 2 && !e.EVAL_FAILED && expect(e, ',', message::kCommaExpected)) EXPRESSION(e, w);
        // max and min take one argument or more.
        bool further = arguments == 0 && !e.EVAL_FAILED && e.TOKEN == ',';
        if (further && expect(e, ',', message::kCommaExpected)) EXPRESSION(e, w);
        // Folds from the left: max(3, 7, 5) makes 7 of 3 and 7, then keeps 7 against 5. A single
        // argument skips the loop and is returned as read.
        while (further && !e.EVAL_FAILED) {
            const size_t s2 = e.TOKEN_START;
            e.TOKEN_START = s;
            APPLY_FUNCTION(e, f, v, w);
            e.TOKEN_START = s2;
            further = !e.EVAL_FAILED && e.TOKEN == ',';
            if (further && expect(e, ',', message::kCommaExpected)) EXPRESSION(e, w);
        }
        if (!e.EVAL_FAILED) expect(e, ')', message::kCloseExpected);
        // Reached only after the ')' has been found, so a missing bracket is reported before an
        // error in the value. MAX and MIN are already done in the loop.
        if (!e.EVAL_FAILED && arguments != 0) {
            // An error in the function points at its argument.
            const size_t s2 = e.TOKEN_START;
            e.TOKEN_START = s;
            APPLY_FUNCTION(e, f, v, w);
            e.TOKEN_START = s2;
        }
    }
    // Behind a sign the inner FACTOR has already taken the components, so in 3*-<1, 2>.x the sign
    // works on the number 1.
    if (is_pov37(e) && !unary) components(e, v);
    --e.nesting;
}

void TYPE_CHECK(Evaluator& e, VALUE& x, VALUE& y, char op) {
    // Unless an error is raised, both operands leave with the same KIND, which is why
    // APPLY_OPERATOR looks only at a.
    switch (op) {
        case 'A':
        case 'O':
        case 'D':
        case 'M':
            if (x.KIND != 'I' || y.KIND != 'I') EVAL_ERROR(e, message::kIntegerOperator);
            break;
        case '/':
            // Division makes reals even of two integers: 7/2 is 3.5, while 'D' gives the integer
            // quotient 3.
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
    if (is_pov37(e) && (a.KIND == 'V' || b.KIND == 'V')) {
        apply_vector_operator(e, a, b, op, r);
        return;
    }
    if (is_pov37(e)) {
        apply_pov37_operator(e, as_real(a), as_real(b), op, r);
        return;
    }
    // Converts the local copies a and b, so the caller's operands stay as they were.
    TYPE_CHECK(e, a, b, op);
    if (e.EVAL_FAILED) return;
    if (a.KIND == 'I') {
        // Two's-complement arithmetic on the 32 bits; overflow wraps.
        const uint32_t x = static_cast<uint32_t>(a.INT);
        const uint32_t y = static_cast<uint32_t>(b.INT);
        // '/' does not arrive here, as TYPE_CHECK has made its operands real; in turn the integer
        // operators do not reach the real switch below. In both, the default is therefore '^'.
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
                // Only the integer power refuses a negative exponent: 2^(-1) is an error, but
                // 2.0^(-1) is 0.5. An exponent of 0 gives 1 even for base 0, which the real power
                // refuses.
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
            // Holds for whole exponents too: (-2.0)^2 is an error, while the integers (-2)^2 give
            // 4.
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

void APPLY_FUNCTION(Evaluator& e, Function f, VALUE& v, const VALUE& w) {
    if (is_pov37(e)) {
        if (!number_here(e, v) || !number_here(e, w)) return;
        // apply_pov37_function reads only REAL, so an integer is converted first; number_here has
        // already turned vectors away.
        v = real(as_real(v));
        apply_pov37_function(e, f, v, as_real(w));
        return;
    }
    const double x = as_real(v);
    double result = 0.0;
    switch (f) {
        case Function::ABS:  // the smallest integer stays unchanged
            if (v.KIND == 'I') {
                if (v.INT < 0) v = integer(0u - static_cast<uint32_t>(v.INT));
            } else {
                v.REAL = std::fabs(v.REAL);
            }
            return;
        case Function::ARCTAN: result = std::atan(x); break;
        case Function::COS: result = std::cos(x); break;
        case Function::EXP: result = std::exp(x); break;
        case Function::FRAC: result = x - std::trunc(x); break;
        case Function::TRUNC:
        case Function::ROUND:  // halves away from zero
            // The result is an integer, so TRUNC(7.9) can be an operand of 'D' or 'M', which
            // refuse reals. An integer argument is already its own result.
            if (v.KIND == 'I') return;
            result = f == Function::TRUNC ? std::trunc(x) : std::round(x);
            // Must precede the cast, which is undefined for a value beyond 32 bits: 3000000000.0
            // is reported.
            if (!fits_integer(result)) {
                EVAL_ERROR(e, message::kOutOfIntegerRange);
                return;
            }
            v = VALUE{'I', static_cast<int32_t>(result), 0.0};
            return;
        case Function::LOG:
        case Function::LN:
            if (x <= 0.0) {
                EVAL_ERROR(e, f == Function::LOG ? message::kLogDomain : message::kLnDomain);
                return;
            }
            result = f == Function::LOG ? std::log10(x) : std::log(x);
            break;
        case Function::SIN: result = std::sin(x); break;
        case Function::SQR:
            if (v.KIND == 'I') {
                const uint32_t bits = static_cast<uint32_t>(v.INT);
                // Wraps like '*': 65536 squared is 2^32 and gives 0.
                v = integer(bits * bits);
                return;
            }
            result = x * x;
            break;
        case Function::SQRT:
            if (x < 0.0) {
                EVAL_ERROR(e, message::kSqrtNegative);
                return;
            }
            result = std::sqrt(x);
            break;
        default:  // TAN; the plain mode knows no other function
            // The tangent is formed as a quotient, so a cosine of exactly 0 is caught before the
            // division.
            if (std::cos(x) == 0.0) {
                EVAL_ERROR(e, message::kTanInfinite);
                return;
            }
            result = std::sin(x) / std::cos(x);
            break;
    }
    // The integer results have returned above; this catches reals such as EXP(1000), which is
    // infinite as a double.
    if (!std::isfinite(result)) {
        EVAL_ERROR(e, message::kOverflow);
        return;
    }
    v = real(result);
}

}  // namespace vesko
