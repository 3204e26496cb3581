// The options of ours that every graphics program takes before its own.
#include "platform/video/screen_options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/files/files.h"

namespace platform {
namespace {

// 64 bits wide on every machine: a long has 32 bits on some (wasm32), too few
// for the limit of --frames.
bool parse_whole(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    int64_t parsed = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (problem != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

bool takes_value(std::string_view name) {
    return name == "--frames" || name == "--capture" || name == "--record" || name == "--scale";
}

// Far beyond any run (four centuries at 70 frames a second), and within
// the 64 bits of the retrace count.
constexpr int64_t kMostFrames = 1'000'000'000'000;

}  // namespace

CommandLine take_screen_options(std::vector<std::string>& args, ScreenOptions& options,
                                const ProgramText& program, std::string& error) {
    std::vector<std::string> rest;
    std::vector<std::string_view> given;  // each option is taken once
    std::string first_error;
    std::string_view answer;  // "--help" or "--version", the first one given
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (arg == "--help" || arg == "--version") {
            if (answer.empty()) answer = arg;
            continue;
        }
        std::string_view name = arg;
        std::string_view value;
        bool inline_value = false;
        if (auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            inline_value = true;
        }
        if ((name == "--headless" && !inline_value) || takes_value(name)) {
            // The later of two would silently win (--frames 3 --frames 4294967297).
            if (std::find(given.begin(), given.end(), name) != given.end() && first_error.empty()) {
                first_error = "option " + std::string(name) + " given twice";
            }
            given.push_back(name);
        }
        if (name == "--headless" && !inline_value) {
            options.headless = true;
            continue;
        }
        if (!takes_value(name)) {
            // Before a lone "--" a mistyped option of ours must not pass as
            // one of the program's own arguments.
            if (name.starts_with("--")) {
                if (first_error.empty()) first_error = "unknown option " + shown_name(arg);
                continue;
            }
            rest.emplace_back(arg);
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= args.size()) {
                if (first_error.empty()) first_error = std::string(name) + " needs a value";
                break;
            }
            value = args[++i];
        }
        int64_t number = 0;
        std::string problem;
        if (name == "--frames") {
            if (parse_whole(value, 1, kMostFrames, number)) {
                options.frames = number;
            } else {
                problem = "--frames needs a whole number of frames from 1 to " + std::to_string(kMostFrames) +
                          ", not '" + shown_name(value) + "'";
            }
        } else if (name == "--scale") {
            if (parse_whole(value, 1, 16, number)) {
                options.scale = static_cast<int>(number);
            } else {
                problem = "--scale needs a whole number from 1 to 16, not '" + shown_name(value) + "'";
            }
        } else if (value.empty()) {
            problem = std::string(name) + " needs a file name";
        } else {
            (name == "--capture" ? options.capture : options.record) = value;
        }
        if (!problem.empty() && first_error.empty()) first_error = std::move(problem);
    }
    if (answer == "--help") {
        std::fputs(program.usage, stdout);
        return CommandLine::kAnswered;
    }
    if (answer == "--version") {
        std::printf("%s %s\n", program.name, PROGRAM_VERSION);
        return CommandLine::kAnswered;
    }
    // Two outputs of one run in one file: the later would destroy the
    // earlier. A device (/dev/null) may take both.
    if (first_error.empty() && !options.capture.empty() && !options.record.empty() &&
        same_file(options.capture, options.record)) {
        first_error = "--capture and --record name the same file " + shown_name(options.capture);
    }
    if (!first_error.empty()) {
        error = std::move(first_error);
        return CommandLine::kRefused;
    }
    args = std::move(rest);
    return CommandLine::kRun;
}

}  // namespace platform
