// LOAD_GAME on arbitrary bytes: no crash, no undefined behaviour, and a file
// that is refused leaves the game exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "coinboard/engine/board.h"
#include "coinboard/game_file.h"

namespace {

bool same_game(const coinboard::Engine& a, const coinboard::Engine& b) {
    return a.BOARD == b.BOARD && a.START_BOARD == b.START_BOARD && a.HISTORY == b.HISTORY &&
           a.MOVE_COUNT == b.MOVE_COUNT && a.SCORE == b.SCORE && a.SIDE == b.SIDE && a.MARKER == b.MARKER &&
           a.MARKER_COL == b.MARKER_COL && a.MARKER_ROW == b.MARKER_ROW;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    coinboard::Engine e;
    e.random.seed(size);
    coinboard::NEW_GAME(e);
    coinboard::PLAY_HUMAN(e, 4, 4);
    const coinboard::Engine before = e;
    int error = coinboard::load_game_bytes(e, data, size);
    if (error != 0 && !same_game(e, before)) std::abort();
    if (error == 0) {
        // A loaded game is a real position: replaying it gives the same.
        coinboard::Engine replayed = e;
        coinboard::REPLAY(replayed, replayed.MOVE_COUNT);
        if (!same_game(e, replayed)) std::abort();
        if (e.BOARD[e.MARKER] != coinboard::kEmpty) std::abort();
    }
    return 0;
}
