// The default 256-colour palette that the video BIOS loads with mode 13h.
#include "platform/video/palette.h"

namespace platform {
namespace {

// The nine hue ramps at 32 to 247: three intensities, each in three
// saturations, each a set of five levels from the floor to the peak.
constexpr uint8_t kRampLevels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// One ramp goes blue, magenta, red, yellow, green, cyan and back toward blue:
// each triple names the levels (0 to 4) of red, green and blue.
constexpr uint8_t kHueSteps[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};

constexpr Rgb6 kTextColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr uint8_t kGreyRamp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

Palette build_default_palette() {
    Palette palette{};
    for (int i = 0; i < 16; ++i) palette[i] = kTextColours[i];
    for (int i = 0; i < 16; ++i) palette[16 + i] = {kGreyRamp[i], kGreyRamp[i], kGreyRamp[i]};
    int index = 32;
    for (const auto& levels : kRampLevels) {
        for (const auto& step : kHueSteps) {
            palette[index++] = {levels[step[0]], levels[step[1]], levels[step[2]]};
        }
    }
    // 248 to 255 stay black.
    return palette;
}

}  // namespace

const Palette& default_palette() {
    static const Palette palette = build_default_palette();
    return palette;
}

}  // namespace platform
