// The searches as the engine starts them: a Position made from the game,
// the build of the procedures chosen for this processor, and the counts
// handed back.
#include "coinboard/engine/search.h"

#include <cstdlib>
#include <cstring>

namespace coinboard {

#if !defined(COINBOARD_X86_BUILDS)
// A web page's module may hold the SSE4.1 build, carried onto wasm SIMD
// (search.cpp compiled with -msimd128 -msse4.1), whose procedures then take
// the place of these empty ones; the page loads such a module only where the
// browser has wasm SIMD.
[[gnu::weak]] extern const SearchProcedures kSse41Search = {};
const SearchProcedures kAvx2Search = {};
#endif

const std::array<SearchBuild, 3>& search_builds() {
    static const std::array<SearchBuild, 3> builds = [] {
        bool sse41 = false;
        bool avx2 = false;
#if defined(COINBOARD_X86_BUILDS)
        __builtin_cpu_init();
        sse41 = __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("popcnt");
        avx2 = sse41 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("bmi2");
#elif defined(__EMSCRIPTEN__)
        sse41 = kSse41Search.ALPHA_BETA != nullptr;
#endif
        return std::array<SearchBuild, 3>{SearchBuild{"plain", &kPlainSearch, true},
                                          SearchBuild{"sse4.1", &kSse41Search, sse41},
                                          SearchBuild{"avx2", &kAvx2Search, avx2}};
    }();
    return builds;
}

const SearchProcedures& fastest_search() {
    static const SearchProcedures& chosen = []() -> const SearchProcedures& {
        const std::array<SearchBuild, 3>& builds = search_builds();
        const char* forced = std::getenv("COINBOARD_SEARCH_BUILD");
        if (forced != nullptr) {
            for (const SearchBuild& b : builds)
                if (b.runs && std::strcmp(b.name, forced) == 0) return *b.procedures;
        }
        for (auto b = builds.rbegin(); b != builds.rend(); ++b)
            if (b->runs) return *b->procedures;
        return kPlainSearch;
    }();
    return chosen;
}
int16_t MINIMAX(SearchState& state, uint8_t depth, int square, int& best) {
    return search_from(state, depth, best, [&](Position& p) { return fastest_search().MINIMAX(p, depth, square, best); });
}

int16_t ALPHA_BETA(SearchState& state, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    return search_from(state, depth, best, [&](Position& p) { return fastest_search().ALPHA_BETA(p, alpha, beta, depth, square, best); });
}

int16_t NULL_TEST(SearchState& state, int16_t t, uint8_t depth, int square) {
    const int no_best = 0;
    return search_from(state, depth, no_best, [&](Position& p) { return fastest_search().NULL_TEST(p, t, depth, square); });
}

int16_t SCOUT(SearchState& state, uint8_t depth, int square, int& best) {
    return search_from(state, depth, best, [&](Position& p) { return fastest_search().SCOUT(p, depth, square, best); });
}

int16_t PV_SEARCH(SearchState& state, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    return search_from(state, depth, best, [&](Position& p) { return fastest_search().PV_SEARCH(p, alpha, beta, depth, square, best); });
}

}  // namespace coinboard
