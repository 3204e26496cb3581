/*
 * Loads a palette PNG into memory as one index byte per pixel plus a list of 8-bit colours. libpng
 * reports an error by calling on_png_error, which stores the text in `failure` and jumps to the
 * setjmp below; that branch frees the structs, closes the file and returns false with the message.
 */
#include "platform/video/png_read.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/video/png_failure.h"

namespace platform {

// A file that cannot be opened leaves `image` untouched. Past that point it is reset, so after a
// later failure it may hold a partly filled picture.
bool read_indexed_png(const std::string& path, IndexedImage& image, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    PngFailure failure;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Every object with a destructor exists before the jump point.
    image = IndexedImage{};
    image.palette.resize(256);
    if (png == nullptr || info == nullptr || setjmp(failure.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        error = path + ": " + (failure.message[0] ? failure.message : "not a PNG");
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
        std::snprintf(failure.message, sizeof failure.message, "not an 8-bit indexed image");
        png_longjmp(png, 1);
    }
    png_colorp colours = nullptr;
    int count = 0;
    // `colours` points into storage that libpng owns, so the entries are copied out before the
    // struct is destroyed.
    png_get_PLTE(png, info, &colours, &count);
    int width = static_cast<int>(png_get_image_width(png, info));
    int height = static_cast<int>(png_get_image_height(png, info));
    if (width > 4096 || height > 4096) {
        std::snprintf(failure.message, sizeof failure.message, "image too large");
        png_longjmp(png, 1);
    }
    for (int i = 0; i < count && i < 256; ++i) image.palette[i] = {colours[i].red, colours[i].green, colours[i].blue};
    image.palette.resize(static_cast<size_t>(count));
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        png_read_row(png, image.pixels.data() + static_cast<size_t>(row) * width, nullptr);
    }
    // Reads the chunks after the pixels too, so damage there still fails the call.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

}  // namespace platform
