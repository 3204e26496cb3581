#include "coinboard/game_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/runtime.h"

namespace coinboard {

namespace {

constexpr std::size_t HEADER_BYTES = BOARD_CELLS + 1;

// Writes all of data to fd; false with errno set when a write fails.
bool write_all(int fd, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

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

    // The new file is written beside the old one and takes its name only
    // when complete, so a failed save never loses the previous game.
    std::string path = name + ".PRT";
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return platform::file_error_number(errno);
    bool ok = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int saved_errno = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
        // mkstemp creates the file for its owner only; a game file is an
        // ordinary file.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(path.c_str(), 0666 & ~mask);
        return 0;
    }
    if (ok) saved_errno = errno;
    ::unlink(temp.c_str());
    return platform::file_error_number(saved_errno);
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
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return platform::file_error_number(errno);
    // One byte more than the longest valid file is enough to tell that a
    // file is too long.
    uint8_t data[HEADER_BYTES + MAX_MOVES + 1];
    std::size_t size = 0;
    while (size < sizeof data) {
        ssize_t n = ::read(fd, data + size, sizeof data - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved_errno = errno;
            ::close(fd);
            return platform::file_error_number(saved_errno);
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return LOAD_GAME_BYTES(e, data, size);
}

int LOAD_GAME(Engine& e, const std::string& name, int& col, int& row) {
    int error = LOAD_GAME_FILE(e, name + ".PRT");
    if (error != 0) return error;
    col = e.MARKER_COL;
    row = e.MARKER_ROW;
    return 0;
}

}  // namespace coinboard
