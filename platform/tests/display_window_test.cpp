// Tests of the real window; they run under an X server of their own (with_xvfb.sh).
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "platform/display.h"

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

}  // namespace
}  // namespace platform
