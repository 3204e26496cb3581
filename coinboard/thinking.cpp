#include "coinboard/thinking.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "coinboard/screen.h"
#include "platform/cp437.h"

namespace coinboard {

namespace {

// A quick search shows nothing; a long one is told a few times a second.
constexpr auto kQuietTime = std::chrono::milliseconds(500);
constexpr auto kPollTime = std::chrono::milliseconds(50);

}  // namespace

std::string seconds_text(double seconds) {
    const long tenths = std::lround(seconds * 10);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " s";
}

bool think(Engine& e, platform::Console& con, const std::string& lead, const std::string& esc_hint,
           const std::function<void(Engine&)>& search, std::chrono::seconds limit) {
    static const std::string stopping = platform::utf8_to_cp437("Arrêt...");
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;

    // Keys already typed belong to what comes after; only an Esc typed
    // from now on stops the search.
    const std::size_t typed_before = con.keys_waiting();
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + limit;
    e.stop = &stop;
    std::thread worker([&] {
        search(e);
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        ended.notify_one();
    });

    bool stopped = false;
    bool shown = false;
    for (;;) {
        {
            // Woken in time for the deadline, so that a limit is kept to
            // the millisecond rather than to the poll.
            auto wake = std::chrono::steady_clock::now() + kPollTime;
            if (limit.count() > 0 && !stop.load(std::memory_order_relaxed)) wake = std::min(wake, deadline);
            std::unique_lock<std::mutex> lock(mutex);
            if (ended.wait_until(lock, wake, [&] { return finished; })) break;
        }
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
        if (stopped || elapsed < kQuietTime) continue;
        show_on_line22(con, lead + " " + seconds_text(std::chrono::duration<double>(elapsed).count()) + "  " + esc_hint);
        shown = true;
        con.flush();
    }
    worker.join();
    e.stop = nullptr;
    if (shown) blank_line22(con);
    return stopped;
}

}  // namespace coinboard
