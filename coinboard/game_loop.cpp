#include "coinboard/game_loop.h"

#include <cstdio>

namespace coinboard {

int run_console(uint32_t) {
    std::fprintf(stderr, "coinboard: the screen game is not built yet\n");
    return 1;
}

}  // namespace coinboard
