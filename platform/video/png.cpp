// The screen capture: an 8-bit indexed PNG with the palette of the screen.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

#include "platform/files/replacement.h"
#include "platform/video/png.h"
#include "platform/video/png_failure.h"

namespace platform {
namespace {

// The DAC's 6-bit level as an 8-bit one, so that 63 becomes 255 and 0 stays 0.
png_byte widen(uint8_t level) { return static_cast<png_byte>((level << 2) | (level >> 4)); }

void write_bytes(png_structp png, png_bytep data, png_size_t size) {
    auto* file = static_cast<Replacement*>(png_get_io_ptr(png));
    if (file->write(data, size) != 0) png_error(png, "write failed");
}

// Writes the image into the replacement; false with the message in failure when
// libpng gives up. Nothing with a destructor lives in here, because of the
// long jump out of libpng.
bool write_png_stream(Replacement& file, const uint8_t* pixels, int width, int height, int stride,
                      const png_color* colours, PngFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (png == nullptr) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(failure.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, write_bytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int row = 0; row < height; ++row) {
        png_write_row(png, pixels + static_cast<std::ptrdiff_t>(row) * stride);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_indexed_png(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                       const Palette& palette, std::string& error) {
    if (width <= 0 || height <= 0 || stride < width || pixels == nullptr) {
        error = "cannot write " + shown_name(path) + ": no image";
        return false;
    }
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = {widen(palette[i].r), widen(palette[i].g), widen(palette[i].b)};
    }

    // A failed capture leaves any older one intact: the image takes the
    // name only once complete.
    Replacement file;
    int code = file.begin(path, "capture");
    PngFailure failure;
    if (code == 0 && !write_png_stream(file, pixels, width, height, stride, colours, failure)) {
        code = file.write(nullptr, 0);
        if (code == 0) {
            error = "cannot write " + shown_name(path) + ": " + failure.message;
            return false;
        }
    }
    if (code == 0) code = file.finish();
    if (code != 0) {
        error = "cannot write " + shown_name(path) + ": " + file_reason(code);
        return false;
    }
    return true;
}

}  // namespace platform
