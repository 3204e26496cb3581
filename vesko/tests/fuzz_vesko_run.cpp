// Whole runs on generated scene files, in a private working directory.
// Even first byte: a file of declarations built from the input, whose second
// run must give back the first run's output. Odd first byte: the bytes are
// the file; the run must only end cleanly. Bit 1 of the first byte runs with
// --pov37.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "vesko/line_pass.h"
#include "vesko/run.h"

namespace {

std::string read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int run_on(const std::string& content, bool pov37) {
    std::ofstream("f.inc", std::ios::binary) << content;
    std::ostringstream screen;
    const int status = vesko::MAIN_SEQUENCE("f.inc", screen, vesko::RunOptions{.pov37 = pov37});
    // A stop at line 501 keeps its lines in t.bak, which must not pile up.
    unlink("t.bak");
    return status;
}

// A word of an expression that names the declaration itself would count up at
// every run; it is replaced by a number. Words hold points in the plain mode
// only.
std::string without_own_name(const std::string& expression, const std::string& name, bool pov37) {
    std::string out;
    size_t i = 0;
    while (i < expression.size()) {
        const char c = expression[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            size_t j = i;
            while (j < expression.size() &&
                   ((expression[j] >= 'A' && expression[j] <= 'Z') || (expression[j] >= 'a' && expression[j] <= 'z') ||
                    (expression[j] >= '0' && expression[j] <= '9') || expression[j] == '_' ||
                    (expression[j] == '.' && !pov37)))
                ++j;
            std::string word = expression.substr(i, j - i);
            for (char& w : word) w = static_cast<char>(w >= 'a' && w <= 'z' ? w - 32 : w);
            out += word == name ? "1" : expression.substr(i, j - i);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string generated_file(const std::string& data, bool pov37) {
    std::string file;
    std::istringstream in(data);
    std::string line;
    for (int k = 1; k <= 60 && std::getline(in, line); ++k) {
        const std::string name = "V" + std::to_string(k);
        const int kind = line.empty() ? 0 : static_cast<uint8_t>(line[0]) % 3;
        std::string rest = line.empty() ? "" : line.substr(1);
        if (kind == 0) {
            std::string digits;
            for (char c : rest) {
                if ((c >= '0' && c <= '9') || c == '.') digits += c;
            }
            file += "declare " + name + "=" + digits + "1\r\n";
        } else if (kind == 1) {
            std::erase(rest, '[');
            std::erase(rest, ']');
            // The expression is read with its spaces removed, so "V 2" would
            // name V2 itself: the words are found in what vesko reads.
            std::erase(rest, ' ');
            file += "#declare " + name + "=0 //[" + without_own_name(rest, name, pov37) + "]\r\n";
        } else {
            for (char& c : rest) {
                if (c == 'd' || c == 'D' || c == '\r') c = 'x';
            }
            file += rest + "\r\n";
        }
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool in_private_dir = [] {
        static char dir[] = "/tmp/fuzz-vesko-XXXXXX";
        if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return false;
        std::atexit([] {
            unlink("f.inc");
            unlink("t.bak");
            rmdir(dir);
        });
        return true;
    }();
    if (!in_private_dir || size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool pov37 = (data[0] & 2) != 0;
    if (data[0] % 2 == 1) {
        if (run_on(bytes, pov37) == 0) run_on(read_file("f.inc"), pov37);
        return 0;
    }
    if (run_on(generated_file(bytes, pov37), pov37) != 0) return 0;
    const std::string first = read_file("f.inc");
    if (run_on(first, pov37) != 0) std::abort();
    if (read_file("f.inc") != first) std::abort();
    return 0;
}
