// cubex run as a user runs it, headless, with its capture read back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "cubex/geometry.h"
#include "platform/png_read.h"
#include "platform/tests/record_check.h"

namespace cubex {
namespace {

struct Result {
    int status = -1;
    std::string out;
};

Result run(const std::string& arguments) {
    Result r;
    const std::string command = std::string(CUBEX_PROGRAM) + " " + arguments + " 2>/dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return r;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string capture_path(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) / ("cubex_" + name + ".png")).string();
}

// Runs cubex headless for frames + 1 frames and reads the capture.
platform::IndexedImage capture(const std::string& name, long frames, const std::string& radius) {
    const std::string path = capture_path(name);
    std::filesystem::remove(path);
    const Result r = run("--headless --frames " + std::to_string(frames + 1) + " --capture " + path + " " + radius);
    EXPECT_EQ(r.status, 0) << radius;
    platform::IndexedImage image;
    std::string error;
    EXPECT_TRUE(platform::read_indexed_png(path, image, error)) << error;
    return image;
}

// The projected corners after the start-up and after `frames` frames.
struct Corners {
    CUBE2D start, last;
};
Corners corners(double rayon, int frames) {
    Geometry g;
    g.RAYON = rayon;
    CUBE c, c1;
    CUBE2D c2;
    g.C = &c;
    g.C1 = &c1;
    g.C2 = &c2;
    DOC_LOC(g);
    DOC_SINCOS(g);
    DOC_CUBE(g, g.C);
    ROTATION(g, g.C1);
    TRANS_2D(g.C2, *g.C1);
    Corners result{c2, c2};
    for (int f = 0; f < frames; ++f) {
        DOC_CUBE(g, g.C);
        DOC_SINCOS(g);
        ROTATION(g, g.C1);
        TRANS_2D(g.C2, *g.C1);
    }
    result.last = c2;
    return result;
}

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    void add(int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool operator==(const Box&) const = default;
};

// The box of the corners in window pixels (the window starts at page pixel
// (40, 40)), cut to the window: a line that leaves the window is drawn up to
// its edge.
Box window_box(const CUBE2D& c) {
    Box b;
    for (int i = 1; i <= 8; ++i) b.add(c[i].X - 40, c[i].Y - 40);
    return Box{std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, 319), std::min(b.y1, 239)};
}

bool in_window(const I2D& p) { return p.X >= 40 && p.X < 360 && p.Y >= 40 && p.Y < 280; }

Box box_of(const platform::IndexedImage& image, uint8_t colour) {
    Box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == colour) b.add(x, y);
    return b;
}

long count_of(const platform::IndexedImage& image, uint8_t colour) {
    return std::count(image.pixels.begin(), image.pixels.end(), colour);
}

TEST(Program, OneFrameShowsFieldOneBlackAndOneColouredWireframe) {
    for (double rayon : {58.0, 100.0}) {
        const std::string radius = rayon == 58.0 ? "" : "100";
        const platform::IndexedImage image = capture("one_" + std::to_string(int(rayon)), 0, radius);
        ASSERT_EQ(image.width, 320);
        ASSERT_EQ(image.height, 240);
        EXPECT_EQ(count_of(image, 0) + count_of(image, 7) + count_of(image, 29), 320L * 240) << rayon;

        const Corners c = corners(rayon, 1);
        for (int i = 1; i <= 8; ++i)
            if (in_window(c.last[i])) {
                EXPECT_EQ(image.at(c.last[i].X - 40, c.last[i].Y - 40), 29) << i;
            }
        // Lines stay within the box of their ends and include the ends.
        EXPECT_EQ(box_of(image, 29), window_box(c.last)) << rayon;
        for (int i = 1; i <= 8; ++i)
            if (in_window(c.start[i])) {
                EXPECT_NE(image.at(c.start[i].X - 40, c.start[i].Y - 40), 7) << i;
            }
        // Everything not field lies in the box of both wireframes.
        Box drawn = window_box(c.start);
        const Box last = window_box(c.last);
        drawn.add(last.x0, last.y0);
        drawn.add(last.x1, last.y1);
        Box not_field;
        for (uint8_t colour : {0, 29}) {
            const Box b = box_of(image, colour);
            not_field.add(b.x0, b.y0);
            not_field.add(b.x1, b.y1);
        }
        EXPECT_EQ(not_field, drawn) << rayon;
        EXPECT_GT(count_of(image, 0), 0) << rayon;
    }
    // Default palette: 7 is the text screen's light grey, 29 a light grey of the ramp.
    const platform::IndexedImage image = capture("palette", 0, "");
    ASSERT_GE(image.palette.size(), 30u);
    for (int index : {7, 29}) {
        EXPECT_EQ(image.palette[index][0], image.palette[index][1]);
        EXPECT_EQ(image.palette[index][1], image.palette[index][2]);
    }
    EXPECT_GT(image.palette[29][0], image.palette[7][0]);
}

TEST(Program, BlackTracesPileUp) {
    const platform::IndexedImage one = capture("traces_1", 0, "");
    const platform::IndexedImage many = capture("traces_40", 39, "");
    EXPECT_GT(count_of(many, 0), 4 * count_of(one, 0));
    const Corners c = corners(58, 40);
    EXPECT_EQ(box_of(many, 29), window_box(c.last));
}

TEST(Program, UnreadableRadiusCollapsesTheCubeToTheCentre) {
    for (const char* radius : {"abc", "12x"}) {
        const platform::IndexedImage image = capture(std::string("zero_") + radius, 5, radius);
        ASSERT_EQ(image.width, 320);
        EXPECT_EQ(image.at(160, 120), 29) << radius;
        EXPECT_EQ(count_of(image, 7), 320L * 240 - 1) << radius;
    }
}

TEST(Program, HugeRadiiDrawOnlyWhatFallsOnThePage) {
    // Past about 178 corners cross the eye plane; far past it they leave the
    // 16-bit range. The sanitizers watch the run; the picture stays sane.
    for (const char* radius : {"300", "-5000", "1e6", "1e999"}) {
        const platform::IndexedImage image = capture(std::string("huge_") + (radius[0] == '-' ? "neg" : radius), 60, radius);
        ASSERT_EQ(image.width, 320) << radius;
        EXPECT_EQ(count_of(image, 0) + count_of(image, 7) + count_of(image, 29), 320L * 240) << radius;
    }
}

TEST(Program, ClosingMessageThenTwentyFiveBlankLines) {
    const Result r = run("--headless --frames 0");
    EXPECT_EQ(r.status, 0);
    std::string expected = "c`est fini!\n";
    for (int i = 0; i < 25; ++i) expected += std::string(80, ' ') + "\n";
    EXPECT_EQ(r.out, expected);
}

TEST(Program, OptionsOfOurs) {
    struct Case {
        const char* arguments;
        int status;
        const char* output_starts;
    };
    const Case cases[] = {
        {"--help", 0, "Usage: cubex"},
        {"--version", 0, "cubex " PROGRAM_VERSION "\n"},
        {"--headless --frames", 2, ""},
        {"--headless --frames x", 2, ""},
        {"--headless --scale 0", 2, ""},
        {"--headless --bogus", 2, ""},
        {"--headless --capture", 2, ""},
        {"--headless --frames 0 --capture /nonexistent/dir/x.png", 1, "c`est fini!\n"},
        {"--headless --frames 0 -- --help", 0, "c`est fini!\n"},  // a radius, after the end of ours
        {"--headless --record", 2, ""},
        {"--headless --frames 0 --record /nonexistent/dir/x.gif", 1, ""},  // refused before the mode switch
        {"--headless --frames 1 --record /dev/null/x.gif", 1, ""},
    };
    for (const Case& c : cases) {
        const Result r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_TRUE(r.out.starts_with(c.output_starts)) << c.arguments << ": " << r.out;
    }
}

TEST(Program, WithoutDisplayNorHeadlessSaysSoAndFails) {
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + CUBEX_PROGRAM +
                                " --frames 0 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    const int raw = pclose(p);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_NE(WEXITSTATUS(raw), 0);
    EXPECT_NE(out.find("headless"), std::string::npos) << out;
}

TEST(Program, RecordingHoldsEveryFrameAtTwoRetracesOf60Hz) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("cubex_record_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    platform::expect_recording_of_every_frame(CUBEX_PROGRAM, "", 25, 25, 9, 60.0, dir);
    platform::expect_recording_of_every_frame(CUBEX_PROGRAM, "100", 4, 4, 3, 60.0, dir);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cubex
