// The screen capture: an 8-bit indexed PNG with the palette of the screen.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/png.h"
#include "platform/png_failure.h"

namespace platform {
namespace {

// The DAC's 6-bit level as an 8-bit one, so that 63 becomes 255 and 0 stays 0.
png_byte widen(uint8_t level) { return static_cast<png_byte>((level << 2) | (level >> 4)); }

// Writes the image to an open file; false with the message in failure when
// libpng gives up. Nothing with a destructor lives in here, because of the
// long jump out of libpng.
bool write_png_stream(std::FILE* file, const uint8_t* pixels, int width, int height, int stride,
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
    png_init_io(png, file);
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
        error = "cannot write " + path + ": no image";
        return false;
    }
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = {widen(palette[i].r), widen(palette[i].g), widen(palette[i].b)};
    }

    // The image goes to a file beside the target and takes its name only
    // once complete, so that a failed capture leaves any older one intact.
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    PngFailure failure;
    bool written = write_png_stream(file, pixels, width, height, stride, colours, failure);
    if (!written) {
        error = "cannot write " + path + ": " + failure.message;
    }
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (written) error = "cannot write " + path + ": " + std::strerror(errno);
        written = false;
    }
    // mkstemp makes the file private; a capture is an ordinary file.
    if (written) {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    if (std::fclose(file) != 0 && written) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        written = false;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        written = false;
    }
    if (!written) unlink(temporary.c_str());
    return written;
}

}  // namespace platform
