#include "coinboard/game_file.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/runtime.h"

namespace coinboard {

namespace {

constexpr std::size_t HEADER_BYTES = BOARD_CELLS + 1;

// The whole check of a game file, on a scratch board: the layout of the
// template with a coin on every playing square but the centre, at most 80
// moves, exactly 112 + N bytes, and every move legal in turn.
int CHECK_GAME(const uint8_t* data, std::size_t size) {
    if (size < HEADER_BYTES) return platform::error::kReadPastEnd;
    std::size_t n = data[BOARD_CELLS];
    if (n > MAX_MOVES) return MALFORMED_GAME_FILE;
    if (size < HEADER_BYTES + n) return platform::error::kReadPastEnd;
    if (size > HEADER_BYTES + n) return MALFORMED_GAME_FILE;
    Board board{};
    for (int i = 1; i <= BOARD_CELLS; ++i) {
        uint8_t cell = data[i - 1];
        uint8_t expected = BOARD_TEMPLATE[i];
        bool fits = expected == 0 ? cell < EMPTY : cell == expected;
        if (!fits) return MALFORMED_GAME_FILE;
        board[i] = cell;
    }
    int marker = CENTRE;
    for (std::size_t i = 0; i < n; ++i) {
        int s = data[HEADER_BYTES + i];
        int distance = std::abs(marker - s);
        bool touches = distance == 1 || distance == 9 || distance == 10 || distance == 11;
        if (!touches || board[s] >= EMPTY) return MALFORMED_GAME_FILE;
        board[s] = EMPTY;
        marker = s;
    }
    return 0;
}

}  // namespace

int SAVE_GAME(const Engine& e, const std::string& name) {
    std::vector<uint8_t> bytes(e.START_BOARD.begin() + 1, e.START_BOARD.end());
    bytes.push_back(e.MOVE_COUNT);
    for (int i = 1; i <= e.MOVE_COUNT; ++i) bytes.push_back(e.HISTORY[i]);

    // A failed save never loses the previous game: the file is replaced
    // whole, keeping its mode, or not at all.
    const int error = platform::replace_file(name + ".PRT", "coinboard",
                                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return error == 0 ? 0 : platform::file_error_number(error);
}

int LOAD_GAME_BYTES(Engine& e, const uint8_t* data, std::size_t size) {
    int error = CHECK_GAME(data, size);
    if (error != 0) return error;
    for (int i = 1; i <= BOARD_CELLS; ++i) e.START_BOARD[i] = data[i - 1];
    e.MOVE_COUNT = data[BOARD_CELLS];
    e.HISTORY = {};
    for (int i = 1; i <= e.MOVE_COUNT; ++i) e.HISTORY[i] = data[HEADER_BYTES + i - 1];
    REPLAY(e, e.MOVE_COUNT);
    return 0;
}

int LOAD_GAME_FILE(Engine& e, const std::string& path) {
    // One byte more than the longest valid file is enough to tell that a
    // file is too long; what is not a regular file (a FIFO would wait for a
    // writer) is refused unread.
    std::string data;
    const int error = platform::read_whole_file(path, data, HEADER_BYTES + MAX_MOVES + 1);
    if (error != 0) return platform::file_error_number(error);
    return LOAD_GAME_BYTES(e, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

int LOAD_GAME(Engine& e, const std::string& name, int& col, int& row) {
    int error = LOAD_GAME_FILE(e, name + ".PRT");
    if (error != 0) return error;
    col = e.MARKER_COL;
    row = e.MARKER_ROW;
    return 0;
}

}  // namespace coinboard
