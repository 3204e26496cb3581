// A real number as the DOS programs read one from their command line: an
// optional sign (+ or -), one or more digits, optionally a point followed by
// one or more digits, optionally E or e followed by an optionally signed
// whole exponent, and nothing after it. A point without a digit after it
// ("5.") and one without a digit before it (".5") make no such number.
#pragma once

#include <string_view>

namespace platform {

// Whether blanks (spaces and tabs) may come before the number: the cubes
// differ there, cubex skipping them in its parameter and cube13h, whose
// arguments are the words of the command tail, refusing them.
enum class LeadingBlanks : bool { kRefused, kSkipped };

// True with the value when the whole text is such a number; beyond the
// range of a double the value is infinite (or zero).
bool read_dos_real(std::string_view text, LeadingBlanks blanks, double& value);

}  // namespace platform
