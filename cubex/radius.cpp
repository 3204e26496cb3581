/*
 * Settles the radius in two steps, so that an empty argument means 58 while unreadable text such
 * as "12x" means 0.
 */
#include "cubex/radius.h"

#include "platform/system/dos_real.h"

namespace cubex {

bool read_real(std::string_view text, double& value) {
    return platform::read_dos_real(text, platform::LeadingBlanks::kSkipped, value);
}

double radius_from_arguments(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty()) return DEFAULT_RAYON;
    double value = 0;
    return read_real(args[0], value) ? value : 0;
}

}  // namespace cubex
