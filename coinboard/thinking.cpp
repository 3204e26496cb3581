#include "coinboard/thinking.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "coinboard/engine/position.h"
#else
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace coinboard {

namespace {

constexpr int kLineX = 10;
constexpr int kLineY = 22;
constexpr std::size_t kLineWidth = 56;
// A quick search shows nothing; a long one is told a few times a second.
constexpr auto kQuietTime = std::chrono::milliseconds(500);
constexpr auto kPollTime = std::chrono::milliseconds(100);

#ifdef __EMSCRIPTEN__
// On a web page the search runs on the page's thread; at its stop polls it
// gives the page its turn once this long has passed since the last (a turn
// costs a browser timer of 4 ms or more), and the console is watched then.
constexpr double kPageTurnMs = 10.0;

struct PageTurns {
    const std::function<void()>* watch = nullptr;
    double last_turn_ms = 0;
    double last_watch_ms = 0;
};
PageTurns page_turns;

void take_page_turn() {
    const double now = emscripten_get_now();
    if (now - page_turns.last_turn_ms < kPageTurnMs) return;
    emscripten_sleep(0);
    page_turns.last_turn_ms = emscripten_get_now();
    if (page_turns.last_turn_ms - page_turns.last_watch_ms >= kPollTime.count()) {
        page_turns.last_watch_ms = page_turns.last_turn_ms;
        (*page_turns.watch)();
    }
}

// Runs search(e) here, with the page and `watch` taking their turns at its
// stop polls.
void search_watched(Engine& e, const std::function<void(Engine&)>& search, const std::function<void()>& watch) {
    page_turns.watch = &watch;
    page_turns.last_turn_ms = page_turns.last_watch_ms = emscripten_get_now();
    page_turn = take_page_turn;
    search(e);
    page_turn = nullptr;
    page_turns.watch = nullptr;
}
#else
// Runs search(e) on a worker thread, calling `watch` every poll time until
// it has ended.
void search_watched(Engine& e, const std::function<void(Engine&)>& search, const std::function<void()>& watch) {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::thread worker([&] {
        search(e);
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        ended.notify_one();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (ended.wait_for(lock, kPollTime, [&] { return finished; })) break;
        }
        watch();
    }
    worker.join();
}
#endif

}  // namespace

std::string seconds_text(double seconds) {
    const long tenths = std::lround(seconds * 10);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " s";
}

bool think(Engine& e, platform::Console& con, const std::string& lead, const std::string& esc_hint,
           const std::function<void(Engine&)>& search) {
    std::atomic<bool> stop{false};

    // Keys already typed belong to what comes after; only an Esc typed
    // from now on stops the search.
    const std::size_t typed_before = con.keys_waiting();
    const auto start = std::chrono::steady_clock::now();
    bool stopped = false;
    std::size_t shown = 0;
    const std::function<void()> watch = [&] {
        if (!stopped && con.take_waiting_key(platform::kEscapeKey, typed_before)) {
            stop.store(true, std::memory_order_relaxed);
            stopped = true;
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed < kQuietTime) return;
        const std::string text =
            lead + " " + seconds_text(std::chrono::duration<double>(elapsed).count()) + "  " + esc_hint;
        con.goto_xy(kLineX, kLineY);
        con.write(text);
        shown = std::max(shown, text.size());
        con.flush();
    };
    e.stop = &stop;
    search_watched(e, search, watch);
    e.stop = nullptr;
    if (shown > 0) {
        con.goto_xy(kLineX, kLineY);
        con.write(std::string(std::max(shown, kLineWidth), ' '));
    }
    return stopped;
}

}  // namespace coinboard
