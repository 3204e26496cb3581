#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "platform/video/gif_read.h"
#include "platform/video/gif_recorder.h"
#include "platform/video/tests/record_check.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class GifRecording : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gif_recorder_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    size_t entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    fs::path dir_;
};

using Picture = std::vector<uint8_t>;

int delay_sum(const GifClip& clip) {
    return std::accumulate(clip.frames.begin(), clip.frames.end(), 0,
                           [](int sum, const GifClip::Frame& f) { return sum + f.delay; });
}

TEST(GifDelays, TwoRetracesMixTwoThreeAndFourCentisecondsAndKeepTheRunningTime) {
    for (double hz : {70.0, 60.0}) {
        for (long long frame = 1; frame <= 2000; ++frame) {
            long long delay = clip_centiseconds(2 * frame, hz) - clip_centiseconds(2 * (frame - 1), hz);
            ASSERT_GE(delay, 2) << hz << " " << frame;
            ASSERT_LE(delay, 4) << hz << " " << frame;
            ASSERT_LE(std::abs(clip_centiseconds(2 * frame, hz) - frame * 200.0 / hz), 0.5) << hz << " " << frame;
        }
    }
    EXPECT_EQ(clip_centiseconds(14, 70.0), 20);  // 14 retraces of 1/70 s
    EXPECT_EQ(clip_centiseconds(6, 60.0), 10);
}

// Frames of one retrace each (cube13h in a window, or headless): 1/70 s is
// shorter than the shortest delay that viewers play as written, so frames
// give way to the next one, and the clip still lasts what the run showed.
TEST_F(GifRecording, FramesShorterThanTheShortestDelayGiveWayAndTheTimeAddsUp) {
    struct Case {
        double hz;
        std::vector<long long> retraces;  // where each frame began
        long long end;
    };
    const Case cases[] = {
        {70.0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 14},  // every retrace
        {70.0, {5, 6, 8, 9, 12, 13, 13, 14}, 15},                      // missed retraces, two frames in one
        {60.0, {0, 2, 4, 6, 8}, 10},                                   // every other (cubex)
        {70.0, {3}, 3},                                                // one frame, ended at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        const std::string path = (dir_ / "clip.gif").string();
        GifRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path, error)) << error;
        recorder.set_screen(1, 1, default_palette(), c.hz);
        uint8_t colour = 0;
        for (long long retrace : c.retraces) {
            ++colour;  // every frame differs from the one before
            recorder.add_frame(&colour, 1, retrace);
        }
        ASSERT_TRUE(recorder.finish(error, c.end)) << error;
        GifClip clip;
        ASSERT_TRUE(read_gif(path, clip, error)) << error;
        for (const auto& f : clip.frames) EXPECT_GE(f.delay, 2);
        // The time from the first frame to the end, or the shortest delay.
        EXPECT_EQ(delay_sum(clip), std::max(2LL, clip_centiseconds(c.end - c.retraces.front(), c.hz)));
        // The clip ends on the last frame, as the screen did.
        EXPECT_EQ(clip.frames.back().picture, Picture(1, colour));
    }
}

TEST_F(GifRecording, StillFramesMergeAndEachStoresOnlyWhatChanged) {
    // A 6x4 screen inside rows of 8 bytes.
    const int width = 6, height = 4, stride = 8;
    auto picture = [&](std::initializer_list<std::pair<int, uint8_t>> set) {
        Picture p(static_cast<size_t>(stride) * height, 77);  // the bytes past each row must not show
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) p[static_cast<size_t>(y) * stride + x] = 0;
        for (auto [at, colour] : set) p[static_cast<size_t>(at / width) * stride + at % width] = colour;
        return p;
    };
    const Picture a = picture({{0, 29}});
    const Picture b = picture({{0, 29}, {8, 7}, {15, 255}});  // (2,1) and (3,2) change
    const Picture c = picture({{0, 29}, {8, 7}, {15, 255}, {23, 1}});
    const std::vector<const Picture*> frames = {&a, &a, &b, &c, &c, &c, &b};

    const std::string path = (dir_ / "clip.gif").string();
    GifRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path, error)) << error;
    recorder.set_screen(width, height, default_palette(), 70.0);
    // Two retraces a frame.
    for (size_t i = 0; i < frames.size(); ++i) recorder.add_frame(frames[i]->data(), stride, 2 * static_cast<long long>(i));
    ASSERT_TRUE(recorder.finish(error, 2 * static_cast<long long>(frames.size()))) << error;
    EXPECT_EQ(entries(), 1u);  // no working file left

    GifClip clip;
    ASSERT_TRUE(read_gif(path, clip, error)) << error;
    EXPECT_EQ(clip.width, width);
    EXPECT_EQ(clip.height, height);
    EXPECT_TRUE(clip.loops);
    EXPECT_EQ(clip.palette, widened_default_palette());
    EXPECT_EQ(clip.palette[29], (std::array<uint8_t, 3>{203, 203, 203}));

    struct Expected {
        const Picture* picture;
        int left, top, width, height;
        long long first, last;  // the frames of the program it stands for
    };
    const Expected expected[] = {
        {&a, 0, 0, 6, 4, 1, 2},  // the first frame whole
        {&b, 2, 1, 2, 2, 3, 3},
        {&c, 5, 3, 1, 1, 4, 6},
        {&b, 5, 3, 1, 1, 7, 7},
    };
    ASSERT_EQ(clip.frames.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const GifClip::Frame& f = clip.frames[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(f.left, e.left);
        EXPECT_EQ(f.top, e.top);
        EXPECT_EQ(f.width, e.width);
        EXPECT_EQ(f.height, e.height);
        EXPECT_EQ(f.delay, clip_centiseconds(2 * e.last, 70.0) - clip_centiseconds(2 * (e.first - 1), 70.0));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(f.picture[static_cast<size_t>(y) * width + x],
                          (*e.picture)[static_cast<size_t>(y) * stride + x]);
    }
    EXPECT_EQ(delay_sum(clip), clip_centiseconds(14, 70.0));
}

TEST_F(GifRecording, AStillPictureLongerThanADelayCanHoldGoesOnInFurtherFrames) {
    const Picture still(4, 9);
    const long frames = 50'000;  // 1429 s at 70 Hz, beyond the 655 s that one delay can hold
    const std::string path = (dir_ / "still.gif").string();
    GifRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path, error)) << error;
    recorder.set_screen(2, 2, default_palette(), 70.0);
    for (long i = 0; i < frames; ++i) recorder.add_frame(still.data(), 2, 2LL * i);
    ASSERT_TRUE(recorder.finish(error, 2LL * frames)) << error;
    GifClip clip;
    ASSERT_TRUE(read_gif(path, clip, error)) << error;
    EXPECT_GE(clip.frames.size(), 3u);
    EXPECT_LE(clip.frames.size(), 4u);
    for (const auto& f : clip.frames) EXPECT_LE(f.delay, 65535);
    EXPECT_EQ(delay_sum(clip), clip_centiseconds(2LL * frames, 70.0));
    EXPECT_EQ(clip.frames.back().picture, Picture(4, 9));
}

TEST_F(GifRecording, FailuresSayWhyAndLeaveTheOlderFileAlone) {
    std::string error;
    {
        GifRecorder recorder;
        EXPECT_FALSE(recorder.open((dir_ / "missing" / "clip.gif").string(), error));
        EXPECT_NE(error.find("missing/clip.gif"), std::string::npos) << error;
    }
    // A directory in the way of the name is refused before anything is drawn.
    fs::create_directories(dir_ / "taken" / "inside");
    const Picture pixel(1, 3);
    {
        GifRecorder recorder;
        error.clear();
        EXPECT_FALSE(recorder.open((dir_ / "taken").string(), error));
        EXPECT_NE(error.find("taken: c'est un dossier"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::exists(dir_ / "taken" / "inside"));
    // Given up before the end (the program left another way): the older
    // clip stays as it was and no working file is left.
    const fs::path older = dir_ / "older.gif";
    std::ofstream(older) << "older clip";
    {
        GifRecorder recorder;
        ASSERT_TRUE(recorder.open(older.string(), error)) << error;
        recorder.set_screen(1, 1, default_palette(), 60.0);
        recorder.add_frame(pixel.data(), 1, 0);
        EXPECT_EQ(entries(), 3u);  // the working file is there while recording
    }
    EXPECT_EQ(entries(), 2u);
    std::ifstream in(older);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "older clip");
}

}  // namespace
}  // namespace platform
