// The box that the pixels of one colour cover in a capture, shared by the
// program tests of the graphics programs.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/video/png_read.h"

namespace platform {

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // empty
    void add(int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool contains(const Box& b) const { return x0 <= b.x0 && y0 <= b.y0 && b.x1 <= x1 && b.y1 <= y1; }
    bool operator==(const Box&) const = default;
};

inline Box box_of(const IndexedImage& image, uint8_t colour) {
    Box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == colour) b.add(x, y);
    return b;
}

}  // namespace platform
