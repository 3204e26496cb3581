// A whole run on a 500-line scene file with 250 expression declarations, and
// a --pov37 run on a large mesh include beside a plain copy of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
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

// A mesh include of about size bytes with a few declarations, written in
// pieces, so that the benchmark itself holds none of it.
void write_mesh(const char* name, size_t size) {
    std::ofstream out(name, std::ios::binary);
    out << "#declare R=2\n#declare D=0 //[2*r + PI]\n#declare M = mesh {\n";
    std::string piece;
    for (int i = 0; i < 10000; ++i) {
        piece += "  triangle { <0." + std::to_string(i) + ", 1.5, 2>, <3, 4." + std::to_string(i) +
                 ", 5>, <6, 7, 8." + std::to_string(i) + "> }\n";
    }
    for (size_t written = 0; written < size; written += piece.size()) out << piece;
    out << "}\n#declare T = 0; //[D*3]\n";
}

// What a streamed copy with a sync costs: the floor under any rewrite.
bool copy_and_sync(const char* from, const char* to) {
    const int in = open(from, O_RDONLY);
    const int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = in >= 0 && out >= 0;
    static char buffer[1 << 16];
    ssize_t n = 0;
    while (ok && (n = read(in, buffer, sizeof buffer)) > 0) ok = write(out, buffer, static_cast<size_t>(n)) == n;
    ok = ok && n == 0 && fsync(out) == 0;
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    return ok;
}

// state.range(0): 1 runs vesko --pov37 on the mesh, 0 copies it.
void BM_LargeMesh(benchmark::State& state) {
    char dir[] = "/tmp/vesko-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
        state.SkipWithError("no temporary directory");
        return;
    }
    constexpr size_t kSize = size_t{64} << 20;
    write_mesh("mesh.inc", kSize);
    std::ostringstream screen;
    for (auto _ : state) {
        screen.str("");
        const bool ok = state.range(0) == 1
                            ? vesko::MAIN_SEQUENCE("mesh.inc", screen, vesko::RunOptions{.pov37 = true}) == 0
                            : copy_and_sync("mesh.inc", "copy.inc");
        if (!ok) state.SkipWithError("run failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LargeMesh)->ArgName("vesko")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
