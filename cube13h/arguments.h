// The command line of cube13h as DOS hands it over: a command tail of words
// separated by blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cube13h {

// The words of the command tail that the program's arguments make up, joined
// by spaces as DOS would pass them: an empty argument is no word, and an
// argument with a blank in it is two.
std::vector<std::string> command_tail_words(const std::vector<std::string>& args);

// The size given as argument 1: a decimal real number from its first to its
// last character (optional sign, digits, optionally a point and digits,
// optionally E or e and an optionally signed whole exponent), else 0. Beyond
// the range of a double the size is infinite.
double read_radius(std::string_view text);

}  // namespace cube13h
