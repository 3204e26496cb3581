// The window that shows the emulated monitor: everything of SDL lives behind
// this interface (window.cpp); on a web page it is a canvas (window_web.cpp);
// the images it keeps are the same on both (window_images.cpp). The display
// hands it one finished image per retrace; the
// window scales it to the largest 4:3 rectangle that fits, in the default
// palette, and collects the keyboard and the window's own events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Window {
public:
    // Starts the video subsystem for this process, or says why a window
    // cannot be opened (pointing to --headless).
    static bool start_video(std::string& error);
    // Ends what start_video started; the last user also lets SDL release
    // what it keeps for the process.
    static void stop_video();

    // Opens a window `scale` times `width` pixels wide, at 4:3, titled `title`.
    static std::unique_ptr<Window> open(const std::string& title, int width, int scale, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The mode switch to an image of width x height: the screen is blanked.
    void switch_mode(int width, int height);
    // The retrace scans the image out: `height` rows of the image's width,
    // each `stride` bytes after the one before. The image scanned out before,
    // if not yet shown, is shown first.
    void scan_out(const uint8_t* base, int stride);
    // Puts the image scanned out last on the window, if not there yet.
    void present();
    // Takes the window's events: a keystroke (not a modifier alone) or
    // closing the window leaves a key waiting; Alt+Enter toggles full screen.
    void pump_events();
    bool key_waiting() const { return key_; }
    // A retrace began for the program: the page counts them.
    void retrace_began();

private:
    struct Host;
    Window();
    // Both images at width x height, blank, the whole window to be drawn
    // again at the next present (window_images.cpp, on the desktop and on a
    // page alike).
    void size_images(int width, int height);

    std::unique_ptr<Host> host_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> scanned_;  // the image as the last retrace scanned it out
    std::vector<uint8_t> shown_;    // the image as it stands on the window
    bool waiting_present_ = false;  // scanned but not yet put on the window
    bool redraw_all_ = true;        // the window was resized, exposed or cleared
    bool key_ = false;              // a keystroke is waiting
};

}  // namespace platform
