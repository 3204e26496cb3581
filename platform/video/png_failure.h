// How the PNG writer and reader turn a libpng error into a returned message:
// libpng calls the handler, which records the text and jumps back to the
// setjmp of the call in progress.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace platform {

struct PngFailure {
    std::jmp_buf jump;
    char message[256] = "";
};

inline void on_png_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    std::longjmp(failure->jump, 1);
}

inline void on_png_warning(png_structp, png_const_charp) {}

}  // namespace platform
