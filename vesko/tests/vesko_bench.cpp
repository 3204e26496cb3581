// A whole run on a 500-line scene file with 250 expression declarations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "vesko/line_pass.h"
#include "vesko/run.h"

namespace {

// 250 declarations, each computed from the two before it, between scene lines.
std::string scene_file() {
    std::string text = "#declare V1=1\r\n#declare V2=2\r\n";
    for (int i = 3; i <= 250; ++i) {
        text += "#declare V" + std::to_string(i) + "=0 //[(V" + std::to_string(i - 1) + " + V" +
                std::to_string(i - 2) + ") / 2 + SIN(PI/" + std::to_string(i) + ")*SQRT(" + std::to_string(i) + ")]\r\n";
    }
    for (int i = 1; i <= 250; ++i) {
        text += "sphere { <" + std::to_string(i) + ", 0, 0>, V" + std::to_string(i) + " pigment { color rgb <1,0,0> } }\r\n";
    }
    return text;
}

// state.range(0): 1 runs with --pov37, beside the plain mode on the same file.
void BM_WholeRun(benchmark::State& state) {
    char dir[] = "/tmp/vesko-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string input = scene_file();
    std::ostringstream screen;
    for (auto _ : state) {
        // The output has two credit lines more: each run starts from the input.
        state.PauseTiming();
        std::ofstream("scene.inc", std::ios::binary) << input;
        screen.str("");
        state.ResumeTiming();
        if (vesko::MAIN_SEQUENCE("scene.inc", screen, vesko::RunOptions{.pov37 = state.range(0) == 1}) != 0) {
            state.SkipWithError("run failed");
        }
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WholeRun)->ArgName("pov37")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // With --write FILE the benchmark's input is written out, for timing the
    // program itself beside cp.
    if (argc == 3 && std::string(argv[1]) == "--write") {
        std::ofstream(argv[2], std::ios::binary) << scene_file();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
