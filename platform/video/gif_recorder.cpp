// The --record clip through giflib.
#include "platform/video/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/files/replacement.h"

namespace platform {

namespace {

// Viewers play a delay below 2 centiseconds as 10; the field holds 16 bits.
constexpr long long kShortestDelay = 2;
constexpr long long kLongestDelay = 60000;

}  // namespace

long long clip_centiseconds(long long retraces, double refresh_hz) {
    return std::llround(static_cast<double>(retraces) * 100.0 / refresh_hz);
}

long long GifRecorder::centiseconds_at(long long retrace) const {
    return clip_centiseconds(retrace - first_retrace_, refresh_hz_);
}

GifRecorder::GifRecorder() = default;

GifRecorder::~GifRecorder() {
    if (gif_) EGifCloseFile(gif_, nullptr);
}

bool GifRecorder::open(const std::string& path, std::string& error) {
    path_ = path;
    file_ = std::make_unique<Replacement>();
    if (const int code = file_->begin(path, "record"); code != 0) {
        error = "cannot write " + shown_name(path) + ": " + file_reason(code);
        file_.reset();
        return false;
    }
    int code = 0;
    gif_ = EGifOpen(this, &GifRecorder::write_bytes, &code);
    if (gif_ == nullptr) {
        error = "cannot write " + shown_name(path) + ": " + GifErrorString(code);
        file_.reset();
        return false;
    }
    return true;
}

int GifRecorder::write_bytes(GifFileType* gif, const unsigned char* bytes, int count) {
    auto* self = static_cast<GifRecorder*>(gif->UserData);
    if (const int code = self->file_->write(bytes, static_cast<size_t>(count)); code != 0) {
        self->fail(file_reason(code));
        return 0;
    }
    return count;
}

void GifRecorder::fail(const std::string& reason) {
    if (error_.empty()) error_ = "cannot write " + shown_name(path_) + ": " + reason;
}

void GifRecorder::set_screen(int width, int height, const Palette& palette, double refresh_hz) {
    if (gif_ == nullptr || width_ != 0 || failed()) return;
    width_ = width;
    height_ = height;
    refresh_hz_ = refresh_hz;
    canvas_.assign(static_cast<size_t>(width) * height, 0);

    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        // The DAC's 6-bit level widened so that 63 becomes 255, as in a capture.
        auto widen = [](uint8_t level) { return static_cast<GifByteType>((level << 2) | (level >> 4)); };
        colours[i] = {widen(palette[i].r), widen(palette[i].g), widen(palette[i].b)};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifSetGifVersion(gif_, true);
    bool ok = map != nullptr && EGifPutScreenDesc(gif_, width, height, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // Looping on: the application extension that every viewer reads, with
    // a repeat count of 0 (for ever).
    const unsigned char loop[3] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif_, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
    if (!ok) fail(GifErrorString(gif_->Error));
}

void GifRecorder::add_frame(const uint8_t* pixels, int stride, long long retrace) {
    if (width_ == 0 || failed()) return;
    if (frames_added_ == 0) first_retrace_ = retrace;
    ++frames_added_;
    incoming_.resize(canvas_.size());
    for (int row = 0; row < height_; ++row) {
        std::memcpy(incoming_.data() + static_cast<size_t>(row) * width_,
                    pixels + static_cast<std::ptrdiff_t>(row) * stride, static_cast<size_t>(width_));
    }
    const long long now = centiseconds_at(retrace);
    const long long pending_start = have_closed_ ? closed_end_ : written_centiseconds_;
    if (have_pending_ && incoming_ == pending_) {
        // The same picture stands longer; a delay that would outgrow its
        // field is closed and the picture goes on as a frame of its own.
        if (now - pending_start <= kLongestDelay) return;
        close_pending(now);
    } else if (have_pending_ && now - pending_start >= kShortestDelay) {
        close_pending(now);
    }
    // A pending frame too short for a delay of its own is replaced by this
    // one, which is shown from where the pending one began.
    pending_.swap(incoming_);
    have_pending_ = true;
}

void GifRecorder::close_pending(long long end_centiseconds) {
    if (have_closed_) write_frame(closed_, closed_end_);
    closed_.swap(pending_);
    closed_end_ = end_centiseconds;
    have_closed_ = true;
    have_pending_ = false;
}

void GifRecorder::write_frame(std::vector<uint8_t>& image, long long end_centiseconds) {
    if (failed()) return;
    // The rectangle in which the frame differs from what a viewer shows; the
    // first frame is stored whole, as viewers start from different backgrounds.
    int left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
    if (wrote_frame_) {
        left = width_, top = height_, right = -1, bottom = -1;
        for (int row = 0; row < height_; ++row) {
            const uint8_t* now = image.data() + static_cast<size_t>(row) * width_;
            const uint8_t* shown = canvas_.data() + static_cast<size_t>(row) * width_;
            if (std::memcmp(now, shown, static_cast<size_t>(width_)) == 0) continue;
            int first = 0, last = width_ - 1;
            while (now[first] == shown[first]) ++first;
            while (now[last] == shown[last]) --last;
            top = std::min(top, row);
            bottom = row;
            left = std::min(left, first);
            right = std::max(right, last);
        }
        if (bottom < 0) left = top = right = bottom = 0;  // nothing changed: one pixel, itself
    }

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(end_centiseconds - written_centiseconds_);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    const int width = right - left + 1;
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(gif_, left, top, width, bottom - top + 1, false, nullptr) == GIF_OK;
    for (int row = top; ok && row <= bottom; ++row) {
        uint8_t* line = image.data() + static_cast<size_t>(row) * width_ + left;
        ok = EGifPutLine(gif_, line, width) == GIF_OK;
        std::memcpy(canvas_.data() + static_cast<size_t>(row) * width_ + left, line, static_cast<size_t>(width));
    }
    if (!ok) {
        fail(GifErrorString(gif_->Error));
        return;
    }
    written_centiseconds_ = end_centiseconds;
    wrote_frame_ = true;
}

bool GifRecorder::finish(std::string& error, long long end_retrace) {
    if (file_ == nullptr) {
        error = "cannot write " + shown_name(path_) + ": not recording";
        return false;
    }
    if (have_pending_) {
        const long long start = have_closed_ ? closed_end_ : written_centiseconds_;
        const long long end = centiseconds_at(end_retrace);
        if (end - start >= kShortestDelay || !have_closed_) {
            // Alone in the clip, a frame gets at least the shortest delay.
            close_pending(std::max(end, start + kShortestDelay));
        } else {
            // Too short to stand alone, the last frame takes the place of
            // the one before, and its time: the clip ends as the screen did.
            closed_.swap(pending_);
            closed_end_ = end;
            have_pending_ = false;
        }
    }
    if (have_closed_) write_frame(closed_, closed_end_);
    have_closed_ = false;
    if (!failed() && !wrote_frame_) fail("no frame to record");
    // Closing writes the trailer through write_bytes and frees the encoder.
    int code = 0;
    if (EGifCloseFile(gif_, &code) != GIF_OK) fail(GifErrorString(code));
    gif_ = nullptr;
    bool ok = false;
    if (failed()) {
        error = error_;
    } else if (const int code = file_->finish(); code != 0) {
        error = "cannot write " + shown_name(path_) + ": " + file_reason(code);
    } else {
        ok = true;
    }
    // An unfinished replacement removes its working file.
    file_.reset();
    return ok;
}

}  // namespace platform
