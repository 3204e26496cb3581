/*
 * Keeps finished games as lines of text in one record in the data directory. A game becomes a
 * GameResult, then a line of five fields: date, two settings and two totals, with scores held in
 * tenths of a franc until they are written. Reading goes the other way through strict checks, and
 * a line that fails them is counted as damaged. Adding a result reads the whole record under a
 * lock and replaces the file, while the summary works only on games already read.
 */
#include "coinboard/results.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/files/replacement.h"
#include "platform/files/user_data.h"

namespace coinboard {

namespace {

// The leading # makes read_results_text skip this line instead of counting it as damaged.
constexpr const char* kHeader =
    "# coinboard : date (UTC), joueur 1, joueur 2, score 1, score 2 ; "
    "H humain, sinon algorithme:profondeur:secondes\n";

// A game that ends just as another does waits for it this long at most.
constexpr std::chrono::seconds kLockPatience{5};

// Every coin dealt is worth 20F at most: no total, nor the two together,
// can pass 80 of them.
constexpr int kMaxTotal = kMaxGameMoves * COIN_VALUE[7];

// A range running past the end of the text gives false, so callers need not check the length
// first.
bool digits(std::string_view text, std::size_t at, std::size_t count) {
    for (std::size_t i = at; i < at + count; ++i)
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Checks nothing itself: digits must have accepted the same range before. Callers pass at most
// five digits, so the int cannot overflow.
int number_at(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = 10 * value + (text[i] - '0');
    return value;
}

// A whole decimal number of 1 to 5 digits, up to max.
bool read_number(std::string_view text, int max, int& value) {
    if (text.empty() || text.size() > 5 || !digits(text, 0, text.size())) return false;
    value = number_at(text, 0, text.size());
    return value <= max;
}

bool read_date(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || !digits(text, 0, 4) || text[4] != '-' || !digits(text, 5, 2) || text[7] != '-' ||
        !digits(text, 8, 2) || text[10] != 'T' || !digits(text, 11, 2) || text[13] != ':' || !digits(text, 14, 2) ||
        text[16] != ':' || !digits(text, 17, 2) || text[19] != 'Z')
        return false;
    const int month = number_at(text, 5, 2);
    const int day = number_at(text, 8, 2);
    // Second 60 is let through for a leap second.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && number_at(text, 11, 2) < 24 &&
           number_at(text, 14, 2) < 60 && number_at(text, 17, 2) < 61;
}

bool read_setting(std::string_view text, SideSetting& s) {
    s = {};
    if (text == "H") return true;
    // A letter the game may have beyond the ones known here is kept as it is.
    if (text.size() < 5 || text[0] < 'A' || text[0] > 'Z' || text[1] != ':') return false;
    // The search starts behind the first colon. In "A:6:30" it finds index 3, so the depth is "6"
    // and the seconds are "30"; an empty part or a third colon is refused by read_number.
    const std::size_t second = text.find(':', 2);
    if (second == std::string_view::npos) return false;
    s.computer = true;
    s.letter = text[0];
    return read_number(text.substr(2, second - 2), 255, s.depth) && read_number(text.substr(second + 1), 65535, s.seconds);
}

// "50.2": whole francs, a point and the tenths.
bool read_total(std::string_view text, int& tenths_value) {
    // The point must be the last character but one, which allows exactly one digit of tenths.
    // "50.2" has it at 2 and gives 10 * 50 + 2 = 502; text under three characters gives 0 and is
    // refused.
    const std::size_t point = text.size() >= 3 ? text.size() - 2 : 0;
    if (point == 0 || text[point] != '.' || !digits(text, point + 1, 1)) return false;
    int francs = 0;
    if (!read_number(text.substr(0, point), kMaxTotal / 10, francs)) return false;
    tenths_value = 10 * francs + (text[point + 1] - '0');
    return tenths_value <= kMaxTotal;
}

// The inverse of read_total: 502 gives "50.2" and 5 gives "0.5". The amount must not be negative,
// or the remainder would bring its own minus sign.
std::string total_text(int tenths_value) {
    return std::to_string(tenths_value / 10) + "." + std::to_string(tenths_value % 10);
}

// The fields are views into the line and must not outlive its text. A run of blanks separates like
// a single one.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of the line leave nothing behind them, which must not count as one
        // more field.
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

}  // namespace

GameResult finished_game(const Engine& e, std::chrono::system_clock::time_point when) {
    GameResult r;
    // Rounding down to the day splits the time in two: the day gives the calendar date, and what
    // remains gives the time of day, without its fraction of a second.
    const auto day = std::chrono::floor<std::chrono::days>(when);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(when - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    r.date = text;
    for (int b = 0; b < 2; ++b) {
        if (e.IS_COMPUTER[b]) r.sides[b] = {true, e.ALGORITHM[b], e.DEPTH[b], e.TIME_LIMIT[b]};
        r.score[b] = e.SCORE[b];
    }
    return r;
}

// Writes what read_setting reads, such as "A:6:30". A letter outside A to Z would make a line that
// the parser refuses.
std::string setting_text(const SideSetting& s) {
    if (!s.computer) return "H";
    return std::string(1, s.letter) + ":" + std::to_string(s.depth) + ":" + std::to_string(s.seconds);
}

std::string result_line(const GameResult& r) {
    return r.date + " " + setting_text(r.sides[0]) + " " + setting_text(r.sides[1]) + " " + total_text(r.score[0]) +
           " " + total_text(r.score[1]);
}

std::optional<GameResult> parse_result_line(std::string_view line) {
    // fields_of does not treat a carriage return as a blank, so it would stick to the last total
    // and make read_total refuse it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> fields = fields_of(line);
    GameResult r;
    // The count is tested first because the checks after it index the fields.
    if (fields.size() != 5 || !read_date(fields[0]) || !read_setting(fields[1], r.sides[0]) ||
        !read_setting(fields[2], r.sides[1]) || !read_total(fields[3], r.score[0]) ||
        !read_total(fields[4], r.score[1]) || r.score[0] + r.score[1] > kMaxTotal)
        return std::nullopt;
    r.date = fields[0];
    return r;
}

ResultsText read_results_text(std::string_view text) {
    ResultsText out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Without a last line end, end is npos, and end + 1 would wrap to 0 and remove nothing, so
        // the loop would never finish.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The blank test comes first, so line[0] exists when it is read. A # counts only in the
        // first column.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos || line[0] == '#') continue;
        if (std::optional<GameResult> r = parse_result_line(line))
            out.games.push_back(*r);
        else
            ++out.damaged;
    }
    return out;
}

namespace {

// The record's bytes; a file that is not there is empty, and new says so.
int read_record(const std::string& path, std::string& data, bool& is_new) {
    is_new = false;
    const int error = platform::read_whole_file(path, data, kMaxResultsBytes + 1);
    if (error == ENOENT) {
        data.clear();
        is_new = true;
        return 0;
    }
    if (error != 0) return error;
    // One byte more than the limit was asked for, so a file exactly at the limit passes and a
    // longer one is told apart.
    return data.size() > kMaxResultsBytes ? EFBIG : 0;
}

}  // namespace

int read_results(const std::string& path, ResultsText& out) {
    std::string data;
    bool is_new = false;
    out = {};
    if (const int error = read_record(path, data, is_new); error != 0) return error;
    out = read_results_text(data);
    return 0;
}

int add_result(const std::string& dir, const GameResult& r, int& damaged) {
    damaged = 0;
    // The directory comes before the lock, whose file lies in it.
    if (const int error = platform::make_data_dir(dir); error != 0) return error;
    platform::FileLock lock;
    if (const int error = lock.acquire(dir + "/" + kResultsLockName, kLockPatience); error != 0) return error;
    const std::string path = dir + "/" + kResultsFileName;
    std::string data;
    bool is_new = false;
    // The lock is already held here: otherwise two games ending together could read the same
    // record, and the later replacement would lose the other's line. An error must return before
    // the replacement, or the old results would be overwritten.
    if (const int error = read_record(path, data, is_new); error != 0) return error;
    // Only the count is used. Damaged lines stay in data and are written back as they were.
    damaged = read_results_text(data).damaged;
    // A last line without its line end (a file cut short) stays a line of
    // its own.
    if (is_new) data = kHeader;
    if (!data.empty() && data.back() != '\n') data += '\n';
    data += result_line(r) + "\n";
    return platform::replace_file(path, "coinboard", data);
}

// Pairs come out in the order of their first game. The sides are compared in order, so the same
// two settings swapped form another pair.
std::vector<PairSummary> summarise(const std::vector<GameResult>& games) {
    std::vector<PairSummary> pairs;
    for (const GameResult& g : games) {
        auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const PairSummary& p) { return p.sides == g.sides; });
        // The insertion may move the vector's storage, so the iterator it returns replaces the old
        // one.
        if (pair == pairs.end()) pair = pairs.insert(pairs.end(), PairSummary{g.sides});
        ++pair->games;
        // Seen from the first player, in tenths: 502 against 480 is a win with a margin of 22.
        const int margin = g.score[0] - g.score[1];
        if (margin > 0) ++pair->wins;
        if (margin == 0) ++pair->draws;
        if (margin < 0) ++pair->losses;
        pair->margin += margin;
    }
    return pairs;
}

}  // namespace coinboard
