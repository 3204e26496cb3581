// A web page records no clips: a recording cannot be opened there.
#include "platform/files/replacement.h"
#include "platform/video/gif_recorder.h"

namespace platform {

GifRecorder::GifRecorder() = default;
GifRecorder::~GifRecorder() = default;

bool GifRecorder::open(const std::string&, std::string& error) {
    error = "--record is not available on a web page";
    return false;
}

void GifRecorder::set_screen(int, int, const Palette&, double) {}
void GifRecorder::add_frame(const uint8_t*, int, long long) {}
bool GifRecorder::finish(std::string&, long long) { return false; }

}  // namespace platform
