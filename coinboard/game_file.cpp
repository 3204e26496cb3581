#include "coinboard/game_file.h"

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/replacement.h"
#include "platform/system/runtime.h"

namespace coinboard {

namespace {

constexpr std::size_t kHeaderBytes = kBoardCells + 1;

// The whole check of a game file, on a scratch board: the layout of the
// template with a coin on every playing square but the centre, at most 80
// moves, exactly 112 + N bytes, and every move legal in turn.
int check_game(const uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes) return platform::error::kReadPastEnd;
    std::size_t n = data[kBoardCells];
    if (n > kMaxGameMoves) return kMalformedGameFile;
    if (size < kHeaderBytes + n) return platform::error::kReadPastEnd;
    if (size > kHeaderBytes + n) return kMalformedGameFile;
    Board board{};
    for (int i = 1; i <= kBoardCells; ++i) {
        uint8_t cell = data[i - 1];
        uint8_t expected = BOARD_TEMPLATE[i];
        bool fits = expected == 0 ? cell < kEmpty : cell == expected;
        if (!fits) return kMalformedGameFile;
        board[i] = cell;
    }
    int marker = kCentre;
    for (std::size_t i = 0; i < n; ++i) {
        int s = data[kHeaderBytes + i];
        int distance = std::abs(marker - s);
        bool touches = distance == 1 || distance == 9 || distance == 10 || distance == 11;
        if (!touches || board[s] >= kEmpty) return kMalformedGameFile;
        board[s] = kEmpty;
        marker = s;
    }
    return 0;
}

}  // namespace

std::string game_file_name(const std::string& name) {
    static constexpr std::string_view kExtension = ".PRT";
    if (name.size() >= kExtension.size()) {
        const std::string_view end = std::string_view(name).substr(name.size() - kExtension.size());
        bool same = true;
        for (std::size_t i = 0; i < end.size(); ++i)
            same = same && std::toupper(static_cast<unsigned char>(end[i])) == kExtension[i];
        if (same) return name;
    }
    return name + std::string(kExtension);
}

int SAVE_GAME(const Game& g, const std::string& name) {
    const int error = save_game_file(g, game_file_name(name));
    return error == 0 ? 0 : platform::file_error_number(error);
}

int save_game_file(const Game& g, const std::string& path) {
    std::vector<uint8_t> bytes(g.START_BOARD.begin() + 1, g.START_BOARD.end());
    bytes.push_back(g.MOVE_COUNT);
    for (int i = 1; i <= g.MOVE_COUNT; ++i) bytes.push_back(g.HISTORY[i]);

    // A failed save never loses the previous game: the file is replaced
    // whole, keeping its mode, or not at all.
    return platform::replace_file(path, "coinboard",
                                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int load_game_bytes(Game& g, const uint8_t* data, std::size_t size) {
    int error = check_game(data, size);
    if (error != 0) return error;
    for (int i = 1; i <= kBoardCells; ++i) g.START_BOARD[i] = data[i - 1];
    g.MOVE_COUNT = data[kBoardCells];
    g.HISTORY = {};
    for (int i = 1; i <= g.MOVE_COUNT; ++i) g.HISTORY[i] = data[kHeaderBytes + i - 1];
    REPLAY(g, g.MOVE_COUNT);
    return 0;
}

int load_game_file(Game& g, const std::string& path) {
    // One byte more than the longest valid file is enough to tell that a
    // file is too long; what is not a regular file (a FIFO would wait for a
    // writer) is refused unread.
    std::string data;
    const int error = platform::read_whole_file(path, data, kHeaderBytes + kMaxGameMoves + 1);
    if (error != 0) return platform::file_error_number(error);
    return load_game_bytes(g, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

int LOAD_GAME(Game& g, const std::string& name, int& col, int& row) {
    int error = load_game_file(g, game_file_name(name));
    if (error != 0) return error;
    col = g.MARKER_COL;
    row = g.MARKER_ROW;
    return 0;
}

}  // namespace coinboard
