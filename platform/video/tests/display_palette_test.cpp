/*
 * Pins the default palette in 6-bit levels, 0 to 63, first by sampled entries and then by a rule
 * that covers every hue ramp. The samples alone would miss a wrong entry between them, while the
 * rule alone would accept ramps of the wrong colours.
 */
#include <gtest/gtest.h>

#include "platform/video/palette.h"

namespace platform {
namespace {

TEST(DisplayPalette, DefaultPaletteHasTheStandardEntries) {
    struct Case {
        int index;
        uint8_t r, g, b;
    };
    // Samples include both ends of the ramps, 32 and 247, and of the black tail, 248 and 255.
    const Case cases[] = {
        {0, 0, 0, 0},       {1, 0, 0, 42},      {6, 42, 21, 0},     {7, 42, 42, 42},   {8, 21, 21, 21},
        {9, 21, 21, 63},    {14, 63, 63, 21},   {15, 63, 63, 63},   {16, 0, 0, 0},     {17, 5, 5, 5},
        {23, 24, 24, 24},   {29, 50, 50, 50},   {31, 63, 63, 63},   {32, 0, 0, 63},    {33, 16, 0, 63},
        {36, 63, 0, 63},    {40, 63, 0, 0},     {44, 63, 63, 0},    {48, 0, 63, 0},    {52, 0, 63, 63},
        {55, 0, 16, 63},    {56, 31, 31, 63},   {80, 45, 45, 63},   {104, 0, 0, 28},   {116, 28, 28, 0},
        {128, 14, 14, 28},  {152, 20, 20, 28},  {176, 0, 0, 16},    {200, 8, 8, 16},   {224, 11, 11, 16},
        {247, 11, 12, 16},  {248, 0, 0, 0},     {255, 0, 0, 0},
    };
    const Palette& palette = default_palette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(palette[c.index].r, c.r);
        EXPECT_EQ(palette[c.index].g, c.g);
        EXPECT_EQ(palette[c.index].b, c.b);
    }
}

TEST(DisplayPalette, HueRampsChangeOneComponentPerStep) {
    // Around each ramp of 24, neighbours differ in exactly one component,
    // also from its last entry back to its first.
    const Palette& palette = default_palette();
    // Nine blocks of 24 starting at 32 cover entries 32 to 247.
    for (int block = 0; block < 9; ++block) {
        for (int step = 0; step < 24; ++step) {
            const Rgb6& a = palette[32 + block * 24 + step];
            // The modulo closes the ramp: in block 0, step 23 compares entry 55 (0, 16, 63) with
            // entry 32 (0, 0, 63), where only green differs.
            const Rgb6& b = palette[32 + block * 24 + (step + 1) % 24];
            int changed = (a.r != b.r) + (a.g != b.g) + (a.b != b.b);
            EXPECT_EQ(changed, 1) << "block " << block << " step " << step;
        }
    }
}

}  // namespace
}  // namespace platform
