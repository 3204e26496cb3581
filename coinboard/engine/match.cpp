/*
 * Plays a match between two computer settings on repeated deals and turns the scores into wins,
 * points and Elo. parse_setting reads a setting such as "A:12:1s"; run_match hands game numbers to
 * its threads, and play_match_game plays one game on its own Engine, through clocked_move when the
 * side to move has a time limit. Finished games go into the shared result under a lock, each in
 * its own slot, so their order doesn't depend on which thread finished first. tally works out the
 * figures from the game records, and print_match and write_games print them.
 */
#include "coinboard/engine/match.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "coinboard/engine/computer.h"
#include "coinboard/engine/expert.h"
#include "coinboard/engine/transposition.h"

namespace coinboard {

namespace {

constexpr std::string_view kLetters = "MASPIX";

std::string square_text(int s) {
    // One digit holds the row, so it must lie in 0 to 9; column 4, row 5 gives "D5".
    return std::string(1, static_cast<char>('A' + square_col(s) - 1)) + static_cast<char>('0' + square_row(s));
}

// Sets stop once `seconds` have passed, unless it is dismissed first.
class Alarm {
  public:
    Alarm(std::atomic<bool>& stop, double seconds)
        : thread_([this, &stop, seconds] {
              std::unique_lock<std::mutex> l(lock_);
              const auto until = std::chrono::steady_clock::now() +
                                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(seconds));
              // wait_until returns the predicate's value, so false means the time ran out with no
              // dismissal, and only then is stop set.
              if (!woken_.wait_until(l, until, [this] { return dismissed_; })) stop.store(true);
          }) {}
    ~Alarm() {
        {
            // Setting the flag under the lock keeps it from falling between the thread's test of
            // dismissed_ and its wait, where the notification would be lost and the join would
            // last until the deadline.
            std::lock_guard<std::mutex> l(lock_);
            dismissed_ = true;
        }
        woken_.notify_one();
        thread_.join();
    }

  private:
    std::mutex lock_;
    std::condition_variable woken_;
    bool dismissed_ = false;
    // Declared last because members are initialised in order: the thread uses the mutex, the
    // condition and the flag as soon as it starts.
    std::thread thread_;
};

// Elo from a share of the points, kept off 0 and 1 where it is infinite.
double elo_of(double share, unsigned games) {
    // Half a point out of all the games is the nearest a share may come to 0 or 1. With 10 games
    // the edge is 0.05, so ten wins count as 0.95, about +512 Elo.
    const double edge = 0.5 / std::max(1u, games);
    share = std::clamp(share, edge, 1 - edge);
    return -400 * std::log10(1 / share - 1) + 0.0;  // never -0
}

void json_setting(std::FILE* out, const char* name, const MatchSetting& s, const SettingResult& r) {
    std::fprintf(out,
                 "\"%s\": {\"setting\": \"%s\", \"wins\": %u, \"draws\": %u, \"losses\": %u, \"points\": %.1f, "
                 "\"score\": %.1f, \"elo\": %.0f, \"elo_low\": %.0f, \"elo_high\": %.0f, \"margin\": %.2f}",
                 name, s.text.c_str(), r.wins, r.draws, r.losses, r.points, r.score, r.elo, r.elo_low, r.elo_high,
                 r.margin);
}

}  // namespace

// Takes a letter in either case, then a depth and a time in either order, each at most once.
// "a:12:1s" gives letter A, depth 12 and 1 second, while s.text keeps the spelling given.
std::optional<MatchSetting> parse_setting(std::string_view text) {
    MatchSetting s;
    s.text = std::string(text);
    if (text.size() < 3 || text[1] != ':') return std::nullopt;
    const char letter = static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 'a' + 'A' : text[0]);
    if (kLetters.find(letter) == std::string_view::npos) return std::nullopt;
    s.letter = letter;
    text.remove_prefix(2);
    bool depth_given = false;
    while (!text.empty()) {
        const std::size_t colon = text.find(':');
        const std::string_view part = text.substr(0, colon);
        text = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
        if (part.empty()) return std::nullopt;
        if (part.back() == 's') {
            // An accepted time is above 0, so 0 can stand for "not given yet".
            if (s.seconds > 0) return std::nullopt;
            // strtod needs a terminated string, which a string_view doesn't promise; the copy also
            // leaves out the final "s".
            const std::string number(part.substr(0, part.size() - 1));
            char* end = nullptr;
            const double seconds = std::strtod(number.c_str(), &end);
            // Written as !(seconds > 0) so that NaN is refused too.
            if (number.empty() || *end != '\0' || !(seconds > 0) || seconds > 3600 || number[0] == '-')
                return std::nullopt;
            s.seconds = seconds;
        } else {
            unsigned depth = 0;
            const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), depth);
            // The depth is read as unsigned and checked before it is narrowed: 300 is refused here
            // rather than becoming 44 in a uint8_t.
            if (depth_given || error != std::errc{} || end != part.data() + part.size() || depth < 1 || depth > 255)
                return std::nullopt;
            s.depth = static_cast<uint8_t>(depth);
            depth_given = true;
        }
    }
    if (!depth_given && s.seconds == 0) return std::nullopt;
    return s;
}

void clocked_move(Engine& e, uint8_t depth, double seconds, int& col, int& row) {
    // Deeper than the game can last is as deep as any.
    if (depth == 0 && e.ALGORITHM[e.SIDE] != kExpertLetter)
        depth = static_cast<uint8_t>(std::clamp(reachable_coins(e) + 1, 8, 255));
    // This flag lives only for the call. The inner block ends the Alarm, and so joins its thread,
    // before e.stop gets its former pointer back and the flag goes away.
    std::atomic<bool> stop{false};
    const std::atomic<bool>* before = e.stop;
    e.stop = &stop;
    {
        Alarm alarm(stop, seconds);
        move_within(e, depth, seconds, col, row);
    }
    e.stop = before;
}

GameRecord play_match_game(const MatchOptions& o, unsigned game) {
    GameRecord g;
    // Integer division pairs the games: 0 and 1 share the deal of o.seed, 2 and 3 that of o.seed +
    // 1, with the sides exchanged.
    g.deal_seed = o.seed + game / 2;
    g.first_moves_first = game % 2 == 0;
    Engine e;
    set_defaults(e);
    e.random.seed(g.deal_seed);
    NEW_GAME(e);
    e.IS_COMPUTER = {true, true};
    e.threads = o.threads;
    e.table_mib = o.table_mib;
    const std::array<const MatchSetting*, 2> side = g.first_moves_first
                                                        ? std::array<const MatchSetting*, 2>{&o.first, &o.second}
                                                        : std::array<const MatchSetting*, 2>{&o.second, &o.first};
    // Each side its own memory of positions.
    std::array<std::shared_ptr<TranspositionTable>, 2> tables;
    while (!GAME_OVER(e)) {
        const int b = e.SIDE;
        const MatchSetting& s = *side[b];
        e.ALGORITHM[b] = s.letter;
        e.expert_table = tables[b];
        int col = 0;
        int row = 0;
        if (s.seconds > 0) {
            clocked_move(e, s.depth, s.seconds, col, row);
        } else {
            COMPUTER_MOVE(e, s.depth, col, row);
        }
        // Read back after the move, so that a table put into e during it is there again on this
        // side's next turn.
        tables[b] = e.expert_table;
    }
    // The moves start at HISTORY[1]; after three moves, entries 1 to 3 are copied.
    g.moves.assign(e.HISTORY.begin() + 1, e.HISTORY.begin() + 1 + e.MOVE_COUNT);
    g.score = e.SCORE;
    return g;
}

// Starts both results afresh, so it can be called again on the same games. Only the first setting
// is counted; the second is its mirror image.
void tally(MatchResult& r) {
    r.first = {};
    r.second = {};
    const unsigned n = static_cast<unsigned>(r.games.size());
    double sum_squares = 0;
    for (const GameRecord& g : r.games) {
        const int first = g.first_moves_first ? 0 : 1;
        const int margin = g.score[first] - g.score[1 - first];
        const double points = margin > 0 ? 1 : margin == 0 ? 0.5 : 0;
        (margin > 0 ? r.first.wins : margin == 0 ? r.first.draws : r.first.losses) += 1;
        r.first.points += points;
        sum_squares += points * points;
        // Scores are in tenths of a franc: 120 against 95 adds 2.5.
        r.first.margin += margin / 10.0;
    }
    r.second.wins = r.first.losses;
    r.second.draws = r.first.draws;
    r.second.losses = r.first.wins;
    r.second.points = n - r.first.points;
    // Without games the averages would divide by zero, so the figures stay 0.
    if (n == 0) return;
    const double mean = r.first.points / n;
    // Rounding can bring the difference slightly below 0, and its square root would be NaN.
    const double variance = std::max(0.0, sum_squares / n - mean * mean);
    // Two wins, a draw and a loss give a mean of 0.625, a variance of about 0.172 and an error of
    // about 0.41. The upper share, 1.03, is then clamped to 0.875 by elo_of.
    const double error = 1.96 * std::sqrt(variance / n);
    r.first.score = 100 * mean;
    r.second.score = 100 - r.first.score;
    r.first.elo = elo_of(mean, n);
    r.first.elo_low = elo_of(mean - error, n);
    r.first.elo_high = elo_of(mean + error, n);
    r.second.elo = 0.0 - r.first.elo;
    // Changing the sign turns the interval round, so the first's upper bound becomes the second's
    // lower one.
    r.second.elo_low = 0.0 - r.first.elo_high;
    r.second.elo_high = 0.0 - r.first.elo_low;
    r.first.margin /= n;
    r.second.margin = 0.0 - r.first.margin;
}

MatchResult run_match(const MatchOptions& o, std::FILE* progress) {
    MatchResult r;
    r.games.resize(o.games);
    std::vector<bool> played(o.games, false);
    std::atomic<unsigned> next{0};
    std::mutex lock;
    unsigned done = 0;
    auto work = [&] {
        // fetch_add gives each number to one thread only; the game is played outside the lock, so
        // the threads wait for each other just to store and report.
        for (unsigned i; (i = next.fetch_add(1)) < o.games;) {
            GameRecord g = play_match_game(o, i);
            std::lock_guard<std::mutex> l(lock);
            r.games[i] = std::move(g);
            played[i] = true;
            ++done;
            // Games may finish out of order, so the finished ones are gathered by their marks and
            // not taken as the first `done` slots.
            MatchResult so_far;
            for (unsigned k = 0; k < o.games; ++k)
                if (played[k]) so_far.games.push_back(r.games[k]);
            tally(so_far);
            if (progress != nullptr) {
                std::fprintf(progress, "%u/%u games  %s %.1f - %.1f %s  (%.1f %%)\n", done, o.games, o.first.text.c_str(),
                             so_far.first.points, so_far.second.points, o.second.text.c_str(), so_far.first.score);
                std::fflush(progress);
            }
        }
    };
    std::vector<std::thread> jobs;
    // The jobs take the games in turn, so a thread the system refuses
    // leaves its games to the others.
    try {
        // Counts from 1 because the calling thread works too: 8 jobs for 2 games start one extra
        // thread.
        for (unsigned j = 1; j < std::min(o.jobs, o.games); ++j) jobs.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    // All threads must have ended before the final tally, which reads r.games without the lock.
    for (std::thread& t : jobs) t.join();
    tally(r);
    return r;
}

void print_match(const MatchOptions& o, const MatchResult& r, std::FILE* out) {
    for (int k = 0; k < 2; ++k) {
        const MatchSetting& s = k == 0 ? o.first : o.second;
        const SettingResult& f = k == 0 ? r.first : r.second;
        std::fprintf(out, "%-12s wins %4u  draws %3u  losses %4u  points %6.1f  score %5.1f %%  Elo %+5.0f (%+.0f to %+.0f)"
                     "  margin %+.2f F\n",
                     s.text.c_str(), f.wins, f.draws, f.losses, f.points, f.score, f.elo, f.elo_low, f.elo_high, f.margin);
    }
    std::fprintf(out, "{\"games\": %zu, ", r.games.size());
    json_setting(out, "first", o.first, r.first);
    std::fprintf(out, ", ");
    json_setting(out, "second", o.second, r.second);
    std::fprintf(out, "}\n");
}

void write_games(const MatchOptions& o, const MatchResult& r, std::FILE* out) {
    for (std::size_t i = 0; i < r.games.size(); ++i) {
        const GameRecord& g = r.games[i];
        const MatchSetting& side0 = g.first_moves_first ? o.first : o.second;
        const MatchSetting& side1 = g.first_moves_first ? o.second : o.first;
        std::fprintf(out, "game %zu  seed %llu  side0 %s  side1 %s  score %d %d  moves", i + 1,
                     static_cast<unsigned long long>(g.deal_seed), side0.text.c_str(), side1.text.c_str(), g.score[0],
                     g.score[1]);
        for (uint8_t m : g.moves) std::fprintf(out, " %s", square_text(m).c_str());
        std::fprintf(out, "\n");
    }
}

}  // namespace coinboard
