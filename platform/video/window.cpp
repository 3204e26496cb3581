// The emulated monitor's window on SDL2.
#include "platform/video/window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/video/palette.h"

namespace platform {
namespace {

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

// The drivers the user chose in SDL_VIDEODRIVER, in order.
std::vector<std::string> chosen_drivers() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const std::string list = chosen ? chosen : "";
    std::vector<std::string> drivers;
    for (size_t start = 0; start < list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start) drivers.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return drivers;
}

// Only a driver that puts a window on a screen is a display; an off-screen
// one counts only when the user chose it in SDL_VIDEODRIVER.
bool shows_a_window(const char* driver) {
    if (driver == nullptr) return false;
    const std::string name = driver;
    if (name == "x11" || name == "wayland" || name == "kmsdrm") return true;
    for (const std::string& chosen : chosen_drivers()) {
        if (SDL_strcasecmp(chosen.c_str(), driver) == 0) return true;
    }
    return false;
}

// Whether the user chose a driver that needs no X or Wayland display
// (offscreen, dummy, kmsdrm...).
bool chose_a_driver_without_display() {
    for (const std::string& chosen : chosen_drivers()) {
        if (SDL_strcasecmp(chosen.c_str(), "x11") != 0 && SDL_strcasecmp(chosen.c_str(), "wayland") != 0) return true;
    }
    return false;
}

// Image pixels x0..x1, y0..y1 (inclusive); empty when x1 < 0.
struct Area {
    int x0, y0, x1, y1;
    bool empty() const { return x1 < 0; }
};

// The smallest area that holds every pixel that differs between two images
// of width x height.
Area changed_area(const std::vector<uint8_t>& now, const std::vector<uint8_t>& before, int width, int height) {
    Area area{width, height, -1, -1};
    for (int row = 0; row < height; ++row) {
        const uint8_t* a = now.data() + static_cast<size_t>(row) * width;
        const uint8_t* b = before.data() + static_cast<size_t>(row) * width;
        if (std::memcmp(a, b, static_cast<size_t>(width)) == 0) continue;
        area.y0 = std::min(area.y0, row);
        area.y1 = row;
        int first = 0, last = width - 1;
        while (a[first] == b[first]) ++first;
        while (a[last] == b[last]) --last;
        area.x0 = std::min(area.x0, first);
        area.x1 = std::max(area.x1, last);
    }
    return area;
}

// The largest 4:3 rectangle of a surface of w x h pixels, centred.
SDL_Rect fitted_4_3(int w, int h) {
    SDL_Rect target{0, 0, w, w * 3 / 4};
    if (target.h > h) {
        target.h = h;
        target.w = h * 4 / 3;
    }
    target.x = (w - target.w) / 2;
    target.y = (h - target.h) / 2;
    return target;
}

// The first of `window_size` pixels whose nearest image pixel (of
// `image_size`) is `source` or later.
int first_covering(int source, int window_size, int image_size) {
    return static_cast<int>((static_cast<long>(source) * window_size + image_size - 1) / image_size);
}

}  // namespace

struct Window::Host {
    SDL_Window* window = nullptr;
    uint32_t format = 0;  // the window surface's pixel format, for colours
    std::array<uint32_t, 256> colours{};
    std::vector<int> column_source, row_source;  // nearest-neighbour maps, window to image
    bool fullscreen = false;

    ~Host() {
        if (window) SDL_DestroyWindow(window);
    }

    // The default palette in the surface's pixel format, when that changed.
    void map_colours(SDL_Surface* surface) {
        if (format == surface->format->format) return;
        format = surface->format->format;
        const Palette& palette = default_palette();
        auto widen = [](uint8_t level) { return static_cast<Uint8>((level << 2) | (level >> 4)); };
        for (int i = 0; i < 256; ++i) {
            colours[i] = SDL_MapRGB(surface->format, widen(palette[i].r), widen(palette[i].g), widen(palette[i].b));
        }
    }

    // The maps from the pixels of `target` to those of an image of
    // width x height; true when they had to be made anew (the whole target
    // is then to be drawn).
    bool map_pixels(const SDL_Rect& target, int width, int height) {
        if (static_cast<int>(column_source.size()) == target.w && static_cast<int>(row_source.size()) == target.h) {
            return false;
        }
        column_source.resize(static_cast<size_t>(target.w));
        row_source.resize(static_cast<size_t>(target.h));
        for (int x = 0; x < target.w; ++x) column_source[x] = static_cast<int>(static_cast<long>(x) * width / target.w);
        for (int y = 0; y < target.h; ++y) row_source[y] = static_cast<int>(static_cast<long>(y) * height / target.h);
        return true;
    }

    // Scales `area` of the image into `target` and sends it to the screen;
    // with `all`, the surface is cleared and sent whole. False when the
    // surface could not be locked.
    bool draw(SDL_Surface* surface, const SDL_Rect& target, const uint8_t* image, int width, int height,
              const Area& area, bool all) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        if (all) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        // The window pixels whose nearest image pixel lies in the area.
        const int left = first_covering(area.x0, target.w, width);
        const int right = first_covering(area.x1 + 1, target.w, width);
        const int top = first_covering(area.y0, target.h, height);
        const int bottom = first_covering(area.y1 + 1, target.h, height);
        uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
        const uint32_t* previous = nullptr;
        int previous_source = -1;
        for (int y = top; y < bottom; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(target.y + y) * surface->pitch) +
                         target.x;
            const int source_row = row_source[y];
            if (source_row == previous_source) {
                std::memcpy(line + left, previous + left, static_cast<size_t>(right - left) * sizeof(uint32_t));
            } else {
                const uint8_t* source = image + static_cast<size_t>(source_row) * width;
                for (int x = left; x < right; ++x) line[x] = colours[source[column_source[x]]];
            }
            previous = line;
            previous_source = source_row;
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (all) {
            SDL_UpdateWindowSurface(window);
        } else {
            SDL_Rect changed{target.x + left, target.y + top, right - left, bottom - top};
            SDL_UpdateWindowSurfaceRects(window, &changed, 1);
        }
        return true;
    }
};

bool Window::start_video(std::string& error) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0') &&
        !chose_a_driver_without_display()) {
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
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no";
        const std::string display = x11 && *x11 ? "DISPLAY " + std::string(x11) : "the display";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display to open a window on (" + display + " cannot be opened, only the " + driver +
                " driver started); run with --headless to draw without a window";
        return false;
    }
    return true;
}

void Window::stop_video() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

Window::Window() : host_(std::make_unique<Host>()) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::open(const std::string& title, int width, int scale, std::string& error) {
    std::unique_ptr<Window> window(new Window());
    // The window's pixels are ours to scale; a GL framebuffer would only
    // add a software rasteriser's cost on machines without a GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int window_width = width * scale;
    int window_height = window_width * 3 / 4;
    window->host_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            window_width, window_height, SDL_WINDOW_RESIZABLE);
    if (!window->host_->window || !SDL_GetWindowSurface(window->host_->window)) {
        error = std::string("cannot open a window (") + SDL_GetError() +
                "); run with --headless to draw without a window";
        return nullptr;
    }
    return window;
}

void Window::switch_mode(int width, int height) {
    size_images(width, height);
    host_->column_source.clear();
    host_->row_source.clear();
    present();
}

void Window::pump_events() {
    SDL_Event event;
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
                    if (!event.key.repeat) {
                        host_->fullscreen = !host_->fullscreen;
                        SDL_SetWindowFullscreen(host_->window, host_->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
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
        waiting_present_ = true;
        present();
    }
}

// Only the page counts the retraces.
void Window::retrace_began() {}

void Window::present() {
    if (!waiting_present_) return;
    waiting_present_ = false;
    SDL_Surface* surface = SDL_GetWindowSurface(host_->window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return;

    // Only the rectangle of the image that changed since the last showing is
    // scaled and sent: a turning wireframe touches a small part of the screen.
    const Area whole{0, 0, width_ - 1, height_ - 1};
    Area area = redraw_all_ ? whole : changed_area(scanned_, shown_, width_, height_);
    if (area.empty()) return;
    shown_ = scanned_;

    host_->map_colours(surface);
    const SDL_Rect target = fitted_4_3(surface->w, surface->h);
    if (target.w <= 0 || target.h <= 0) return;
    if (host_->map_pixels(target, width_, height_)) {
        redraw_all_ = true;
        area = whole;
    }
    if (!host_->draw(surface, target, shown_.data(), width_, height_, area, redraw_all_)) return;
    redraw_all_ = false;
}

}  // namespace platform

// The D-Bus library that SDL's video start-up loads keeps an allocation for
// the life of the process; the leak checker of sanitized builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
