/*
 * Saves games with SAVE_GAME, loads them with LOAD_GAME, and checks both the bytes on disk and the
 * engine afterwards. The fixture gives a test a folder of its own, and its helpers read and write
 * raw bytes, so a test can inspect a saved file or plant a damaged one. A file holds cells 1 to
 * 111 of START_BOARD, one byte with the move count, then one byte per move starting at HISTORY[1],
 * so n moves take 112 + n bytes. The refusal tests copy the engine before the load and compare it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "coinboard/game_file.h"
#include "coinboard/engine/tests/engine_fixtures.h"

namespace coinboard {
namespace {

using testing::dealt;
namespace fs = std::filesystem;

class GameFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs at the same time out of each other's folder. Within one
        // run the path is the same for each test, so TearDown has to remove it before the next
        // SetUp.
        std::string leaf = "coinboard_game_file_";
        leaf += std::to_string(::getpid());
        dir_ = fs::temp_directory_path() / leaf;
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Joins folder and base without adding an extension: that is left to SAVE_GAME and LOAD_GAME.
    // The helpers read and write append ".PRT" themselves, so they do not fit a name that already
    // ends in it.
    std::string name(const std::string& base) const { return (dir_ / base).string(); }

    std::vector<uint8_t> read(const std::string& base) const {
        // A file that cannot be opened gives an empty vector, which then fails the caller's size
        // check instead of stopping here.
        std::ifstream in(name(base) + ".PRT", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void write(const std::string& base, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(name(base) + ".PRT", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir_;
};

// Compares the position and its history only. Settings and search figures are left out because a
// load is meant to keep those of the engine it loads into. EXPECT is used throughout, so one run
// reports all the fields that differ.
void expect_same_game(const Engine& a, const Engine& b, const std::string& what) {
    EXPECT_EQ(a.START_BOARD, b.START_BOARD) << what;
    EXPECT_EQ(a.BOARD, b.BOARD) << what;
    EXPECT_EQ(a.MOVE_COUNT, b.MOVE_COUNT) << what;
    EXPECT_EQ(a.HISTORY, b.HISTORY) << what;
    EXPECT_EQ(a.SCORE, b.SCORE) << what;
    EXPECT_EQ(a.SIDE, b.SIDE) << what;
    EXPECT_EQ(a.MARKER, b.MARKER) << what;
    EXPECT_EQ(a.MARKER_COL, b.MARKER_COL) << what;
    EXPECT_EQ(a.MARKER_ROW, b.MARKER_ROW) << what;
}

TEST_F(GameFile, SavedGamesLoadBackWhereTheyWereSaved) {
    for (int moves : {0, 1, 7, 40}) {
        Engine saved = dealt(31, moves, 2);
        std::string base = "g";
        base += std::to_string(moves);
        ASSERT_EQ(SAVE_GAME(saved, name(base)), 0);
        std::vector<uint8_t> bytes = read(base);
        // Checked with ASSERT because the lines below index up to byte 111. The length comes from
        // the engine's own count: a game of 7 moves takes 119 bytes.
        ASSERT_EQ(bytes.size(), 112u + saved.MOVE_COUNT);
        // Cell 0 of START_BOARD is not stored, so file byte i holds cell i + 1.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 111, saved.START_BOARD.begin() + 1));
        EXPECT_EQ(bytes[111], saved.MOVE_COUNT);

        // Loading replaces another game but keeps the settings and the search figures.
        Engine e = dealt(99, 3);
        // These values are set after the deal and differ between the two sides, so a load that
        // reset or swapped them would show below.
        e.IS_COMPUTER = {true, false};
        e.ALGORITHM = {'S', 'M'};
        e.DEPTH = {3, 4};
        e.NODES = 12;
        e.LAST_EVAL = -40;
        int col = 0, row = 0;
        ASSERT_EQ(LOAD_GAME(e, name(base), col, row), 0);
        expect_same_game(e, saved, base);
        EXPECT_EQ(col, saved.MARKER_COL);
        EXPECT_EQ(row, saved.MARKER_ROW);
        EXPECT_EQ(e.IS_COMPUTER, (std::array<bool, 2>{true, false}));
        EXPECT_EQ(e.ALGORITHM, (std::array<char, 2>{'S', 'M'}));
        EXPECT_EQ(e.DEPTH, (std::array<uint8_t, 2>{3, 4}));
        EXPECT_EQ(e.NODES, 12);
        EXPECT_EQ(e.LAST_EVAL, -40);
    }
}

TEST_F(GameFile, SavingAfterTakingBackStoresTheRestAndOverwrites) {
    Engine e = dealt(5, 6);
    e.IS_COMPUTER = {false, false};
    ASSERT_EQ(SAVE_GAME(e, name("same")), 0);
    int col, row;
    TAKE_BACK(e, col, row);
    TAKE_BACK(e, col, row);
    ASSERT_EQ(SAVE_GAME(e, name("same")), 0);
    std::vector<uint8_t> bytes = read("same");
    // The first save took 118 bytes for 6 moves and this one takes 116 for 4. A save that
    // overwrote the old file without shortening it would leave two stale moves at the end.
    ASSERT_EQ(bytes.size(), 112u + 4);
    EXPECT_EQ(bytes[111], 4);
    // Nothing is left behind beside the game file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// ".PRT" is added unless the name ends in it, in any case; the rest of
// the name is kept as typed, saving and loading alike.
TEST_F(GameFile, ANameEndingInPrtGetsNoSecondOne) {
    // The dot counts as part of the ending, so "PRT" alone still gets ".PRT", and so does "a.PRT "
    // because of its trailing space.
    const std::pair<std::string, std::string> cases[] = {
        {"partie", "partie.PRT"}, {"abc.PRT", "abc.PRT"}, {"abc.prt", "abc.prt"}, {"Abc.PrT", "Abc.PrT"},
        {".PRT", ".PRT"},         {"PRT", "PRT.PRT"},     {"a.PRT ", "a.PRT .PRT"}, {"a.PRTx", "a.PRTx.PRT"},
        {"d/x.prt", "d/x.prt"},   {" ", " .PRT"},
    };
    for (const auto& [typed, file] : cases) EXPECT_EQ(game_file_name(typed), file) << typed;
    Engine e = dealt(5, 3);
    ASSERT_EQ(SAVE_GAME(e, name("Deja.prt")), 0);
    // Looks for the exact spelling on disk, since the case typed by the user must be kept.
    EXPECT_TRUE(fs::is_regular_file(dir_ / "Deja.prt"));
    Engine loaded = dealt(8, 0);
    int col = 0, row = 0;
    ASSERT_EQ(LOAD_GAME(loaded, name("Deja.prt"), col, row), 0);
    expect_same_game(loaded, e, "Deja.prt");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(GameFile, SaveFailureIsReportedAndLeavesNothing) {
    Engine e = dealt(5, 2);
    // The missing parent folders must not be created by the save, which the empty folder below
    // confirms.
    EXPECT_NE(SAVE_GAME(e, name("no/such/dir/game")), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0);
}

// What a save does to each kind of name, and that a load never waits on a FIFO.
TEST_F(GameFile, SavesFollowTheFileRule) {
    const Engine e = dealt(5, 2);
    struct Case {
        const char* name;
        std::string base;
        // Returns false when the case cannot be set up here. The lambdas use the comma operator to
        // do the preparation first and return only the last operand.
        std::function<bool(const std::string&)> setup;  // on the file's path
        int error;
        mode_t kind;  // of the name afterwards
        // 0 means that the permissions are not checked for this case.
        mode_t permissions;
    };
    // The long name becomes 252 characters with ".PRT", three short of the usual 255 limit of
    // Linux file systems. A working file named by adding a longer suffix to it could not be
    // created.
    const Case cases[] = {
        {"a read-only game is not saved over (root aside, who keeps its mode)", "game",
         [](const std::string& p) { return std::ofstream(p) << "old", ::chmod(p.c_str(), 0444) == 0; },
         ::geteuid() == 0 ? 0 : 5, S_IFREG, 0444},
        {"a link is saved through", "game",
         [&](const std::string& p) { return std::ofstream(name("real")) << "old", fs::create_symlink(name("real"), p), true; },
         0, S_IFLNK, 0},
        {"a FIFO is refused", "game", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, 5, S_IFIFO, 0},
        {"a device is written into", "game",
         [](const std::string& p) { return ::geteuid() == 0 && ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, 0,
         S_IFCHR, 0},
        {"a 248-character name", std::string(248, 'n'), [](const std::string&) { return true; }, 0, S_IFREG, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share the base "game", so the folder is emptied first; otherwise a link or FIFO
        // from one case would still be there for the next.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string path = name(c.base) + ".PRT";
        if (!c.setup(path)) {
            std::printf("skipped \"%s\": needs root\n", c.name);
            continue;
        }
        // Counted after the setup, because the link case starts with two entries, the link and its
        // target. When nothing existed before, the save itself adds one, hence the maximum with 1
        // below.
        const auto before = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
        EXPECT_EQ(SAVE_GAME(e, name(c.base)), c.error);
        struct stat st {};
        // lstat looks at the name itself, so a link that had been replaced by a regular file would
        // be noticed.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
        if (c.permissions != 0) {
            EXPECT_EQ(st.st_mode & 07777, c.permissions);
        }
        if (c.error == 0 && c.kind != S_IFCHR) {
            EXPECT_EQ(read(c.base).size(), 112u + e.MOVE_COUNT);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), std::max<long>(before, 1))
            << "no working file left";
        if (c.kind == S_IFIFO) {
            // No process has the other end of the FIFO open, so a load that opened it in the
            // ordinary blocking way would hang the test here.
            Engine loaded = dealt(3);
            int col, row;
            EXPECT_EQ(LOAD_GAME(loaded, name(c.base), col, row), 5);
        }
    }
}

TEST_F(GameFile, RefusedFilesLeaveTheGameAsItWas) {
    Engine good = dealt(8, 5);
    // Built by hand rather than with SAVE_GAME, so that the tests of loading do not depend on
    // saving. Cell n is at index n - 1 and move n at index 111 + n.
    std::vector<uint8_t> valid(good.START_BOARD.begin() + 1, good.START_BOARD.end());
    valid.push_back(good.MOVE_COUNT);
    for (int i = 1; i <= good.MOVE_COUNT; ++i) valid.push_back(good.HISTORY[i]);
    const int first = good.HISTORY[1];
    const int second = good.HISTORY[2];

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int error;
    };
    // Works on a copy of the valid file, so a case carries its own change and nothing from the
    // cases before it.
    auto with = [&](auto change) {
        std::vector<uint8_t> b = valid;
        change(b);
        return b;
    };
    // Files that end too early give 100, while files of sufficient length with wrong contents give
    // kMalformedGameFile. The 255-move case is therefore padded to 112 + 255 bytes, so that the
    // count is refused and not the length. The border-move case cuts the file to one move for the
    // same reason.
    const std::vector<Case> cases = {
        {"empty file", {}, 100},
        {"board cut short", std::vector<uint8_t>(valid.begin(), valid.begin() + 60), 100},
        {"no move count", std::vector<uint8_t>(valid.begin(), valid.begin() + 111), 100},
        {"moves cut short", std::vector<uint8_t>(valid.begin(), valid.end() - 1), 100},
        {"a byte too many", with([](auto& b) { b.push_back(0); }), kMalformedGameFile},
        {"more than 80 moves", with([](auto& b) { b[111] = 81; }), kMalformedGameFile},
        {"255 moves", with([](auto& b) { b[111] = 255; b.resize(112 + 255, 23); }), kMalformedGameFile},
        {"border cell with a coin", with([](auto& b) { b[0] = 3; }), kMalformedGameFile},
        {"extra border cell 111 empty", with([](auto& b) { b[110] = 8; }), kMalformedGameFile},
        {"centre with a coin", with([](auto& b) { b[kCentre - 1] = 0; }), kMalformedGameFile},
        {"playing square empty", with([](auto& b) { b[12 - 1] = 8; }), kMalformedGameFile},
        {"playing square border", with([](auto& b) { b[70 - 1] = 9; }), kMalformedGameFile},
        {"cell code above 9", with([](auto& b) { b[40 - 1] = 200; }), kMalformedGameFile},
        {"first move not next to the centre", with([](auto& b) { b[112] = 12; }), kMalformedGameFile},
        {"move onto the centre", with([](auto& b) { b[113] = kCentre; }), kMalformedGameFile},
        {"move back onto a taken square", with([&](auto& b) { b[113] = static_cast<uint8_t>(first); }),
         kMalformedGameFile},
        {"move repeated in place", with([&](auto& b) { b[114] = static_cast<uint8_t>(second); }), kMalformedGameFile},
        {"move outside the board", with([](auto& b) { b[112] = 255; }), kMalformedGameFile},
        {"move onto a border cell", with([](auto& b) { b[111] = 1; b.resize(113); b[112] = 0; }), kMalformedGameFile},
    };
    for (const Case& c : cases) {
        write("bad", c.bytes);
        Engine e = dealt(77, 3);
        const Engine before = e;
        // Values that no square has, so a refused load that wrote to its output arguments would be
        // seen.
        int col = -5, row = -5;
        EXPECT_EQ(LOAD_GAME(e, name("bad"), col, row), c.error) << c.name;
        expect_same_game(e, before, c.name);
        EXPECT_EQ(col, -5) << c.name;
    }
    // The unchanged file loads, so each refusal above is down to its one change.
    write("good", valid);
    Engine e = dealt(77, 3);
    int col, row;
    EXPECT_EQ(LOAD_GAME(e, name("good"), col, row), 0);
    expect_same_game(e, good, "valid");
}

TEST_F(GameFile, MissingAndUnreadableFiles) {
    Engine e = dealt(3);
    const Engine before = e;
    int col, row;
    EXPECT_EQ(LOAD_GAME(e, name("absent"), col, row), 2);
    // A folder that bears the game file's name. Only failure is required here, not a particular
    // code.
    fs::create_directories(name("folder") + ".PRT");
    EXPECT_NE(LOAD_GAME(e, name("folder"), col, row), 0);
    expect_same_game(e, before, "missing");
}

}  // namespace
}  // namespace coinboard
