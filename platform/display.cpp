// The emulated VGA monitor in an SDL2 window, or headless for tests and CI.
#include "platform/display.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <time.h>

#include "platform/gif_recorder.h"
#include "platform/runtime.h"

namespace platform {

using Clock = std::chrono::steady_clock;

namespace {

// An interrupt or a termination request counts as a keystroke, so that the
// program leaves graphics mode its ordinary way. Another one a second or more
// later ends a program that does not test the keyboard at once; sooner, it is
// the same request delivered twice (to the process and to its group).
volatile std::sig_atomic_t interrupted = 0;
volatile long interrupted_at = 0;  // CLOCK_MONOTONIC seconds of the first request
struct sigaction previous_int, previous_term;
int signal_users = 0;

void on_signal(int number) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!interrupted) {
        interrupted = 1;
        interrupted_at = now.tv_sec;
    } else if (now.tv_sec - interrupted_at >= 1) {
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
}

void install_signal_handlers() {
    if (signal_users++ > 0) return;
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_int);
    sigaction(SIGTERM, &action, &previous_term);
}

void remove_signal_handlers() {
    if (signal_users == 0 || --signal_users > 0) return;
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
}

// The vertical blanking of a VGA frame: 45 of its 449 lines in the 70 Hz modes.
constexpr double kBlankingShare = 45.0 / 449.0;

// The display whose window the restore hook closes.
Display* active_display = nullptr;

// The C library's short name of the running program, or "program" when it is null or empty. It
// titles the window and starts the messages on standard error.
std::string program_name() {
    const char* name = program_invocation_short_name;
    return name && *name ? name : "program";
}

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
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (SDL_strcasecmp(list.substr(start, comma - start).c_str(), driver) == 0) return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

struct Display::Window {
    SDL_Window* window = nullptr;
    std::vector<uint8_t> scanned;  // the image as the last retrace scanned it out
    std::vector<uint8_t> shown;    // the image as it stands on the window
    bool waiting_present = false;  // scanned but not yet put on the window
    bool redraw_all = true;        // the window was resized, exposed or cleared
    bool key = false;              // a keystroke is waiting
    bool fullscreen = false;
    uint32_t format = 0;           // the window surface's pixel format, for colours
    std::array<uint32_t, 256> colours{};
    std::vector<int> column_source, row_source;  // nearest-neighbour maps, window to image

    ~Window() {
        if (window) SDL_DestroyWindow(window);
    }
};

Display::Display(ScreenOptions options) : options_(std::move(options)) {}

Display::~Display() {
    close_window();
    if (opened_) {
        remove_signal_handlers();
        if (!options_.headless) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            // The last user also lets SDL release what it keeps for the process.
            if (SDL_WasInit(0) == 0) SDL_Quit();
        }
    }
}

bool Display::open(std::string& error) {
    if (opened_) return true;
    if (!options_.headless) {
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
            const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no";
            const std::string display = x11 && *x11 ? "DISPLAY " + std::string(x11) : "the display";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            error = "no display to open a window on (" + display + " cannot be opened, only the " + driver +
                    " driver started); run with --headless to draw without a window";
            return false;
        }
    }
    if (!start_recording(error)) {
        if (!options_.headless) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    install_signal_handlers();
    opened_ = true;
    return true;
}

bool Display::start_recording(std::string& error) {
    if (options_.record.empty()) return true;
    recorder_ = std::make_unique<GifRecorder>();
    if (recorder_->open(options_.record, error)) return true;
    // Without the object, the later tests of recorder_ take it that no recording was asked for.
    recorder_.reset();
    return false;
}

void Display::record_frame() {
    if (!recorder_ || base_ == nullptr) return;
    recorder_->add_frame(base_, stride_);
}

void Display::set_graphics_mode(int width, int height, double refresh_hz) {
    width_ = width;
    height_ = height;
    stride_ = width;
    refresh_hz_ = refresh_hz > 0 ? refresh_hz : 70.0;
    graphics_ = true;
    period_ = std::chrono::nanoseconds(static_cast<long long>(1e9 / refresh_hz_));
    blanking_ = std::chrono::nanoseconds(static_cast<long long>(1e9 / refresh_hz_ * kBlankingShare));
    clock_start_ = Clock::now();
    scanned_index_ = -1;
    held_index_ = -1;
    closed_index_ = -1;
    last_bit_ = false;
    last_bit_index_ = -1;
    if (recorder_) recorder_->set_screen(width, height, default_palette(), refresh_hz_);
    if (options_.headless || !opened_) return;

    if (!window_) {
        window_ = std::make_unique<Window>();
        // The window's pixels are ours to scale; a GL framebuffer would only
        // add a software rasteriser's cost on machines without a GPU.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        int window_width = width * options_.scale;
        int window_height = window_width * 3 / 4;
        window_->window = SDL_CreateWindow(program_name().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           window_width, window_height, SDL_WINDOW_RESIZABLE);
        if (!window_->window || !SDL_GetWindowSurface(window_->window)) {
            std::string reason = SDL_GetError();
            window_.reset();
            restore_all();
            std::fprintf(stderr, "%s: cannot open a window (%s); run with --headless to draw without a window\n",
                         program_name().c_str(), reason.c_str());
            std::exit(1);
        }
        active_display = this;
        add_restore_hook(&Display::restore_hook);
    }
    // The mode switch blanks the screen.
    window_->scanned.assign(static_cast<size_t>(width) * height, 0);
    window_->shown.assign(static_cast<size_t>(width) * height, 0);
    window_->redraw_all = true;
    window_->waiting_present = true;
    present();
}

void Display::set_scanout(const uint8_t* base, int stride) {
    base_ = base;
    stride_ = stride;
}

bool Display::set_text_mode() {
    if (!graphics_) return true;
    graphics_ = false;
    bool ok = true;
    if (!options_.capture.empty()) {
        std::string error;
        std::vector<uint8_t> blank;
        const uint8_t* image = base_;
        int stride = stride_;
        if (image == nullptr) {
            blank.assign(static_cast<size_t>(width_) * height_, 0);
            image = blank.data();
            stride = width_;
        }
        if (!write_indexed_png(options_.capture, image, width_, height_, stride, default_palette(), error)) {
            std::fprintf(stderr, "%s: %s\n", program_name().c_str(), error.c_str());
            ok = false;
        }
    }
    if (recorder_) {
        // A program that left before its first keyboard test still gets
        // the picture it showed.
        if (recorder_->frames_added() == 0) record_frame();
        std::string error;
        if (!recorder_->finish(error)) {
            std::fprintf(stderr, "%s: %s\n", program_name().c_str(), error.c_str());
            ok = false;
        }
        recorder_.reset();
    }
    close_window();
    return ok;
}

std::chrono::steady_clock::time_point Display::retrace_start(long index) const {
    return clock_start_ + period_ * index;
}

Display::Beam Display::beam_at(Clock::time_point now) const {
    long index = static_cast<long>((now - clock_start_) / period_);
    bool in = now - retrace_start(index) < blanking_ || (index == held_index_ && now < held_until_);
    return {index, in && index != closed_index_};
}

void Display::begin_retrace(long index) {
    scanned_index_ = index;
    ++frames_shown_;
    if (!window_) return;
    // A program that never waits gets its frames shown here, one behind.
    if (window_->waiting_present) present();
    if (base_ == nullptr) return;
    for (int row = 0; row < height_; ++row) {
        std::memcpy(window_->scanned.data() + static_cast<size_t>(row) * width_,
                    base_ + static_cast<std::ptrdiff_t>(row) * stride_, static_cast<size_t>(width_));
    }
    window_->waiting_present = true;
}

void Display::sleep_until_retrace(long index) {
    // The window is drawn while the program waits, not in its retrace time.
    if (window_) {
        present();
        pump_events();
    }
    std::this_thread::sleep_until(retrace_start(index));
    auto woke = Clock::now();
    Beam beam = beam_at(woke);
    if (!beam.in_retrace) {
        held_index_ = beam.index;
        held_until_ = woke + blanking_;
    }
    begin_retrace(beam.index);
    last_bit_ = true;
    last_bit_index_ = beam.index;
}

bool Display::in_retrace() {
    if (options_.headless || !window_) {
        last_bit_ = !last_bit_;
        if (last_bit_) begin_retrace(scanned_index_ + 1);
        return last_bit_;
    }
    auto now = Clock::now();
    Beam beam = beam_at(now);
    if (!beam.in_retrace) {
        // A second look during the same stretch of the picture would only
        // spin: sleep until the retrace that ends it.
        if (!last_bit_ && last_bit_index_ == beam.index) {
            sleep_until_retrace(beam.index + 1);
            return true;
        }
        last_bit_ = false;
        last_bit_index_ = beam.index;
        return false;
    }
    if (beam.index != scanned_index_) {
        begin_retrace(beam.index);
    } else if (last_bit_ && last_bit_index_ == beam.index) {
        // Polled again inside the same retrace, as a wait for its end does:
        // nap for a slice of the blanking time rather than spin.
        std::this_thread::sleep_for(blanking_ / 8);
        now = Clock::now();
        beam = beam_at(now);
        if (beam.in_retrace && beam.index != scanned_index_) begin_retrace(beam.index);
    }
    last_bit_ = beam.in_retrace;
    last_bit_index_ = beam.index;
    return beam.in_retrace;
}

void Display::wait_retrace() {
    if (options_.headless || !window_) {
        if (!last_bit_) {
            last_bit_ = true;
            begin_retrace(scanned_index_ + 1);
        }
        return;
    }
    Beam beam = beam_at(Clock::now());
    if (beam.in_retrace) {
        if (beam.index != scanned_index_) begin_retrace(beam.index);
        last_bit_ = true;
        last_bit_index_ = beam.index;
        return;
    }
    sleep_until_retrace(beam.index + 1);
}

void Display::wait_next_retrace() {
    if (options_.headless || !window_) {
        last_bit_ = true;
        begin_retrace(scanned_index_ + 1);
        return;
    }
    Beam beam = beam_at(Clock::now());
    sleep_until_retrace(beam.index + 1);
}

bool Display::key_waiting() {
    ++key_tests_;
    if (graphics_) record_frame();
    // The test ends the program's frame; the retrace it was drawn in is over
    // for it, so that a loop that tests once per frame draws one frame per
    // retrace, as on the machines of its time, and not dozens on a fast CPU.
    closed_index_ = scanned_index_;
    bool key = options_.frames >= 0 && key_tests_ >= options_.frames;
    if (window_) {
        pump_events();
        key = key || window_->key;
    }
    return key || interrupted;
}

void Display::pump_events() {
    SDL_Event event;
    bool redraw = false;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                window_->key = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) window_->key = true;
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    redraw = true;
                }
                break;
            case SDL_KEYDOWN: {
                SDL_Keycode key = event.key.keysym.sym;
                if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT)) {
                    if (!event.key.repeat) {
                        window_->fullscreen = !window_->fullscreen;
                        SDL_SetWindowFullscreen(window_->window,
                                                window_->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                        redraw = true;
                    }
                } else if (!lone_modifier(key)) {
                    window_->key = true;
                }
                break;
            }
            default:
                break;
        }
    }
    if (redraw) {
        window_->redraw_all = true;
        window_->waiting_present = true;
        present();
    }
}

void Display::present() {
    if (!window_ || !window_->waiting_present) return;
    window_->waiting_present = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_->window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
    Window& w = *window_;

    // Only the rectangle of the image that changed since the last showing is
    // scaled and sent: a turning wireframe touches a small part of the screen.
    int x0 = 0, x1 = width_ - 1, y0 = 0, y1 = height_ - 1;
    if (!w.redraw_all) {
        x0 = width_, x1 = -1, y0 = height_, y1 = -1;
        for (int row = 0; row < height_; ++row) {
            const uint8_t* now = w.scanned.data() + static_cast<size_t>(row) * width_;
            const uint8_t* before = w.shown.data() + static_cast<size_t>(row) * width_;
            if (std::memcmp(now, before, static_cast<size_t>(width_)) == 0) continue;
            y0 = std::min(y0, row);
            y1 = row;
            int first = 0, last = width_ - 1;
            while (now[first] == before[first]) ++first;
            while (now[last] == before[last]) --last;
            x0 = std::min(x0, first);
            x1 = std::max(x1, last);
        }
        if (y1 < 0) return;
    }
    w.shown = w.scanned;

    if (w.format != surface->format->format) {
        w.format = surface->format->format;
        const Palette& palette = default_palette();
        auto widen = [](uint8_t level) { return static_cast<Uint8>((level << 2) | (level >> 4)); };
        for (int i = 0; i < 256; ++i) {
            w.colours[i] = SDL_MapRGB(surface->format, widen(palette[i].r), widen(palette[i].g), widen(palette[i].b));
        }
    }
    // The image fills the largest 4:3 rectangle of the window, centred.
    SDL_Rect target{0, 0, surface->w, surface->w * 3 / 4};
    if (target.h > surface->h) {
        target.h = surface->h;
        target.w = surface->h * 4 / 3;
    }
    if (target.w <= 0 || target.h <= 0) return;
    target.x = (surface->w - target.w) / 2;
    target.y = (surface->h - target.h) / 2;
    if (static_cast<int>(w.column_source.size()) != target.w || static_cast<int>(w.row_source.size()) != target.h) {
        w.column_source.resize(static_cast<size_t>(target.w));
        w.row_source.resize(static_cast<size_t>(target.h));
        for (int x = 0; x < target.w; ++x) w.column_source[x] = static_cast<int>(static_cast<long>(x) * width_ / target.w);
        for (int y = 0; y < target.h; ++y) w.row_source[y] = static_cast<int>(static_cast<long>(y) * height_ / target.h);
        w.redraw_all = true;
        x0 = 0, x1 = width_ - 1, y0 = 0, y1 = height_ - 1;
    }

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (w.redraw_all) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    // The window pixels whose nearest image pixel lies in the changed rectangle.
    auto first_covering = [](int source, int window_size, int image_size) {
        return static_cast<int>((static_cast<long>(source) * window_size + image_size - 1) / image_size);
    };
    int left = first_covering(x0, target.w, width_), right = first_covering(x1 + 1, target.w, width_);
    int top = first_covering(y0, target.h, height_), bottom = first_covering(y1 + 1, target.h, height_);
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    const uint32_t* previous = nullptr;
    int previous_source = -1;
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(target.y + y) * surface->pitch) + target.x;
        int source_row = w.row_source[y];
        if (source_row == previous_source) {
            std::memcpy(line + left, previous + left, static_cast<size_t>(right - left) * sizeof(uint32_t));
        } else {
            const uint8_t* source = w.shown.data() + static_cast<size_t>(source_row) * width_;
            for (int x = left; x < right; ++x) line[x] = w.colours[source[w.column_source[x]]];
        }
        previous = line;
        previous_source = source_row;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (w.redraw_all) {
        SDL_UpdateWindowSurface(w.window);
    } else {
        SDL_Rect changed{target.x + left, target.y + top, right - left, bottom - top};
        SDL_UpdateWindowSurfaceRects(w.window, &changed, 1);
    }
    w.redraw_all = false;
}

void Display::close_window() {
    if (!window_) return;
    window_.reset();
    remove_restore_hook(&Display::restore_hook);
    if (active_display == this) active_display = nullptr;
}

// A static function has no object, so active_display leads to it. close_window clears that
// pointer, which makes a repeated call harmless.
void Display::restore_hook() {
    if (active_display) active_display->close_window();
}

}  // namespace platform

// The D-Bus library that SDL's video start-up loads keeps an allocation for
// the life of the process; the leak checker of sanitized builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
