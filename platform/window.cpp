// The emulated monitor's window on SDL2.
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/palette.h"

namespace platform {
namespace {

// Opens a desktop window through SDL, enlarges an indexed image onto its surface and turns SDL's
// events into a waiting key. Video has to be started before a window is opened, and a mode set
// before an image is scanned out. An image travels from the caller's memory into scanned_, and
// present copies that to shown_ and draws from there, so comparing the two tells what changed.
// waiting_present_ decides whether present does anything, and redraw_all_ whether it redraws the
// whole window or just the changed rectangle.
bool lone_modifier(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT: case SDLK_RSHIFT:
        case SDLK_LCTRL: case SDLK_RCTRL:
        case SDLK_LALT: case SDLK_RALT:
        case SDLK_LGUI: case SDLK_RGUI:
        case SDLK_MODE: case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

// Only a driver that puts a window on a screen is a display; an off-screen
// one counts only when the user chose it in SDL_VIDEODRIVER.
bool shows_a_window(const char* driver) {
    if (driver == nullptr) return false;
    const std::string name = driver;
    if (name == "x11" || name == "wayland" || name == "kmsdrm") return true;
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    std::string list = chosen ? chosen : "";
    // The bound is <= so that an empty last element still gets its turn; with no further comma,
    // start becomes size + 1 and ends the loop. In "dummy,offscreen" the comma at 5 gives "dummy",
    // then start 6 gives "offscreen". Case is ignored in the comparison.
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (SDL_strcasecmp(list.substr(start, comma - start).c_str(), driver) == 0) return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

// Owned by the Window through sdl_, so the SDL window goes when the Window does, also when open
// gives up halfway.
struct Window::Sdl {
    SDL_Window* window = nullptr;
    // Starts at 0, which no real surface format has, so the first drawing fills colours.
    uint32_t format = 0;  // the window surface's pixel format, for colours
    std::array<uint32_t, 256> colours{};

    ~Sdl() {
        if (window) SDL_DestroyWindow(window);
    }
};

bool Window::start_video(std::string& error) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
        error = "no display to open a window on (DISPLAY is not set); run with --headless to draw without a window";
        return false;
    }
    // Our own handlers turn Ctrl-C into a keystroke; SDL's would only queue a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open the display (") + SDL_GetError() +
                "); run with --headless to draw without a window";
        return false;
    }
    if (!shows_a_window(SDL_GetCurrentVideoDriver())) {
        // The name is copied while the video subsystem still runs, since the message is built
        // after it has been stopped.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no";
        const std::string display = x11 && *x11 ? "DISPLAY " + std::string(x11) : "the display";
        // Undoes the successful start above, so a false return leaves no video reference for the
        // caller to release.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display to open a window on (" + display + " cannot be opened, only the " + driver +
                " driver started); run with --headless to draw without a window";
        return false;
    }
    return true;
}

void Window::stop_video() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL counts the starts of each subsystem; a mask of 0 means that nothing else in the process
    // still uses SDL.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

Window::Window() : sdl_(std::make_unique<Sdl>()) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::open(const std::string& title, int width, int scale, std::string& error) {
    std::unique_ptr<Window> window(new Window());
    // The window's pixels are ours to scale; a GL framebuffer would only
    // add a software rasteriser's cost on machines without a GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int window_width = width * scale;
    // A width of 320 at scale 3 gives 960 x 720; the height follows from the width alone, whatever
    // the image's own row count.
    int window_height = window_width * 3 / 4;
    window->sdl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            window_width, window_height, SDL_WINDOW_RESIZABLE);
    // Asking for the surface here makes a window that cannot be drawn on fail at opening, with a
    // message, and not silently at the first present.
    if (!window->sdl_->window || !SDL_GetWindowSurface(window->sdl_->window)) {
        error = std::string("cannot open a window (") + SDL_GetError() +
                "); run with --headless to draw without a window";
        return nullptr;
    }
    return window;
}

void Window::switch_mode(int width, int height) {
    width_ = width;
    height_ = height;
    scanned_.assign(static_cast<size_t>(width) * height, 0);
    shown_.assign(static_cast<size_t>(width) * height, 0);
    // present rebuilds these maps only when the target rectangle changes size. A new image size in
    // an unchanged window would otherwise keep reading columns and rows of the old one.
    column_source_.clear();
    row_source_.clear();
    redraw_all_ = true;
    waiting_present_ = true;
    present();
}

void Window::scan_out(const uint8_t* base, int stride) {
    // A program that never waits gets its frames shown here, one behind.
    if (waiting_present_) present();
    // A null base still lets the waiting image out above, but leaves scanned_ as it was.
    if (base == nullptr) return;
    for (int row = 0; row < height_; ++row) {
        std::memcpy(scanned_.data() + static_cast<size_t>(row) * width_,
                    base + static_cast<std::ptrdiff_t>(row) * stride, static_cast<size_t>(width_));
    }
    waiting_present_ = true;
}

void Window::pump_events() {
    SDL_Event event;
    // Collected over the whole queue, so a burst of resize events costs one redraw.
    bool redraw = false;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                key_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) key_ = true;
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    redraw = true;
                }
                break;
            case SDL_KEYDOWN: {
                SDL_Keycode key = event.key.keysym.sym;
                if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT)) {
                    // Holding Alt+Enter toggles once; its repeats are swallowed here and do not
                    // count as a keystroke either.
                    if (!event.key.repeat) {
                        fullscreen_ = !fullscreen_;
                        SDL_SetWindowFullscreen(sdl_->window, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                        redraw = true;
                    }
                } else if (!lone_modifier(key)) {
                    key_ = true;
                }
                break;
            }
            default:
                break;
        }
    }
    if (redraw) {
        redraw_all_ = true;
        // Without this present would return at once, as the image may already have been shown.
        waiting_present_ = true;
        present();
    }
}

void Window::present() {
    if (!waiting_present_) return;
    waiting_present_ = false;
    // Fetched anew each time, because resizing the window invalidates the earlier surface.
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_->window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return;

    // Only the rectangle of the image that changed since the last showing is
    // scaled and sent: a turning wireframe touches a small part of the screen.
    int x0 = 0, x1 = width_ - 1, y0 = 0, y1 = height_ - 1;
    if (!redraw_all_) {
        // An empty rectangle turned inside out, so that the first differing row sets every edge;
        // y1 still at -1 afterwards means that nothing changed.
        x0 = width_, x1 = -1, y0 = height_, y1 = -1;
        for (int row = 0; row < height_; ++row) {
            const uint8_t* now = scanned_.data() + static_cast<size_t>(row) * width_;
            const uint8_t* before = shown_.data() + static_cast<size_t>(row) * width_;
            if (std::memcmp(now, before, static_cast<size_t>(width_)) == 0) continue;
            y0 = std::min(y0, row);
            y1 = row;
            // The memcmp above found a difference in this row, which is what stops both scans
            // inside it.
            int first = 0, last = width_ - 1;
            while (now[first] == before[first]) ++first;
            while (now[last] == before[last]) --last;
            x0 = std::min(x0, first);
            x1 = std::max(x1, last);
        }
        if (y1 < 0) return;
    }
    shown_ = scanned_;

    if (sdl_->format != surface->format->format) {
        sdl_->format = surface->format->format;
        const Palette& palette = default_palette();
        // Spreads a 6-bit level over 8 bits by repeating its top bits below: 63 gives 252 | 3 =
        // 255, and 0 stays 0.
        auto widen = [](uint8_t level) { return static_cast<Uint8>((level << 2) | (level >> 4)); };
        for (int i = 0; i < 256; ++i) {
            sdl_->colours[i] =
                SDL_MapRGB(surface->format, widen(palette[i].r), widen(palette[i].g), widen(palette[i].b));
        }
    }
    // The image fills the largest 4:3 rectangle of the window, centred.
    SDL_Rect target{0, 0, surface->w, surface->w * 3 / 4};
    // A surface of 1000 x 600 would need 750 rows, so the height becomes 600 and the width 800,
    // leaving bars of 100 pixels left and right.
    if (target.h > surface->h) {
        target.h = surface->h;
        target.w = surface->h * 4 / 3;
    }
    if (target.w <= 0 || target.h <= 0) return;
    target.x = (surface->w - target.w) / 2;
    target.y = (surface->h - target.h) / 2;
    if (static_cast<int>(column_source_.size()) != target.w || static_cast<int>(row_source_.size()) != target.h) {
        column_source_.resize(static_cast<size_t>(target.w));
        row_source_.resize(static_cast<size_t>(target.h));
        // Each window column gets its image column, rounded down: with 320 columns on 960, x = 30,
        // 31 and 32 all read column 10.
        for (int x = 0; x < target.w; ++x) column_source_[x] = static_cast<int>(static_cast<long>(x) * width_ / target.w);
        for (int y = 0; y < target.h; ++y) row_source_[y] = static_cast<int>(static_cast<long>(y) * height_ / target.h);
        // At a new scale the pixels already on the surface no longer line up, so a partial update
        // would mix two sizes.
        redraw_all_ = true;
        x0 = 0, x1 = width_ - 1, y0 = 0, y1 = height_ - 1;
    }

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // Blackens the bars around the picture too, which the drawing loop below does not reach.
    if (redraw_all_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    // The window pixels whose nearest image pixel lies in the changed rectangle.
    auto first_covering = [](int source, int window_size, int image_size) {
        // Division rounded up, the inverse of the rounded-down maps. With 200 rows on 720, row 1
        // starts at (720 + 199) / 200 = 4: y = 3 still maps to row 0, y = 4 to row 1. Passing x1 +
        // 1 or y1 + 1 gives the exclusive end.
        return static_cast<int>((static_cast<long>(source) * window_size + image_size - 1) / image_size);
    };
    int left = first_covering(x0, target.w, width_), right = first_covering(x1 + 1, target.w, width_);
    int top = first_covering(y0, target.h, height_), bottom = first_covering(y1 + 1, target.h, height_);
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    const uint32_t* previous = nullptr;
    int previous_source = -1;
    for (int y = top; y < bottom; ++y) {
        // pitch counts bytes and may include padding, so the row is found in bytes before the cast
        // to pixels.
        auto* line = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(target.y + y) * surface->pitch) + target.x;
        int source_row = row_source_[y];
        // Enlarged rows repeat, and copying the finished line above saves the palette lookups. The
        // initial -1 matches no row, so previous is set before it is read.
        if (source_row == previous_source) {
            std::memcpy(line + left, previous + left, static_cast<size_t>(right - left) * sizeof(uint32_t));
        } else {
            const uint8_t* source = shown_.data() + static_cast<size_t>(source_row) * width_;
            for (int x = left; x < right; ++x) line[x] = sdl_->colours[source[column_source_[x]]];
        }
        previous = line;
        previous_source = source_row;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (redraw_all_) {
        SDL_UpdateWindowSurface(sdl_->window);
    } else {
        // left and top count from the target rectangle, while SDL wants window coordinates.
        SDL_Rect changed{target.x + left, target.y + top, right - left, bottom - top};
        SDL_UpdateWindowSurfaceRects(sdl_->window, &changed, 1);
    }
    redraw_all_ = false;
}

}  // namespace platform

// The D-Bus library that SDL's video start-up loads keeps an allocation for
// the life of the process; the leak checker of sanitized builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
