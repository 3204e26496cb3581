// coinboard: the coin game on the text console, plus two entries of ours
// that use the engine without the screen: the analysis of a saved game and
// the engine's benchmark.
#include <sched.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coinboard/engine/bench.h"
#include "coinboard/engine/board.h"
#include "coinboard/engine/computer.h"
#ifndef __EMSCRIPTEN__
#include "coinboard/engine/match.h"
#endif
#include "coinboard/game_file.h"
#include "coinboard/game_loop.h"
#include "platform/files/files.h"
#include "platform/files/replacement.h"
#include "platform/system/runtime.h"
#include "platform/files/standard_streams.h"

namespace {

// Reads the command line and starts one of four runs: the console game, the analysis of a saved
// game, the benchmark, or a match between two settings. main fills one Options with read_options,
// lets refuse_mixed_commands turn away options that belong to another command, settles the thread
// count and then hands the same Options to the chosen run. The number each step returns becomes
// the exit status, 2 for a command line or file that is refused. The numeric limits are checked
// while reading, so the runs can narrow the values with plain casts.
constexpr const char* kUsage =
    "Usage: coinboard [--seed N] [--no-mouse] [--threads N]\n"
    "  or:  coinboard --analyse FILE.PRT [--algorithm L] [--depth D] [--time SECONDS]\n"
    "                 [--threads N] [--table MIB]\n"
    "  or:  coinboard bench [DEPTH] [--reference] [--threads N]\n"
    "  or:  coinboard match --first SETTING --second SETTING [--games N] [--seed S]\n"
    "                 [--threads N] [--jobs J] [--table MIB] [--games-file FILE]\n"
    "\n"
    "Without options, plays the coin game on the text console.\n"
    "\n"
    "  --seed N         deal from the seeded random source N (0 to 4294967295)\n"
    "                   instead of the time of day, so that a game can be replayed\n"
    "  --no-mouse       leave the mouse to the terminal (to select text) instead of\n"
    "                   playing with it\n"
    "  --analyse FILE   load the saved game FILE and search for the side to move\n"
    "                   as the computer would; prints one JSON line\n"
    "  --algorithm L    M (Minimax), A (AlphaBeta), S (Scout), P (PVSearch),\n"
    "                   I (IterPVS, AlphaBeta below depth 8) or X (Expert);\n"
    "                   default: the side's default, A for side 0 and I for side 1\n"
    "  --depth D        search depth 0 to 255 (0 searches to the end); default 10,\n"
    "                   and with --time none (as deep as the time allows)\n"
    "  --time SECONDS   with --analyse: the time the move may take, as the game's\n"
    "                   time limit (fractions too: 0.5)\n"
    "  --table MIB      the memory of positions of Expert, in MiB (1 to 65536);\n"
    "                   default 64\n"
    "  bench [DEPTH]    search a fixed set of positions with every algorithm and\n"
    "                   print the node counts and speeds; without DEPTH, Minimax\n"
    "                   searches to depth 11 and the others to depth 19 (a DEPTH\n"
    "                   applies to all five; Minimax takes some five times longer\n"
    "                   for each level)\n"
    "  --reference      with bench: also run the plain searches on the same\n"
    "                   positions and print each algorithm's speed ratio to them\n"
    "  match            play games between two settings and print the result, one\n"
    "                   line per setting, then one JSON line; a SETTING is a\n"
    "                   letter with a depth, a time per move or both (I:20, X:1s,\n"
    "                   A:12:0.5s); every deal is played twice, sides swapped\n"
    "  --games N        with match: how many games (1 to 100000); default 2\n"
    "  --jobs J         with match: games played at once (1 to 256); default 1\n"
    "  --games-file F   with match: write each game (its deal's seed and moves) to F\n"
    "  --seed S         with match: deal k is dealt from seed S + k; default 1\n"
    "  --threads N      search with N threads (1 to 256); default: as many as the\n"
    "                   processors this process may run on. Values, best moves\n"
    "                   and counts do not depend on it\n"
    "  --help           show this help\n"
    "  --version        show the version\n";

// Returns the status as well as printing, so a caller can refuse in one statement with "return
// usage_error(...)". In read_options the 2 becomes a filled optional, which ends the run.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "coinboard: %s\n", message.c_str());
    std::fprintf(stderr, "Try 'coinboard --help'.\n");
    return 2;
}

// A whole decimal number from 0 to max.
bool parse_number(const char* text, unsigned long long max, unsigned long long& out) {
    // strtoull would skip leading blanks and take a sign, turning "-1" into a huge number. Asking
    // for a digit first refuses these, and the empty string too.
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    // strtoull reports overflow only by setting errno and does not clear it on success, so a value
    // left by an earlier call would look like an error here.
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    // *end refuses trailing characters, as in "12x". On any refusal out keeps its old value, since
    // it is written only after this test.
    if (errno != 0 || *end != '\0' || value > max) return false;
    out = value;
    return true;
}

// The processors this process may run on, from its affinity mask.
unsigned available_threads() {
#ifdef __EMSCRIPTEN__
    // A web page runs one thread.
    return 1;
#else
    cpu_set_t set;
    // The call can fail, for instance when the system's processor mask is larger than cpu_set_t.
    // One thread is then the answer, so the result is at least 1 on every path.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1;
#endif
}

// The command line as read: the options of every command, and the words
// that are not options (the bench command and its depth).
struct Options {
    bool seed_given = false;
    bool mouse = true;
    unsigned long long seed = 0;
    // This and the other char pointers point into argv, which lasts as long as the process, so
    // nothing is copied or freed.
    const char* analyse_path = nullptr;
    // Reaches the engine only when letter_given is set; otherwise analyse leaves the side's own
    // letter alone.
    char letter = coinboard::kAlphaBetaLetter;
    bool letter_given = false;
    unsigned long long depth = 10;
    bool depth_given = false;
    bool reference = false;
    // 0 means not given. read_options refuses a typed 0, and main replaces the 0 by the processor
    // count before a command runs.
    unsigned long long threads = 0;
    unsigned long long table_mib = 64;
    bool table_given = false;
    // 0 means no time limit. read_options takes only values above 0, so "seconds > 0" also tells
    // whether --time was given.
    double seconds = 0;
    const char* first = nullptr;
    const char* second = nullptr;
    unsigned long long games = 2;
    unsigned long long jobs = 1;
    const char* games_file = nullptr;
    // Set by each option that belongs to match alone, so that one test refuses them all with any
    // other command.
    bool match_options = false;
    // Set by main, not by read_options: it keeps the difference between a typed count and the
    // processor count once threads has been filled in.
    bool threads_given = false;
    std::vector<std::string_view> rest;

    // Only the first word that is not an option names the command, so options may stand before it:
    // "--threads 4 bench 9" gives rest = {"bench", "9"}.
    bool bench() const { return !rest.empty() && rest[0] == "bench"; }
    bool match() const { return !rest.empty() && rest[0] == "match"; }
};

// Reads the command line into o. Returns the exit status when the run ends
// here: after --help or --version, or with a usage error.
std::optional<int> read_options(int argc, char** argv, Options& o) {
    std::vector<std::string_view> given;  // each option is taken once
    bool options_ended = false;           // after a lone "--", every word is a word
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (options_ended) {
            o.rest.push_back(arg);
            continue;
        }
        // Tested before the "--" prefix below, so the lone "--" is not recorded as an option. A
        // second one is an ordinary word, because options_ended is already set.
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg.starts_with("--")) {
            // Compares option names only. Values never come through here, because value() has
            // already stepped over them.
            if (std::find(given.begin(), given.end(), arg) != given.end())
                return usage_error("option " + platform::shown_name(arg) + " given twice");
            given.push_back(arg);
        }
        // Takes the next word and moves i past it, so the loop does not read it again as an
        // option. At the end of the line it returns null and leaves i alone. The word is taken
        // even when it starts with "--": "--seed --no-mouse" fails as a bad number.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // Acts at once: an error in an earlier word has already ended the run, and later words are
        // not looked at. The 0 returned is a filled optional, unlike the nullopt that lets the run
        // go on.
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("coinboard %s\n", PROGRAM_VERSION);
            return 0;
        } else if (arg == "--seed") {
            const char* v = value();
            if (v == nullptr || !parse_number(v, 0xFFFFFFFFull, o.seed))
                return usage_error("--seed needs a number from 0 to 4294967295");
            o.seed_given = true;
        } else if (arg == "--no-mouse") {
            o.mouse = false;
        } else if (arg == "--analyse") {
            o.analyse_path = value();
            if (o.analyse_path == nullptr) return usage_error("--analyse needs a game file");
        } else if (arg == "--algorithm") {
            const char* v = value();
            // The length test must come before strchr, which also finds the terminating zero and
            // would accept an empty argument.
            if (v == nullptr || std::strlen(v) != 1 || std::strchr("MASPIXmaspix", v[0]) == nullptr)
                return usage_error("--algorithm needs one of the letters M, A, S, P, I, X");
            o.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
            o.letter_given = true;
        } else if (arg == "--depth") {
            const char* v = value();
            // 255 is the most that fits the uint8_t that analyse casts the depth to.
            if (v == nullptr || !parse_number(v, 255, o.depth)) return usage_error("--depth needs a number from 0 to 255");
            o.depth_given = true;
        } else if (arg == "--reference") {
            o.reference = true;
        } else if (arg == "--threads") {
            const char* v = value();
            // 0 is refused because it stands for "not given" in Options.
            if (v == nullptr || !parse_number(v, 256, o.threads) || o.threads == 0)
                return usage_error("--threads needs a number from 1 to 256");
        } else if (arg == "--table") {
            const char* v = value();
            if (v == nullptr || !parse_number(v, 65536, o.table_mib) || o.table_mib == 0)
                return usage_error("--table needs a number of MiB from 1 to 65536");
            o.table_given = true;
        } else if (arg == "--time") {
            const char* v = value();
            char* end = nullptr;
            if (v != nullptr) o.seconds = std::strtod(v, &end);
            // The null test comes first, since end is set only when strtod ran. The digit test
            // refuses signs, blanks, "inf", "nan" and ".5", all of which strtod may take or skip;
            // *end refuses a unit, as in "1s". So "0.5" passes and "0" fails at the test for more
            // than 0.
            if (v == nullptr || *v < '0' || *v > '9' || *end != '\0' || !(o.seconds > 0) || o.seconds > 3600)
                return usage_error("--time needs a number of seconds above 0, at most 3600");
        } else if (arg == "--first" || arg == "--second") {
            const char* v = value();
            // Only the presence of a setting is checked here; match parses its text later.
            if (v == nullptr) return usage_error(std::string(arg) + " needs a setting such as X:1s or I:20");
            (arg == "--first" ? o.first : o.second) = v;
            o.match_options = true;
        } else if (arg == "--games") {
            const char* v = value();
            if (v == nullptr || !parse_number(v, 100000, o.games) || o.games == 0)
                return usage_error("--games needs a number from 1 to 100000");
            o.match_options = true;
        } else if (arg == "--jobs") {
            const char* v = value();
            if (v == nullptr || !parse_number(v, 256, o.jobs) || o.jobs == 0)
                return usage_error("--jobs needs a number from 1 to 256");
            o.match_options = true;
        } else if (arg == "--games-file") {
            o.games_file = value();
            if (o.games_file == nullptr) return usage_error("--games-file needs a file name");
            o.match_options = true;
        } else if (arg.size() > 2 && arg.substr(0, 2) == "--") {
            return usage_error("unknown option " + platform::shown_name(arg));
        } else {
            // Words with a single dash land here too: "-x" alone is kept as a word and then
            // refused by refuse_mixed_commands as an unexpected argument.
            o.rest.push_back(arg);
        }
    }
    return std::nullopt;
}

// The options that go with another command only; 0 when they all fit.
int refuse_mixed_commands(const Options& o) {
    // Our own command line takes nothing it does not know; the message
    // names what does not fit the command (bench's words are bench's).
    if (o.match()) {
        // rest[0] is the word "match" itself, so a second entry is one too many.
        if (o.rest.size() > 1) return usage_error("unexpected argument " + platform::shown_name(o.rest[1]));
        if (o.analyse_path != nullptr || o.letter_given || o.depth_given || o.reference || o.seconds > 0)
            return usage_error("match takes --first, --second, --games, --seed, --threads, --jobs, --table and --games-file");
        // match relies on this test: it passes both pointers to parse_setting without checking
        // them for null.
        if (o.first == nullptr || o.second == nullptr) return usage_error("match needs --first and --second");
        return 0;
    }
    // match has returned above, so from here on the command is bench, an analysis or the game.
    if (o.match_options) return usage_error("--first, --second, --games, --jobs and --games-file go with match only");
    // Only the first word is judged here. How many words follow "bench", and whether the depth is
    // valid, is left to bench().
    if (!o.rest.empty() && !o.bench()) return usage_error("unexpected argument " + platform::shown_name(o.rest[0]));
    if (o.bench() && o.analyse_path != nullptr) return usage_error("--analyse does not go with bench");
    if (o.bench() && o.seed_given) return usage_error("--seed does not go with bench");
    if (o.analyse_path != nullptr && o.seed_given) return usage_error("--seed does not go with --analyse");
    // Catches bench as well as the game: "bench --depth 9" is refused here, since the benchmark's
    // depth is a word and not an option.
    if (o.analyse_path == nullptr && (o.letter_given || o.depth_given || o.seconds > 0))
        return usage_error("--algorithm, --depth and --time go with --analyse only");
    if (o.table_given && o.analyse_path == nullptr) return usage_error("--table goes with --analyse and match");
    if (o.reference && !o.bench()) return usage_error("--reference goes with bench");
    return 0;
}

// coinboard bench [DEPTH] [--reference]: the engine's benchmark.
int bench(const Options& o) {
    // 0 stands for no DEPTH, which is why a typed 0 is refused below.
    unsigned long long bench_depth = 0;
    if (o.rest.size() > 2) return usage_error("bench takes at most one depth");
    if (o.rest.size() == 2) {
        // A string_view promises no terminating zero, and parse_number reads up to one, hence the
        // copy.
        std::string d(o.rest[1]);
        if (!parse_number(d.c_str(), 255, bench_depth) || bench_depth == 0)
            return usage_error("bench depth must be a number from 1 to 255");
    }
    return coinboard::run_bench(static_cast<uint8_t>(bench_depth), o.reference, static_cast<unsigned>(o.threads));
}

// coinboard --analyse FILE: the computer's move in a saved game, as one
// JSON line.
int analyse(const Options& o) {
    using namespace coinboard;
    const std::string path = o.analyse_path;
    const auto depth = static_cast<uint8_t>(o.depth);
    Engine e;
    set_defaults(e);
    // Read here, so that a file that cannot be read is refused with the
    // system's reason; a kilobyte is more than the longest game file.
    std::string data;
    const int file_error = platform::read_whole_file(path, data, 1024);
    // One error number from two sources: a failed read is converted to its run-time error number
    // and the loader is not called; otherwise the loader's own result is used. file_error is kept
    // because the message below chooses its wording by it.
    const int error = file_error != 0 ? platform::file_error_number(file_error)
                                      : load_game_bytes(e, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    if (error != 0) {
        const std::string why = file_error != 0                          ? platform::file_reason(file_error)
                                : error == platform::error::kReadPastEnd ? "the file ends before its layout does"
                                                                         : "not a valid game file";
        std::fprintf(stderr, "coinboard: %s: %s (run-time error %d)\n", platform::shown_name(path).c_str(), why.c_str(),
                     error);
        return 2;
    }
    // Checked before the search, because the output below needs a move that was played.
    if (GAME_OVER(e)) {
        std::fprintf(stderr, "coinboard: %s: the game is over, the side to move has no move\n",
                     platform::shown_name(path).c_str());
        return 2;
    }
    e.IS_COMPUTER[e.SIDE] = true;
    e.threads = static_cast<unsigned>(o.threads);
    e.table_mib = static_cast<unsigned>(o.table_mib);
    if (o.letter_given) e.ALGORITHM[e.SIDE] = o.letter;
    // Set even without --depth, so the side then gets the default of 10.
    e.DEPTH[e.SIDE] = depth;
    int col = 0;
    int row = 0;
    auto start = std::chrono::steady_clock::now();
#ifndef __EMSCRIPTEN__
    // With a time but no --depth the depth passed is 0, so that the time alone sets the limit:
    // "--time 2" passes 0, "--time 2 --depth 12" passes 12. The default of 10 counts only when no
    // time is given.
    if (o.seconds > 0)
        clocked_move(e, o.depth_given ? depth : 0, o.seconds, col, row);
    else
#endif
        COMPUTER_MOVE(e, depth, col, row);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The search has played its move on e, so the last entry of the history is the move found. The
    // square's name is worked out from it too, not from col and row.
    int best = e.HISTORY[e.MOVE_COUNT];
    // The turn has passed to the opponent by now, so the letter that searched belongs to the other
    // side than e.SIDE.
    std::printf(
        "{\"algorithm\":\"%c\",\"depth\":%u,\"value\":%d,\"best\":%d,\"square\":\"%s\",\"nodes\":%llu,"
        "\"branches\":%llu,\"leaves\":%llu,\"seconds\":%.6f}\n",
        e.ALGORITHM[kOtherSide[e.SIDE]], e.LAST_DEPTH, e.LAST_EVAL, best, square_name(square_col(best), square_row(best)).c_str(),
        static_cast<unsigned long long>(e.NODES), static_cast<unsigned long long>(e.BRANCHES),
        static_cast<unsigned long long>(e.LEAVES), seconds);
    return 0;
}

#ifndef __EMSCRIPTEN__
// coinboard match: games between two settings, the result on standard
// output, the progress on standard error.
int match(const Options& o) {
    using namespace coinboard;
    MatchOptions m;
    // Both settings are parsed before either is judged. The message names the first one when it is
    // bad, otherwise the second, so two bad settings are reported one at a time.
    const std::optional<MatchSetting> first = parse_setting(o.first);
    const std::optional<MatchSetting> second = parse_setting(o.second);
    if (!first || !second)
        return usage_error("a setting is a letter (M, A, S, P, I, X), ':', and a depth (1 to 255), a time per "
                           "move (0.2s, 1s) or both: " + platform::shown_name(first ? o.second : o.first));
    m.first = *first;
    m.second = *second;
    m.games = static_cast<unsigned>(o.games);
    // Without --seed the deals start from 1 and not from the time of day, so that repeating the
    // command gives the same deals.
    m.seed = o.seed_given ? o.seed : 1;
    // main has already put the processor count into o.threads, so threads_given decides here.
    // Without --threads a match searches with one thread, as several games may run at once through
    // --jobs.
    m.threads = o.threads_given ? static_cast<unsigned>(o.threads) : 1;
    m.jobs = static_cast<unsigned>(o.jobs);
    m.table_mib = static_cast<unsigned>(o.table_mib);
    // The games file is opened before the first game, so that a name that
    // cannot take it (a directory, a FIFO, a missing folder) is refused at
    // once rather than after the whole match; the result is printed before
    // the file is put in place, so that a late failure never loses it.
    platform::Replacement games_file;
    if (o.games_file != nullptr) {
        if (const int error = games_file.begin(o.games_file, "coinboard"); error != 0) {
            std::fprintf(stderr, "coinboard: %s: %s\n", platform::shown_name(o.games_file).c_str(),
                         platform::file_reason(error).c_str());
            return 2;
        }
    }
    const MatchResult r = run_match(m, stderr);
    print_match(m, r, stdout);
    if (o.games_file != nullptr) {
        char* text = nullptr;
        std::size_t size = 0;
        // Collects the games in memory, since write_games wants a FILE and the replacement file
        // takes a block of bytes.
        std::FILE* f = open_memstream(&text, &size);
        if (f == nullptr) platform::runtime_error(platform::error::kOutOfMemory, "coinboard games file");
        write_games(m, r, f);
        // Must come before the write: text and size are certain to be up to date only after a
        // flush or a close. The buffer outlives the stream and is ours to free.
        std::fclose(f);
        games_file.write(text, size);
        std::free(text);
        // A failure here still gives status 2, although the result has been printed by then.
        if (const int error = games_file.finish(); error != 0) {
            std::fprintf(stderr, "coinboard: %s: %s\n", platform::shown_name(o.games_file).c_str(),
                         platform::file_reason(error).c_str());
            return 2;
        }
    }
    return 0;
}
#endif

// coinboard [--seed N] [--no-mouse]: the game on the text console.
int play(const Options& o) {
    unsigned long long seed = o.seed;
    if (!o.seed_given) {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        // Keeps the low 32 bits of the microseconds, the same range --seed accepts. The value
        // wraps round about every 71.6 minutes (4294967296 microseconds).
        seed = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    }
    return coinboard::run_console(static_cast<uint32_t>(seed), static_cast<unsigned>(o.threads), o.mouse);
}

}  // namespace

int main(int argc, char** argv) {
    platform::open_standard_streams("coinboard");
    Options o;
    // Tests whether a status is present, not its value: the 0 from --help ends the run just as the
    // 2 of a usage error does.
    if (const std::optional<int> status = read_options(argc, argv, o)) return *status;
    if (const int status = refuse_mixed_commands(o); status != 0) return status;
    // Must come before the next line, after which threads is no longer 0 and a typed count looks
    // like a default one.
    o.threads_given = o.threads != 0;
    if (o.threads == 0) o.threads = available_threads();
    // The order of these tests does not matter for bench and --analyse, as refuse_mixed_commands
    // has refused the two together.
    if (o.bench()) return bench(o);
#ifndef __EMSCRIPTEN__
    if (o.match()) return match(o);
#endif
    if (o.analyse_path != nullptr) return analyse(o);
    // Reached when no command word and no --analyse was given, which leaves the game itself.
    return play(o);
}
