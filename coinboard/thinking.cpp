#include "coinboard/thinking.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace coinboard {

namespace {

constexpr int kLineX = 10;
constexpr int kLineY = 22;
constexpr std::size_t kLineWidth = 56;
// A quick search shows nothing; a long one is told a few times a second.
constexpr auto kQuietTime = std::chrono::milliseconds(500);
constexpr auto kPollTime = std::chrono::milliseconds(100);

}  // namespace

std::string seconds_text(double seconds) {
    const long tenths = std::lround(seconds * 10);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " s";
}

bool think(Engine& e, platform::Console& con, const std::string& lead, const std::string& esc_hint,
           const std::function<void(Engine&)>& search) {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;

    // Keys already typed belong to what comes after; only an Esc typed
    // from now on stops the search.
    const std::size_t typed_before = con.keys_waiting();
    const auto start = std::chrono::steady_clock::now();
    e.stop = &stop;
    std::thread worker([&] {
        search(e);
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        ended.notify_one();
    });

    bool stopped = false;
    std::size_t shown = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (ended.wait_for(lock, kPollTime, [&] { return finished; })) break;
        }
        if (!stopped && con.take_waiting_key(platform::kEscapeKey, typed_before)) {
            stop.store(true, std::memory_order_relaxed);
            stopped = true;
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed < kQuietTime) continue;
        const std::string text =
            lead + " " + seconds_text(std::chrono::duration<double>(elapsed).count()) + "  " + esc_hint;
        con.goto_xy(kLineX, kLineY);
        con.write(text);
        shown = std::max(shown, text.size());
        con.flush();
    }
    worker.join();
    e.stop = nullptr;
    if (shown > 0) {
        con.goto_xy(kLineX, kLineY);
        con.write(std::string(std::max(shown, kLineWidth), ' '));
    }
    return stopped;
}

}  // namespace coinboard
