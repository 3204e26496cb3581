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
#include <system_error>
#include <thread>
#endif

#include "coinboard/screen.h"
#include "platform/system/cp437.h"

namespace coinboard {

namespace {

// A quick search shows nothing; a long one is told a few times a second.
constexpr auto kQuietTime = std::chrono::milliseconds(500);
constexpr auto kPollTime = std::chrono::milliseconds(50);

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

// Runs search() here, with the page and `watch` taking their turns at its
// stop polls (so a time limit is kept to the poll time).
void search_watched(const std::function<void()>& search, const std::function<void()>& watch,
                    std::chrono::steady_clock::time_point) {
    page_turns.watch = &watch;
    page_turns.last_turn_ms = page_turns.last_watch_ms = emscripten_get_now();
    page_turn = take_page_turn;
    search();
    page_turn = nullptr;
    page_turns.watch = nullptr;
}
#else
// Runs search() on a worker thread, calling `watch` every poll time, and at
// wake_by, until it has ended.
void search_watched(const std::function<void()>& search, const std::function<void()>& watch,
                    std::chrono::steady_clock::time_point wake_by) {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::thread worker;
    try {
        worker = std::thread([&] {
            search();
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
            ended.notify_one();
        });
    } catch (const std::system_error&) {
        // No thread to be had (a process limit): the search runs here, the
        // game goes on, and only Esc and the clock wait until it has ended.
        search();
        return;
    }
    for (;;) {
        {
            // Woken in time for a deadline, so that a limit is kept to the
            // millisecond rather than to the poll.
            const auto now = std::chrono::steady_clock::now();
            auto wake = now + kPollTime;
            if (wake_by > now) wake = std::min(wake, wake_by);
            std::unique_lock<std::mutex> lock(mutex);
            if (ended.wait_until(lock, wake, [&] { return finished; })) break;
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

bool think(SearchControl& control, platform::Console& con, const std::string& lead, const std::string& esc_hint,
           const std::function<void()>& search, std::chrono::seconds limit) {
    static const std::string stopping = platform::utf8_to_cp437("Arrêt...");
    std::atomic<bool> stop{false};

    // Keys already typed belong to what comes after; only an Esc typed
    // from now on stops the search.
    const std::size_t typed_before = con.keys_waiting();
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + limit;
    bool stopped = false;
    bool shown = false;
    const std::function<void()> watch = [&] {
        if (limit.count() > 0 && std::chrono::steady_clock::now() >= deadline)
            stop.store(true, std::memory_order_relaxed);
        if (!stopped && con.take_waiting_key(platform::kEscapeKey, typed_before)) {
            stop.store(true, std::memory_order_relaxed);
            stopped = true;
            show_on_line22(con, stopping);
            shown = true;
            con.flush();
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (stopped || elapsed < kQuietTime) return;
        show_on_line22(con, lead + " " + seconds_text(std::chrono::duration<double>(elapsed).count()) + "  " + esc_hint);
        shown = true;
        con.flush();
    };
    control.stop = &stop;
    con.set_escape_stops(true);
    search_watched(search, watch, limit.count() > 0 ? deadline : std::chrono::steady_clock::time_point::max());
    con.set_escape_stops(false);
    control.stop = nullptr;
    if (shown) blank_line22(con);
    return stopped;
}

}  // namespace coinboard
