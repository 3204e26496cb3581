// Helpers of the vesko tests: a private working directory per test, files,
// and whole runs of the main sequence.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <unistd.h>

#include "vesko/line_pass.h"
#include "vesko/run.h"

namespace vesko::test {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The two credit lines as a file holds them, in code page 437.
inline const std::string kCredit1 = " //cr\x82" "dit:VESKO pour POV2.2, ORLAN.";
inline const std::string kCredit2 = " //cr\x82" "dit:(fonctions d'\x82valuation:BRUNAT)";

inline std::string lines(std::initializer_list<std::string> list, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : list) text += line + end;
    return text;
}

// Every test works in its own empty directory, since a run writes "t.bak"
// into the current one.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesko-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    struct Run {
        int status;
        std::string screen;  // UTF-8
        std::string file;    // the input file after the run
    };

    // Runs the main sequence on a file name holding content.
    Run run(const std::string& content, const std::string& name = "scene.inc", const RunOptions& options = {}) {
        write_file(name, content);
        std::ostringstream screen;
        const int status = MAIN_SEQUENCE(name, screen, options);
        return Run{status, screen.str(), read_file(name)};
    }

    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

// The screen lines after the two credit lines.
inline std::string after_credits(const std::string& screen) {
    size_t pos = 0;
    for (int i = 0; i < 2 && pos != std::string::npos; ++i) {
        pos = screen.find('\n', pos);
        if (pos != std::string::npos) ++pos;
    }
    return pos == std::string::npos ? "" : screen.substr(pos);
}

}  // namespace vesko::test
