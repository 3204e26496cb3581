/*
 * Splits the program's arguments into words at spaces and tabs, and turns a word into the cube's
 * size, 0 when it does not read as a number.
 */
#include "cube13h/arguments.h"

#include "platform/system/dos_real.h"

namespace cube13h {

std::vector<std::string> command_tail_words(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    for (const std::string& arg : args) {
        std::string word;
        for (char c : arg) {
            if (c == ' ' || c == '\t') {
                if (!word.empty()) words.push_back(std::move(word));
                // A moved-from string holds an unspecified value, so it is emptied before the next
                // word.
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty()) words.push_back(std::move(word));
    }
    return words;
}

double read_radius(std::string_view text) {
    double value = 0;
    return platform::read_dos_real(text, platform::LeadingBlanks::kRefused, value) ? value : 0;
}

}  // namespace cube13h
