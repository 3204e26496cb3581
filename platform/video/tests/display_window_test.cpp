// Tests of the real window; they run under an X server of their own (with_xvfb.sh).
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <vector>

#include "platform/video/display.h"
#include "platform/video/window.h"

namespace platform {
namespace {

double process_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TEST(DisplayWindow, RetraceWaitsArePacedAndSleep) {
    Display display{ScreenOptions{}};
    std::string error;
    ASSERT_TRUE(display.open(error)) << error;
    std::vector<uint8_t> screen(320 * 200, 29);
    ASSERT_TRUE(display.set_graphics_mode(320, 200, 70.0, error)) << error;
    display.set_scanout(screen.data(), 320);

    auto start = std::chrono::steady_clock::now();
    double cpu_start = process_seconds();
    // A frame as cube13h draws it: two passes each after a poll for the
    // retrace, then the keystroke test; then frames that also wait for the
    // end of the retrace, as a program that wants a fresh one does.
    const int frames = 35;
    for (int frame = 0; frame < frames; ++frame) {
        while (!display.in_retrace()) {
        }
        while (!display.in_retrace()) {
        }
        ASSERT_FALSE(display.key_waiting());
    }
    // One retrace per frame: not several frames in one (a late wake-up may
    // cost a frame a second one).
    EXPECT_GE(display.frames_shown(), frames - 1);
    for (int frame = 0; frame < frames; ++frame) {
        while (display.in_retrace()) {
        }
        while (!display.in_retrace()) {
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = process_seconds() - cpu_start;
    // 70 retraces of a 70 Hz display take a second; polls that spun would
    // burn all of it.
    EXPECT_GE(wall, (2 * frames - 2) / 70.0);
    EXPECT_LT(cpu, 0.25 * wall) << "cpu " << cpu << " s of " << wall << " s";
    EXPECT_GE(display.frames_shown(), 2 * frames - 2);
    display.set_text_mode();
}

TEST(DisplayWindow, KeysModifiersAndCloseAsTheKeystrokeTestSeesThem) {
    auto key_event = [](SDL_Keycode key, Uint16 mod) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        return event;
    };
    struct Case {
        const char* name;
        SDL_Event event;
        bool keystroke;
    };
    SDL_Event close{};
    close.type = SDL_QUIT;
    const Case cases[] = {
        {"shift", key_event(SDLK_LSHIFT, KMOD_LSHIFT), false},
        {"ctrl", key_event(SDLK_RCTRL, KMOD_RCTRL), false},
        {"alt", key_event(SDLK_LALT, KMOD_LALT), false},
        {"alt+enter", key_event(SDLK_RETURN, KMOD_LALT), false},
        {"space", key_event(SDLK_SPACE, KMOD_NONE), true},
        {"shift+a", key_event(SDLK_a, KMOD_LSHIFT), true},
        {"escape", key_event(SDLK_ESCAPE, KMOD_NONE), true},
        {"close", close, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display display{ScreenOptions{}};
        std::string error;
        ASSERT_TRUE(display.open(error)) << error;
        ASSERT_TRUE(display.set_graphics_mode(320, 200, 70.0, error)) << error;
        ASSERT_FALSE(display.key_waiting());
        SDL_Event event = c.event;
        SDL_PushEvent(&event);
        EXPECT_EQ(display.key_waiting(), c.keystroke);
        EXPECT_EQ(display.key_waiting(), c.keystroke);  // nothing is removed
        display.set_text_mode();
    }
}

// The window's surface, found by its title.
SDL_Surface* surface_of(const char* title) {
    for (Uint32 id = 1; id < 1000; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window && std::string(SDL_GetWindowTitle(window)) == title) return SDL_GetWindowSurface(window);
    }
    return nullptr;
}

Uint32 window_pixel(SDL_Surface* surface, int x, int y) {
    return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
}

// The first window of the process, for a display that names its own.
SDL_Surface* first_surface() {
    for (Uint32 id = 1; id < 1000; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetWindowSurface(window);
    }
    return nullptr;
}

// A monitor shows, from a retrace on, what the program drew in it. Both cube
// programs draw right after their wait and test the keyboard after the
// frame: cubex waits for the next retrace before each pass, so its picture
// alternates between the drawn and the erased wireframe; cube13h polls for
// the retrace before each pass and both fall in one retrace, so its
// wireframe is always on the screen. The window must show, while the program
// waits, the picture of the retrace it is done with, not the one before.
TEST(DisplayWindow, TheWindowShowsWhatWasDrawnInTheRetraceItFollows) {
    struct Case {
        const char* name;
        void (*wait)(Display&);
        bool shown_after_erase_wait, shown_after_draw_wait;
    };
    const Case cases[] = {
        {"cubex", [](Display& d) { d.wait_next_retrace(); }, true, false},
        {"cube13h", [](Display& d) {
             while (!d.in_retrace()) {
             }
         }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display display{ScreenOptions{}};
        std::string error;
        ASSERT_TRUE(display.open(error)) << error;
        ASSERT_TRUE(display.set_graphics_mode(320, 240, 60.0, error)) << error;
        std::vector<uint8_t> screen(320 * 240, 7);
        display.set_scanout(screen.data(), 320);
        SDL_Surface* surface = first_surface();
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->w, 960);
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        const Uint32 bright = SDL_MapRGB(surface->format, 0xCB, 0xCB, 0xCB);  // colour 29
        // Image pixel (100, 100) covers window pixels 300 to 302 each way.
        auto shown = [&] { return window_pixel(surface, 301, 301); };
        uint8_t& wireframe = screen[100 * 320 + 100];

        for (int frame = 0; frame < 4; ++frame) {
            SCOPED_TRACE(frame);
            c.wait(display);
            if (frame > 0) {
                EXPECT_EQ(shown(), c.shown_after_erase_wait ? bright : black);
            }
            wireframe = 0;
            c.wait(display);
            if (frame > 0) {
                EXPECT_EQ(shown(), c.shown_after_draw_wait ? bright : black);
            }
            wireframe = 29;
            ASSERT_FALSE(display.key_waiting());
        }
        display.set_text_mode();
    }
}

// A 320x200 image at scale 2 fills a 640x480 window: each image pixel
// covers 2 columns and 2 or 3 rows. After the first showing, only the
// window pixels of what changed are drawn again.
TEST(DisplayWindow, TheImageIsScaledToTheWindowAndOnlyWhatChangedIsDrawnAgain) {
    std::string error;
    ASSERT_TRUE(Window::start_video(error)) << error;
    {
        std::unique_ptr<Window> window = Window::open("scaled", 320, 2, error);
        ASSERT_TRUE(window) << error;
        window->switch_mode(320, 200);
        SDL_Surface* surface = surface_of("scaled");
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->w, 640);
        ASSERT_EQ(surface->h, 480);
        ASSERT_FALSE(SDL_MUSTLOCK(surface));
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        const Uint32 red = SDL_MapRGB(surface->format, 0xAA, 0, 0);     // colour 4
        const Uint32 blue = SDL_MapRGB(surface->format, 0, 0, 0xAA);    // colour 1
        const Uint32 white = SDL_MapRGB(surface->format, 0xFF, 0xFF, 0xFF);  // colour 15

        // The image sits in memory with a stride wider than its rows.
        std::vector<uint8_t> image(400 * 200, 0);
        image[100 * 400 + 10] = 4;
        image[199 * 400 + 319] = 15;
        window->scan_out(image.data(), 400);
        window->present();
        struct Point {
            int x, y;
            Uint32 colour;
        };
        const Point first[] = {
            {20, 240, red}, {21, 242, red}, {19, 240, black}, {22, 241, black}, {20, 239, black}, {20, 243, black},
            {638, 478, white}, {639, 479, white}, {637, 478, black}, {638, 477, black}, {0, 0, black},
        };
        for (const Point& p : first) EXPECT_EQ(window_pixel(surface, p.x, p.y), p.colour) << p.x << "," << p.y;

        // A mark outside the changed pixels stays: only they are drawn.
        static_cast<Uint32*>(surface->pixels)[10 * surface->pitch / 4 + 10] = blue;
        image[100 * 400 + 10] = 0;
        image[150 * 400 + 200] = 1;
        window->scan_out(image.data(), 400);
        window->present();
        const Point second[] = {
            {20, 240, black}, {21, 242, black}, {400, 360, blue}, {401, 362, blue}, {402, 360, black},
            {400, 363, black}, {638, 478, white}, {10, 10, blue},
        };
        for (const Point& p : second) EXPECT_EQ(window_pixel(surface, p.x, p.y), p.colour) << p.x << "," << p.y;
    }
    Window::stop_video();
}

}  // namespace
}  // namespace platform
