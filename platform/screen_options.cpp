// The options of ours that every graphics program takes before its own.
#include <charconv>
#include <string_view>

#include "platform/display.h"

namespace platform {
namespace {

// Reads a decimal number from low to high, both included, and leaves value untouched on failure.
// from_chars skips no blanks and takes no plus sign, and the end test refuses trailing text, so
// "", "+3" and "12x" all fail.
bool parse_whole(std::string_view text, long low, long high, long& value) {
    long parsed = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (problem != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

// Sorts args in one pass: the options known here fill options, the others stay in args in their
// order. On failure args is unchanged, but options may already hold values from earlier arguments.
// A repeated option keeps its last value.
bool take_screen_options(std::vector<std::string>& args, ScreenOptions& options, std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--") {
            // The "--" itself is dropped, and what follows reaches the program unread, even a
            // --frames.
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        std::string_view name = arg;
        std::string_view value;
        bool inline_value = false;
        // Only the first equals sign splits: --capture=a=b.png gives the value a=b.png.
        if (auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            inline_value = true;
        }
        // With a value attached, as in --headless=1, this does not match and the argument ends as
        // an unknown option.
        if (name == "--headless" && !inline_value) {
            options.headless = true;
            continue;
        }
        if (name != "--frames" && name != "--capture" && name != "--record" && name != "--scale") {
            // Before a lone "--" a mistyped option of ours must not pass as
            // one of the program's own arguments.
            if (name.starts_with("--") && name != "--help" && name != "--version") {
                error = "unknown option " + std::string(arg);
                return false;
            }
            rest.emplace_back(arg);
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return false;
            }
            // The next argument is the value whatever it looks like, and advancing i keeps the
            // loop from reading it again.
            value = args[++i];
        }
        long number = 0;
        if (name == "--frames") {
            if (!parse_whole(value, 0, 1'000'000'000'000L, number)) {
                error = "--frames needs a whole number of frames, 0 or more, not '" + std::string(value) + "'";
                return false;
            }
            options.frames = number;
        } else if (name == "--scale") {
            if (!parse_whole(value, 1, 16, number)) {
                error = "--scale needs a whole number from 1 to 16, not '" + std::string(value) + "'";
                return false;
            }
            options.scale = static_cast<int>(number);
        } else {
            if (value.empty()) {
                error = std::string(name) + " needs a file name";
                return false;
            }
            (name == "--capture" ? options.capture : options.record) = value;
        }
    }
    args = std::move(rest);
    return true;
}

}  // namespace platform
