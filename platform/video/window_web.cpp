// The emulated monitor's window on a web page: the page's <canvas>
// (Module.canvas), which the page's style scales to 4:3 with square-edged
// pixels. Each picture is turned from the indexed image and the default
// palette into RGBA and put on the canvas whole. The page's own script
// (web/cube.js) collects the keys typed on the canvas and handles Alt+Enter
// and the full-screen button; here a key is only taken.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/video/palette.h"
#include "platform/video/window.h"

namespace platform {
namespace {

// clang-format off
EM_JS(void, canvas_size, (int width, int height), {
    const canvas = Module.canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.getContext("2d").clearRect(0, 0, width, height);
});

// Also counts the pictures put on the canvas, and those of one colour only.
EM_JS(void, canvas_draw, (const uint8_t* rgba, int width, int height, int blank), {
    Module.pictures = (Module.pictures || 0) + 1;
    if (blank) Module.blankPictures = (Module.blankPictures || 0) + 1;
    const canvas = Module.canvas;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
});

// True once a key (not a modifier alone) was typed on the canvas since the page started the program.
EM_JS(int, canvas_key_typed, (), { return Module.keyTyped ? 1 : 0; });

EM_JS(void, count_retrace, (), { Module.retraces = (Module.retraces || 0) + 1; });
// clang-format on

}  // namespace

struct Window::Host {
    std::array<uint32_t, 256> colours{};  // the default palette as RGBA bytes in memory order
    std::vector<uint32_t> rgba;
};

bool Window::start_video(std::string&) { return true; }

void Window::stop_video() {}

Window::Window() : host_(std::make_unique<Host>()) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::open(const std::string&, int, int, std::string&) {
    std::unique_ptr<Window> window(new Window());
    const Palette& palette = default_palette();
    auto widen = [](uint8_t level) { return static_cast<uint32_t>((level << 2) | (level >> 4)); };
    for (int i = 0; i < 256; ++i) {
        // Little-endian memory: red first, then green, blue and an opaque alpha.
        window->host_->colours[i] =
            widen(palette[i].r) | (widen(palette[i].g) << 8) | (widen(palette[i].b) << 16) | 0xFF000000u;
    }
    return window;
}

void Window::switch_mode(int width, int height) {
    size_images(width, height);
    host_->rgba.assign(static_cast<size_t>(width) * height, 0);
    canvas_size(width, height);
    present();
}

void Window::pump_events() {
    if (canvas_key_typed()) key_ = true;
}

void Window::retrace_began() { count_retrace(); }

void Window::present() {
    if (!waiting_present_) return;
    waiting_present_ = false;
    // The canvas keeps its picture: an unchanged image is not sent again.
    if (!redraw_all_ && scanned_ == shown_) return;
    shown_ = scanned_;
    redraw_all_ = false;
    for (size_t i = 0; i < shown_.size(); ++i) host_->rgba[i] = host_->colours[shown_[i]];
    const bool blank = std::all_of(shown_.begin(), shown_.end(), [&](uint8_t c) { return c == shown_[0]; });
    canvas_draw(reinterpret_cast<const uint8_t*>(host_->rgba.data()), width_, height_, blank ? 1 : 0);
}

}  // namespace platform
