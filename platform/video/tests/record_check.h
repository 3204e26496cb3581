// The checks of a graphics program's --record clip, shared by the program
// tests: the program runs headless with a recording and a capture, and the
// clip must hold its frames, in the VGA palette, each lasting the retraces
// it was on the screen (no delay below 2 hundredths: frames of one retrace
// at 70 Hz give way to the next), ending on the captured picture, with a
// frame equal to the capture of a shorter run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>

#include "platform/video/gif_read.h"
#include "platform/video/palette.h"
#include "platform/video/png_read.h"

namespace platform {

inline int run_quietly(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The default palette as a GIF or PNG holds it: each 6-bit level widened to 8 bits.
inline std::vector<std::array<uint8_t, 3>> widened_default_palette() {
    auto widen = [](uint8_t level) { return static_cast<uint8_t>((level << 2) | (level >> 4)); };
    std::vector<std::array<uint8_t, 3>> colours;
    for (const Rgb6& vga : default_palette()) colours.push_back({widen(vga.r), widen(vga.g), widen(vga.b)});
    return colours;
}

inline IndexedImage read_capture(const std::filesystem::path& path) {
    IndexedImage image;
    std::string error;
    EXPECT_TRUE(read_indexed_png(path.string(), image, error)) << error;
    return image;
}

// `retraces` is how many retraces each frame of the program lasts;
// `distinct` is how many frames the clip must keep (fewer than `frames`
// where frames did not change or gave way); `middle` is a frame of the run,
// kept in the clip, that a shorter run must end on.
inline void expect_recording_of_every_frame(const std::string& program, const std::string& arguments, long frames,
                                            long retraces, long distinct, long middle, double refresh_hz,
                                            const std::filesystem::path& dir) {
    SCOPED_TRACE(arguments);
    const auto clip_path = dir / "clip.gif", last_path = dir / "last.png", middle_path = dir / "middle.png";
    const std::string run = "'" + program + "' --headless ";
    ASSERT_EQ(run_quietly(run + "--frames " + std::to_string(frames) + " --record '" + clip_path.string() +
                          "' --capture '" + last_path.string() + "' " + arguments),
              0);
    ASSERT_EQ(run_quietly(run + "--frames " + std::to_string(middle) + " --capture '" + middle_path.string() + "' " +
                          arguments),
              0);

    GifClip clip;
    std::string error;
    ASSERT_TRUE(read_gif(clip_path.string(), clip, error)) << error;
    EXPECT_TRUE(clip.loops);
    ASSERT_EQ(static_cast<long>(clip.frames.size()), distinct);
    EXPECT_EQ(clip.palette, widened_default_palette());
    long delays = 0;
    for (const auto& frame : clip.frames) {
        // Viewers play a delay below 2 centiseconds as 10.
        EXPECT_GE(frame.delay, 2);
        delays += frame.delay;
    }
    EXPECT_LE(std::abs(delays - frames * retraces * 100.0 / refresh_hz), 1.0) << delays;

    const IndexedImage last = read_capture(last_path);
    EXPECT_EQ(clip.width, last.width);
    EXPECT_EQ(clip.height, last.height);
    EXPECT_TRUE(clip.frames.back().picture == last.pixels);
    if (distinct > 1) {
        const IndexedImage shorter = read_capture(middle_path);
        EXPECT_TRUE(std::any_of(clip.frames.begin(), clip.frames.end(),
                                [&](const GifClip::Frame& f) { return f.picture == shorter.pixels; }));
    }
}

}  // namespace platform
