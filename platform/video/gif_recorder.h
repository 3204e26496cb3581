// The recording of a graphics program as an animated GIF: every completed
// frame, in the 256 colours of the screen's palette, looping, each frame
// standing for the retraces at which it was on the screen, so that the clip
// plays at the speed that was seen.
//
// Frames go to a working file beside the target as they come; the file takes
// the target's name only once the clip is complete, so that a failed
// recording leaves an older file as it was. A frame equal to the one before
// lengthens it instead of being stored again, and each stored frame holds
// only the rectangle that changed. Viewers play a delay below 2 hundredths
// of a second as 10: a frame that would be shorter gives way to the frame
// after it, which takes over its time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/palette.h"

struct GifFileType;

namespace platform {

class Replacement;

// GIF delays are whole centiseconds; a retrace is not. The delay of a frame
// is the time from the start of the clip to the end of the frame, rounded,
// less what the frames before it took, so that the clip's running time never
// strays half a centisecond from the display's.
// Centiseconds from the start of the clip to the end of `retraces` retraces.
long long clip_centiseconds(long long retraces, double refresh_hz);

class GifRecorder {
public:
    GifRecorder();
    ~GifRecorder();  // an unfinished recording is given up and its working file removed
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Creates the working file beside path; false with the message when it
    // cannot be created.
    bool open(const std::string& path, std::string& error);
    // The screen that the frames show; the first call writes the clip's
    // header, later ones are ignored.
    void set_screen(int width, int height, const Palette& palette, double refresh_hz);
    // A completed frame of the screen: rows of `width` bytes, `stride` apart,
    // on the screen from retrace `retrace` on (counted from any start, never
    // lower than the frame before's); the frame before ends there.
    void add_frame(const uint8_t* pixels, int stride, long long retrace);
    // Writes what is still held, the last frame ending at retrace
    // `end_retrace`, and the end of the clip, and gives the file the
    // target's name. False with the message when anything could not be
    // written (the working file is then removed and the target untouched).
    bool finish(std::string& error, long long end_retrace);

    long frames_added() const { return frames_added_; }

private:
    // The pending frame ends here; it is held back as the closed frame, and
    // the closed frame before it written.
    void close_pending(long long end_centiseconds);
    void write_frame(std::vector<uint8_t>& image, long long end_centiseconds);
    // Centiseconds from the clip's first frame to `retrace`.
    long long centiseconds_at(long long retrace) const;
    bool failed() const { return !error_.empty(); }
    void fail(const std::string& reason);
    static int write_bytes(GifFileType* gif, const unsigned char* bytes, int count);

    std::string path_;
    std::unique_ptr<Replacement> file_;
    GifFileType* gif_ = nullptr;
    std::string error_;
    int width_ = 0, height_ = 0;
    double refresh_hz_ = 70.0;
    long frames_added_ = 0;
    long long first_retrace_ = 0;         // where the clip's first frame began
    long long written_centiseconds_ = 0;  // the delays of the frames written so far
    bool wrote_frame_ = false;
    bool have_pending_ = false;
    std::vector<uint8_t> pending_;   // the last frame, not closed until the next one differs
    std::vector<uint8_t> closed_;    // the frame before, complete but held back until the clip's end is known ...
    long long closed_end_ = 0;       // ... ending here
    bool have_closed_ = false;
    std::vector<uint8_t> incoming_;  // the frame being compared with it
    std::vector<uint8_t> canvas_;    // the picture as a viewer shows it after the written frames
};

}  // namespace platform
