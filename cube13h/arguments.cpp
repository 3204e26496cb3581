/*
 * Cuts the arguments into words at spaces and tabs, and turns a word into the cube's size.
 * read_radius moves one index over the text part by part and calls strtod only once the index has
 * reached the end; a text that breaks the form on the way gives 0.
 */
#include "cube13h/arguments.h"

#include <cstdlib>

namespace cube13h {

std::vector<std::string> command_tail_words(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    for (const std::string& arg : args) {
        std::string word;
        for (char c : arg) {
            if (c == ' ' || c == '\t') {
                // The move leaves word in an unspecified state, so the clear after it is what
                // makes the next word start empty.
                if (!word.empty()) words.push_back(std::move(word));
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty()) words.push_back(std::move(word));
    }
    return words;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t skip_digits(std::string_view text, size_t at) {
    while (at < text.size() && is_digit(text[at])) ++at;
    return at;
}

}  // namespace

double read_radius(std::string_view text) {
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t digits_end = skip_digits(text, at);
    if (digits_end == at) return 0;
    at = digits_end;
    if (at < text.size() && text[at] == '.') {
        digits_end = skip_digits(text, at + 1);
        if (digits_end == at + 1) return 0;
        at = digits_end;
    }
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        digits_end = skip_digits(text, at);
        if (digits_end == at) return 0;
        at = digits_end;
    }
    // Turns away a good start with something after it: "0x10" leaves the index at the x, "5.5.5"
    // at the second point.
    if (at != text.size()) return 0;
    // The text is now a number strtod reads whole; out of range it gives
    // infinity or zero, either of which the drawing copes with.
    std::string number(text);
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace cube13h
