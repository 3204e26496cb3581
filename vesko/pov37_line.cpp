/*
 * Splits lines of POV-Ray scene source into the pieces the pass over a file needs and puts a
 * changed declaration back together. The reader takes a line apart from left to right, and the
 * writer turns the same fields back into text around a new value. Nothing is remembered between
 * calls: the caller carries the block comment depth from line to line, handing each scan the depth
 * the previous one returned. The declaration reader knows no block comments, so it suits only
 * lines that start outside one. Results are mostly views, valid only while the text passed in
 * lives.
 */
#include "vesko/pov37_line.h"

#include <algorithm>

namespace vesko {
namespace {

// These are plain ASCII range tests, independent of the locale. The bytes of an accented letter in
// UTF-8 match none of them, so such a letter ends a name.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_name_start(char c) { return is_letter(c) || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

// Position behind the blanks starting at p.
size_t skip_blanks(std::string_view s, size_t p) {
    while (p < s.size() && is_blank(s[p])) ++p;
    return p;
}

// Only word is folded, so lower must already be in lower case or nothing with a capital in it can
// match.
bool equals_ignoring_case(std::string_view word, std::string_view lower) {
    if (word.size() != lower.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
        if (c != lower[i]) return false;
    }
    return true;
}

// The end of the NUMBER starting at p, or p when none starts there.
size_t number_end(std::string_view s, size_t p) {
    size_t q = p;
    if (q < s.size() && s[q] == '-') ++q;
    const size_t digits = q;
    while (q < s.size() && is_digit(s[q])) ++q;
    const bool integer_part = q > digits;
    if (q < s.size() && s[q] == '.') {
        const size_t fraction = ++q;
        while (q < s.size() && is_digit(s[q])) ++q;
        // A lone "." or "-." is no number, while "5." and ".5" both are.
        if (!integer_part && q == fraction) return p;
    } else if (!integer_part) {
        return p;
    }
    // The exponent is taken only when a digit follows it. In "2e+" the end stays behind the "2",
    // and the caller then meets "e+" as something other than a plain number.
    if (q < s.size() && (s[q] == 'e' || s[q] == 'E')) {
        size_t r = q + 1;
        if (r < s.size() && (s[r] == '+' || s[r] == '-')) ++r;
        if (r < s.size() && is_digit(s[r])) {
            while (r < s.size() && is_digit(s[r])) ++r;
            q = r;
        }
    }
    return q;
}

// A character where the scan of a line has something to decide: a comment's
// start or end, and outside comments a string or a directive.
bool is_scan_mark(char c, int depth) { return c == '/' || c == '*' || (depth == 0 && (c == '"' || c == '#')); }

// Where the string that opens at s[p] ends (behind its closing quote).
size_t string_end(std::string_view s, size_t p) {
    ++p;
    while (p < s.size() && s[p] != '"') p += s[p] == '\\' ? 2 : 1;
    // A backslash as the last character moves p one past the end, so an unclosed string is cut
    // back to the size of the line.
    return p < s.size() ? p + 1 : s.size();
}

// The first "//" from p that lies outside a string, or npos.
size_t comment_start(std::string_view s, size_t p) {
    while (p < s.size()) {
        if (s[p] == '"') {
            p = string_end(s, p);
        } else if (s.substr(p, 2) == "//") {
            return p;
        } else {
            ++p;
        }
    }
    return std::string_view::npos;
}

// The first ";" from p that lies outside a string and before any "//", or npos.
size_t semicolon_at(std::string_view s, size_t p) {
    while (p < s.size()) {
        if (s[p] == '"') {
            p = string_end(s, p);
        } else if (s[p] == ';') {
            return p;
        } else if (s.substr(p, 2) == "//") {
            return std::string_view::npos;
        } else {
            ++p;
        }
    }
    return std::string_view::npos;
}

// Fills the expression fields of line from its comment.
void read_expression_comment(Pov37Line& line) {
    const std::string_view c = line.comment;
    // The comment starts with "//", so the bracket has to stand at index 2. For "//[A+1] mm" the
    // expression is "A+1" and the tail " mm". The first "]" closes it, so an expression cannot
    // hold one itself.
    const size_t open = 2;
    if (open >= c.size() || c[open] != '[') return;
    const size_t close = c.find(']', open + 1);
    if (close == std::string_view::npos) {
        line.unclosed = true;
        return;
    }
    line.has_expression = true;
    line.expression = c.substr(open + 1, close - open - 1);
    line.tail = c.substr(close + 1);
}

}  // namespace

Pov37Line read_pov37_line(std::string_view s) {
    Pov37Line line;
    size_t p = skip_blanks(s, 0);
    line.indent = s.substr(0, p);
    const bool hash = p < s.size() && s[p] == '#';
    if (hash) p = skip_blanks(s, p + 1);
    const size_t word = p;
    while (p < s.size() && is_letter(s[p])) ++p;
    const std::string_view directive = s.substr(word, p - word);
    line.local = hash && equals_ignoring_case(directive, "local");
    // The directive was read as a whole run of letters, so "declared" does not match. The blank
    // required next also turns away "declare_x".
    if (!equals_ignoring_case(directive, "declare") && !line.local) return line;
    if (p >= s.size() || !is_blank(s[p])) return line;
    p = skip_blanks(s, p);
    if (p >= s.size() || !is_name_start(s[p])) return line;
    const size_t name = p;
    while (p < s.size() && is_name_char(s[p])) ++p;
    line.name = s.substr(name, p - name);
    // Set before the "=" is looked for, so that a line with only "#declare A" still tells the
    // caller which name it touches, although name is emptied again below.
    line.declared = line.name;
    line.bare = !hash;
    p = skip_blanks(s, p);
    if (p >= s.size() || s[p] != '=') {
        line.name = {};
        return line;
    }
    const size_t after_equals = p + 1;

    // From here on the line starts like a declaration.
    size_t end = s.size();
    while (end > 0 && is_blank(s[end - 1])) --end;
    const size_t value = skip_blanks(s, after_equals);
    const size_t value_end = number_end(s, value);
    if (value_end > value) {
        line.number = s.substr(value, value_end - value);
        const size_t semicolon = skip_blanks(s, value_end);
        line.semicolon = semicolon < s.size() && s[semicolon] == ';';
        const size_t gap = line.semicolon ? semicolon + 1 : value_end;
        const size_t comment = skip_blanks(s, gap);
        // The number must be all there is. In "5 + 1" the "+" stands here, so the line falls
        // through and is read as an expression.
        if (comment >= end || s.substr(comment, 2) == "//") {
            line.kind = Pov37Line::Kind::number;
            // Without a comment, the position can lie beyond end, and the subtraction below would
            // wrap around.
            if (comment < end) {
                line.gap = s.substr(gap, comment - gap);
                line.comment = s.substr(comment, end - comment);
                read_expression_comment(line);
            }
            return line;
        }
    }
    // Anything else after "=" (a vector, a colour, a sum): an expression
    // comment makes it a refusal; otherwise POV-Ray's own expression.
    const size_t comment = comment_start(s, after_equals);
    // A fresh result, because line may already hold the number "5" of "5 + 1", which must not
    // reach the caller.
    Pov37Line other;
    other.declared = line.declared;
    other.bare = line.bare;
    if (comment != std::string_view::npos) {
        other.comment = s.substr(comment, end - comment);
        read_expression_comment(other);
        if (other.has_expression || other.unclosed) {
            if (other.has_expression) other.kind = Pov37Line::Kind::not_a_number;
            return other;
        }
    }
    const size_t semicolon = semicolon_at(s, after_equals);
    // npos is the largest size_t, so without a comment this gives end.
    size_t last = std::min(comment, end);
    if (semicolon != std::string_view::npos) {
        const size_t after = skip_blanks(s, semicolon + 1);
        // More code behind the ";" makes the line "other", as in "#declare A = B; #declare C =
        // 2;". follow_directives then handles each declaration from the scan instead of treating
        // the first as done.
        if (after < end && after != comment) return other;
        last = semicolon;
    }
    while (last > value && is_blank(s[last - 1])) --last;
    if (last == value) return other;
    other.kind = Pov37Line::Kind::computed;
    other.local = line.local;
    other.indent = line.indent;
    other.name = line.name;
    other.value = s.substr(value, last - value);
    other.semicolon = semicolon != std::string_view::npos;
    return other;
}

// The result is normalised: a bare "declare" gains its "#" and a ";" is always written. With the
// value 7, "#declare A=5 //[B+1] mm" becomes "#declare A = 7; //[B+1] mm".
std::string written_pov37_line(const Pov37Line& line, std::string_view value) {
    std::string out(line.indent);
    out += line.local ? "#local " : "#declare ";
    out += line.name;
    out += " = ";
    out += value;
    out += ';';
    if (line.comment.empty()) return out;
    out += line.gap.empty() ? std::string_view(" ") : line.gap;
    if (!line.has_expression) return out += line.comment;
    out += "//[";
    out += line.expression;
    out += ']';
    return out += line.tail;
}

LineScan scan_pov37_line(std::string_view s, int depth) {
    LineScan scan;
    size_t p = 0;
    while (p < s.size()) {
        // Most lines of a large file (a mesh's numbers) hold none of these.
        while (p < s.size() && !is_scan_mark(s[p], depth)) ++p;
        if (p == s.size()) break;
        const std::string_view two = s.substr(p, 2);
        if (two == "/*") {
            ++depth;
            p += 2;
        } else if (depth > 0 && two == "*/") {
            --depth;
            p += 2;
        } else if (depth > 0) {
            ++p;
        } else if (two == "//") {
            break;
        } else if (s[p] == '"') {
            p = string_end(s, p);
        } else if (s[p] == '#') {
            const size_t word = skip_blanks(s, p + 1);
            p = word;
            while (p < s.size() && is_letter(s[p])) ++p;
            // A "#" with no letters behind it is dropped. The rest runs to the end of the line,
            // later directives included: for "#if (A) #end" the first rest is " (A) #end", and the
            // scan goes on to find "end" as well.
            if (p > word) scan.directives.push_back({s.substr(word, p - word), s.substr(p)});
        } else {
            ++p;
        }
    }
    scan.depth_after = depth;
    return scan;
}

int block_comment_depth_after(std::string_view s, int depth) { return scan_pov37_line(s, depth).depth_after; }

std::string code_of(std::string_view s, int depth) {
    std::string code;
    size_t p = 0;
    while (p < s.size()) {
        const std::string_view two = s.substr(p, 2);
        if (two == "/*") {
            if (depth++ == 0) code += ' ';
            p += 2;
        } else if (depth > 0 && two == "*/") {
            --depth;
            p += 2;
        } else if (depth > 0) {
            ++p;
        } else if (two == "//") {
            break;
        } else if (s[p] == '"') {
            const size_t end = string_end(s, p);
            code += s.substr(p, end - p);
            p = end;
        } else {
            code += s[p++];
        }
    }
    return code;
}

std::string_view bracketed(std::string_view s) {
    const size_t open = skip_blanks(s, 0);
    if (open >= s.size() || s[open] != '(') return {};
    int depth = 0;
    for (size_t p = open; p < s.size();) {
        if (s[p] == '"') {
            p = string_end(s, p);
            continue;
        }
        if (s[p] == '(') ++depth;
        // The first character is "(", so depth is at least 1 before any ")" is met. "((A) + 1) x"
        // counts 1, 2, 1, 0 and gives "((A) + 1)". A result that is not empty has both brackets,
        // which lets callers cut off two characters.
        if (s[p] == ')' && --depth == 0) return s.substr(open, p + 1 - open);
        ++p;
    }
    return {};
}

// Unlike semicolon_at, this does not stop at "//", so a ";" inside a comment counts unless the
// text went through code_of first.
size_t semicolon_in(std::string_view s) {
    for (size_t p = 0; p < s.size();) {
        if (s[p] == '"') {
            p = string_end(s, p);
        } else if (s[p] == ';') {
            return p;
        } else {
            ++p;
        }
    }
    return std::string_view::npos;
}

// Skipping "(" and "," lets one function serve "(I, 1, 10)" of a #for, which gives "I", and the
// remaining variables of a #read. Text that starts with a digit or a quote gives an empty name.
std::string_view first_name(std::string_view text) {
    size_t p = 0;
    while (p < text.size() && (is_blank(text[p]) || text[p] == '(' || text[p] == ',')) ++p;
    if (p >= text.size() || !is_name_start(text[p])) return {};
    const size_t begin = p;
    while (p < text.size() && is_name_char(text[p])) ++p;
    return text.substr(begin, p - begin);
}

}  // namespace vesko
