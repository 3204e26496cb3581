/*
 * Checks the record of finished games, from the text of a single line up to several processes
 * adding to one file. Scores are whole numbers of tenths, so 502 is written 50.2. Lines, whole
 * texts and summaries are tested on values in memory, while the ResultsFile tests run add_result
 * on a real folder. add_result returns 0 or an error code, and passes back through its last
 * argument how many damaged lines the record already held.
 */
#include "coinboard/results.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "coinboard/pages.h"
#include "platform/files/file_lock.h"

namespace coinboard {
namespace {

// A folder of the test's own, removed at the end.
class ResultsFile : public ::testing::Test {
protected:
    // mkdtemp fills in the X's in place, so pattern has to be a writable array. The folders under
    // root are not made here: creating them is part of what add_result is tested for.
    void SetUp() override {
        char pattern[] = "/tmp/coinboard_results_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        dir = root + "/data/coinboard";
        path = dir + "/" + kResultsFileName;
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    // A missing file reads as an empty string.
    std::string contents() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Makes the folder itself, so a test can plant a record before add_result has ever run. The
    // temporary stream is closed at the end of its statement, so the bytes are on file when the
    // test goes on.
    void write(const std::string& text) const {
        std::system(("mkdir -p '" + dir + "'").c_str());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string root, dir, path;
};

// Side 0 is a human and side 1 a computer with letter I, depth 10 and no time limit, which a line
// shows as "H I:10:0". The date is fixed, so expected lines can be written out in full.
GameResult result(int score0, int score1) {
    GameResult r;
    r.date = "2027-01-04T18:30:12Z";
    r.sides[0] = {};
    r.sides[1] = {true, 'I', 10, 0};
    r.score = {score0, score1};
    return r;
}

// Pins both sides of the limits: depth 255 passes and 256 does not; totals of 1600.0 together
// pass, being 80 coins of 20, and 1000.0 with 600.1 is a tenth too much. Tabs, repeated blanks and
// a closing carriage return are accepted.
TEST(ResultLine, ReadsWhatItWritesAndRefusesDamage) {
    struct Case {
        const char* line;
        bool good;
    } cases[] = {
        {"2027-01-04T18:30:12Z H I:10:0 50.2 58.7", true},
        {"2027-01-04T18:30:12Z\tA:1:3600   M:255:0 0.0 1600.0\r", true},
        {"2027-01-04T18:30:12Z X:12:5 H 12.3 4.0", true},  // a letter of a later version
        {"2027-01-04T18:30:12Z H H 0.1 0.2", true},
        {"2027-01-04T18:30:12Z H I:10:0 50.2", false},              // a total missing
        {"2027-01-04T18:30:12Z H I:10:0 50.2 58.7 x", false},       // a field too many
        {"2027-13-04T18:30:12Z H I:10:0 50.2 58.7", false},         // month 13
        {"2027-01-04 18:30:12 H I:10:0 50.2 58.7", false},          // another date form
        {"2027-01-04T18:30:12Z h I:10:0 50.2 58.7", false},
        {"2027-01-04T18:30:12Z H I:256:0 50.2 58.7", false},        // depth past 255
        {"2027-01-04T18:30:12Z H I:10 50.2 58.7", false},
        {"2027-01-04T18:30:12Z H i:10:0 50.2 58.7", false},
        {"2027-01-04T18:30:12Z H I:-1:0 50.2 58.7", false},
        {"2027-01-04T18:30:12Z H I:10:0 50,2 58.7", false},
        {"2027-01-04T18:30:12Z H I:10:0 50.25 58.7", false},
        {"2027-01-04T18:30:12Z H I:10:0 .5 58.7", false},
        {"2027-01-04T18:30:12Z H I:10:0 1000.0 600.1", false},      // more than 80 coins of 20F
        {"2027-01-04T18:30:12Z H I:10:0 99999999999.0 1.0", false},
        {"", false},
        {"\x01\xff\x80", false},
    };
    for (const Case& c : cases) {
        const std::optional<GameResult> r = parse_result_line(c.line);
        EXPECT_EQ(r.has_value(), c.good) << c.line;
        if (r && c.good) {
            std::string line = c.line;
            if (line.back() == '\r') line.pop_back();
            // What it writes back reads the same.
            const std::optional<GameResult> again = parse_result_line(result_line(*r));
            ASSERT_TRUE(again.has_value()) << result_line(*r);
            // Compares parsed values and not text, since the tabs and extra blanks of an accepted
            // line need not be written back.
            EXPECT_EQ(again->sides, r->sides);
            EXPECT_EQ(again->score, r->score);
        }
    }
    const GameResult r = *parse_result_line("2027-01-04T18:30:12Z H I:10:0 50.2 58.7");
    // With single blanks and no carriage return, the line must come back character for character.
    EXPECT_EQ(result_line(r), "2027-01-04T18:30:12Z H I:10:0 50.2 58.7");
    EXPECT_FALSE(r.sides[0].computer);
    EXPECT_EQ(r.sides[1], (SideSetting{true, 'I', 10, 0}));
    EXPECT_EQ(r.score, (std::array<int, 2>{502, 587}));
}

TEST(ResultLine, TakesTheGameAsItEnded) {
    Engine e;
    e.IS_COMPUTER = {true, false};
    // Side 1 is the human here: its 'A' and its depth 3 must vanish, leaving a bare H in the line.
    e.ALGORITHM = {'X', 'A'};  // a human's letter is not part of the record
    e.DEPTH = {12, 3};
    e.TIME_LIMIT = {5, 0};
    e.SCORE = {1234, 7};
    // 2027-01-04 18:30:12 UTC
    const std::chrono::system_clock::time_point when{std::chrono::seconds(1799087412)};
    EXPECT_EQ(result_line(finished_game(e, when)), "2027-01-04T18:30:12Z X:12:5 H 123.4 0.7");
}

TEST(ResultsText, SkipsCommentsBlankAndDamagedLines) {
    const ResultsText r = read_results_text(
        "# en-t\xc3\xaate\n\n2027-01-04T18:30:12Z H I:10:0 50.2 58.7\r\nabc\n   \n"
        "2027-01-04T18:30:12Z H I:10:0 60.2 58.7\n2027-01-04T18:30:1");
    ASSERT_EQ(r.games.size(), 2u);
    EXPECT_EQ(r.games[1].score[0], 602);
    // The two are "abc" and the last line, cut off within its time. The comment, the empty line
    // and the line of blanks are not counted.
    EXPECT_EQ(r.damaged, 2);
}

TEST(ResultsSummary, CountsEachPairOfSettingsFromSideOnesView) {
    std::vector<GameResult> games = {result(502, 587), result(600, 100), result(300, 300)};
    GameResult other = result(10, 0);
    other.sides[1].seconds = 1;  // another time limit is another pair
    games.push_back(other);
    // Comes after the game with the other time limit, so the summary has to find the earlier pair
    // again instead of grouping neighbours only.
    games.push_back(result(0, 3));
    const std::vector<PairSummary> pairs = summarise(games);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].games, 4);
    EXPECT_EQ(pairs[0].wins, 1);
    EXPECT_EQ(pairs[0].draws, 1);
    EXPECT_EQ(pairs[0].losses, 2);
    // Margins are side 0's score minus side 1's, in tenths. The sum is 412 over 4 games, so 103,
    // shown as +10.3 on the page.
    EXPECT_EQ(pairs[0].margin, -85 + 500 + 0 - 3);
    EXPECT_EQ(pairs[1].games, 1);
    // The page: the average margin rounded, half away from zero.
    const std::vector<std::string> lines = results_lines(pairs);
    EXPECT_EQ(lines[0],
              "Humain              IterPVS 10                4       1      1       2  +10.3");
    EXPECT_EQ(lines[1],
              "Humain              IterPVS 10 1 s            1       1      0       0   +1.0");
    // Margins -5 and 0 average -2.5 tenths, which rounds away from zero to -3 and shows as -0.3.
    // The margin column starts at offset 70.
    EXPECT_EQ(results_lines(summarise({result(0, 5), result(0, 0)}))[0].substr(70), "   -0.3");
}

TEST_F(ResultsFile, ANewRecordGetsItsHeaderAndTheFolderIsMade) {
    // Starts at -1 so that the 0 expected below must have been stored by the call.
    int damaged = -1;
    ASSERT_EQ(add_result(dir, result(502, 587), damaged), 0);
    EXPECT_EQ(damaged, 0);
    ASSERT_EQ(add_result(dir, result(1, 2), damaged), 0);
    const std::string text = contents();
    EXPECT_EQ(text.substr(0, 2), "# ");
    // The leading line break shows that the header ended before the first result, and the unbroken
    // pair that the second call added no header of its own.
    EXPECT_NE(text.find("\n2027-01-04T18:30:12Z H I:10:0 50.2 58.7\n2027-01-04T18:30:12Z H I:10:0 0.1 0.2\n"),
              std::string::npos)
        << text;
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ResultsText read;
    ASSERT_EQ(read_results(path, read), 0);
    EXPECT_EQ(read.games.size(), 2u);
}

TEST_F(ResultsFile, DamagedLinesAreKeptByteForByte) {
    // Three damaged lines: plain text, bytes that are not text, and a last line with no line
    // break. The writer must end that last line first, or the new result would be joined to "no
    // end" and lost.
    const std::string old = "bad line\n\xff\xfe\r\n2027-01-04T18:30:12Z H I:10:0 5.0 5.0\nno end";
    write(old);
    int damaged = 0;
    ASSERT_EQ(add_result(dir, result(7, 8), damaged), 0);
    EXPECT_EQ(damaged, 3);
    EXPECT_EQ(contents(), old + "\n2027-01-04T18:30:12Z H I:10:0 0.7 0.8\n");
}

TEST_F(ResultsFile, WhatCannotBeWrittenIsAnErrorAndChangesNothing) {
    // A file where the folder should be.
    std::system(("mkdir -p '" + root + "/data' && touch '" + dir + "'").c_str());
    int damaged = 0;
    EXPECT_EQ(add_result(dir, result(1, 1), damaged), ENOTDIR);
    // Each obstacle is removed before the next is set up, so that an error can be put down to the
    // one in place.
    std::system(("rm '" + dir + "'").c_str());

    // A record that is a folder, and one too long to read.
    std::system(("mkdir -p '" + path + "'").c_str());
    EXPECT_NE(add_result(dir, result(1, 1), damaged), 0);
    std::system(("rmdir '" + path + "'").c_str());
    // One byte past the limit. The size is checked again afterwards, because a refused record must
    // be neither shortened nor added to.
    write(std::string(kMaxResultsBytes + 1, '#'));
    EXPECT_EQ(add_result(dir, result(1, 1), damaged), EFBIG);
    EXPECT_EQ(contents().size(), kMaxResultsBytes + 1);

    // A lock file that is a link is not followed.
    std::system(("rm -f '" + path + "' && ln -sf '" + root + "/elsewhere' '" + dir + "/" + kResultsLockName + "'").c_str());
    EXPECT_EQ(add_result(dir, result(1, 1), damaged), ELOOP);
    // The link's target did not exist, so opening the lock through the link could have created it.
    EXPECT_NE(::access((root + "/elsewhere").c_str(), F_OK), 0);
}

TEST_F(ResultsFile, AHeldLockMakesTheWriterWaitThenGiveUp) {
    int damaged = 0;
    // Run first because it makes the folder in which the lock file is to be created.
    ASSERT_EQ(add_result(dir, result(1, 1), damaged), 0);
    platform::FileLock held;
    ASSERT_EQ(held.acquire(dir + "/" + kResultsLockName, std::chrono::milliseconds(0)), 0);
    platform::FileLock second;
    // Both locks are in the same process, so they have to exclude each other per FileLock object
    // and not merely per process.
    EXPECT_EQ(second.acquire(dir + "/" + kResultsLockName, std::chrono::milliseconds(50)), EWOULDBLOCK);
    held.release();
    EXPECT_EQ(second.acquire(dir + "/" + kResultsLockName, std::chrono::milliseconds(0)), 0);
}

// Two games ending at once, many times over: processes of their own, each
// adding its lines as fast as it can; every line is there in the end.
TEST_F(ResultsFile, WritersAtOnceAllKeepTheirLines) {
    constexpr int kWriters = 4;
    constexpr int kLines = 40;
    // Serves as a starting gate: the children block reading it until no process holds its write
    // end. A child must close its own copy first, or it would wait on itself forever. Children
    // leave with _exit, so they never run the fixture's TearDown, which would delete the folder
    // under the others.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 0) ::_exit(3);  // all start when the pipe closes
            int damaged = 0;
            for (int i = 0; i < kLines; ++i)
                if (add_result(dir, result(w, i), damaged) != 0) ::_exit(1);
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    // The record is read only after the writers have all ended, when no line can still be on its
    // way.
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ResultsText read;
    ASSERT_EQ(read_results(path, read), 0);
    EXPECT_EQ(read.damaged, 0);
    ASSERT_EQ(read.games.size(), static_cast<std::size_t>(kWriters * kLines));
    // The scores are the writer's number and its line number, so the 4 * 40 = 160 pairs are all
    // different. A lost line, or one written twice in place of another, makes the set smaller.
    std::set<std::pair<int, int>> seen;
    for (const GameResult& g : read.games) seen.insert({g.score[0], g.score[1]});
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters * kLines));
}

}  // namespace
}  // namespace coinboard
