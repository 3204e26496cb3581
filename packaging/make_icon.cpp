// Makes an application icon from a program's own capture: the square of the
// screen centred on the wireframe, scaled to SIZE x SIZE by averaging, as an
// RGB PNG. Used only when the package is built.
//
//   make_icon CAPTURE.png COLOUR SIZE ICON.png
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/video/png_read.h"

namespace {

bool write_rgb_png(const std::string& path, const std::vector<png_byte>& rgb, int size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < size; ++row) png_write_row(png, rgb.data() + static_cast<size_t>(row) * size * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_icon CAPTURE.png COLOUR SIZE ICON.png\n");
        return 2;
    }
    platform::IndexedImage image;
    std::string error;
    if (!platform::read_indexed_png(argv[1], image, error)) {
        std::fprintf(stderr, "make_icon: %s\n", error.c_str());
        return 1;
    }
    const int colour = std::atoi(argv[2]);
    const int size = std::atoi(argv[3]);
    // The square as tall as the screen, centred on the pixels of the colour.
    int x0 = image.width, x1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == colour) x0 = std::min(x0, x), x1 = std::max(x1, x);
    const int side = std::min(image.width, image.height);
    const int middle = x1 < 0 ? image.width / 2 : (x0 + x1) / 2;
    const int left = std::clamp(middle - side / 2, 0, image.width - side);
    const int top = (image.height - side) / 2;

    // Each icon pixel averages the screen pixels that fall in it; then the
    // icon is brightened until its lightest pixel is as light as the
    // screen's, or a one-pixel wireframe would fade into its background.
    std::vector<long> average(static_cast<size_t>(size) * size * 3);
    long lightest_screen = 1, lightest_icon = 1;
    for (uint8_t p : image.pixels)
        for (int c = 0; c < 3; ++c) lightest_screen = std::max<long>(lightest_screen, image.palette[p][c]);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int sx0 = left + x * side / size, sx1 = std::max(sx0 + 1, left + (x + 1) * side / size);
            const int sy0 = top + y * side / size, sy1 = std::max(sy0 + 1, top + (y + 1) * side / size);
            long sum[3] = {0, 0, 0}, count = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx, ++count)
                    for (int c = 0; c < 3; ++c) sum[c] += image.palette[image.at(sx, sy)][c];
            for (int c = 0; c < 3; ++c) {
                average[(static_cast<size_t>(y) * size + x) * 3 + c] = sum[c] / count;
                lightest_icon = std::max(lightest_icon, sum[c] / count);
            }
        }
    }
    std::vector<png_byte> rgb(average.size());
    for (size_t i = 0; i < average.size(); ++i)
        rgb[i] = static_cast<png_byte>(std::min(255L, average[i] * lightest_screen / lightest_icon));
    if (!write_rgb_png(argv[4], rgb, size)) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
