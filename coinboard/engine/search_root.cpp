// The searches as the engine starts them: a Position made from the game,
// the procedures this processor runs fastest, and the counts handed back.
#include "coinboard/engine/search.h"

namespace coinboard {

const SearchProcedures& fastest_search() {
#if defined(COINBOARD_SSE41)
    static const SearchProcedures& chosen = __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("popcnt") ? kSse41Search : kPlainSearch;
    return chosen;
#else
    return kPlainSearch;
#endif
}

int16_t MINIMAX(Engine& e, uint8_t depth, int square, int& best) {
    return search_from(e, depth, best, [&](Position& p) { return fastest_search().MINIMAX(p, depth, square, best); });
}

int16_t ALPHA_BETA(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    return search_from(e, depth, best, [&](Position& p) { return fastest_search().ALPHA_BETA(p, alpha, beta, depth, square, best); });
}

int16_t NULL_TEST(Engine& e, int16_t t, uint8_t depth, int square) {
    const int no_best = 0;
    return search_from(e, depth, no_best, [&](Position& p) { return fastest_search().NULL_TEST(p, t, depth, square); });
}

int16_t SCOUT(Engine& e, uint8_t depth, int square, int& best) {
    return search_from(e, depth, best, [&](Position& p) { return fastest_search().SCOUT(p, depth, square, best); });
}

int16_t PV_SEARCH(Engine& e, int16_t alpha, int16_t beta, uint8_t depth, int square, int& best) {
    return search_from(e, depth, best, [&](Position& p) { return fastest_search().PV_SEARCH(p, alpha, beta, depth, square, best); });
}

}  // namespace coinboard
