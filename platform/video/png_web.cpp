// A web page writes no captures: the page shows the picture itself.
#include "platform/video/png.h"

namespace platform {

bool write_indexed_png(const std::string&, const uint8_t*, int, int, int, const Palette&, std::string& error) {
    error = "--capture is not available on a web page";
    return false;
}

}  // namespace platform
