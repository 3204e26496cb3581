#include "coinboard/game_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <fstream>
#include <unistd.h>

#include "coinboard/engine/computer.h"
#include "coinboard/game_file.h"
#include "coinboard/pages.h"
#include "coinboard/results.h"
#include "coinboard/screen.h"

namespace coinboard {
namespace {

using platform::MemoryConsole;

TEST(MoveCursor, StepsStayWithinTheBlockAroundTheMarkerAndTheBoard) {
    struct Case {
        int marker_col, marker_row;
        int col, row;
        char key;
        int new_col, new_row;
    } cases[] = {
        // From the marker's square every key steps.
        {5, 5, 5, 5, '7', 4, 4}, {5, 5, 5, 5, '8', 5, 4}, {5, 5, 5, 5, '9', 6, 4}, {5, 5, 5, 5, '4', 4, 5},
        {5, 5, 5, 5, '6', 6, 5}, {5, 5, 5, 5, '1', 4, 6}, {5, 5, 5, 5, '2', 5, 6}, {5, 5, 5, 5, '3', 6, 6},
        // From a corner of the block, steps away from the marker do nothing.
        {5, 5, 4, 4, '7', 4, 4}, {5, 5, 4, 4, '8', 4, 4}, {5, 5, 4, 4, '4', 4, 4}, {5, 5, 4, 4, '3', 5, 5},
        {5, 5, 4, 4, '6', 5, 4}, {5, 5, 4, 4, '1', 4, 4}, {5, 5, 4, 4, '9', 4, 4}, {5, 5, 6, 6, '3', 6, 6},
        // The board's edge.
        {1, 5, 1, 5, '4', 1, 5}, {1, 5, 1, 5, '7', 1, 5}, {1, 5, 1, 5, '6', 2, 5}, {9, 9, 9, 9, '2', 9, 9},
        {9, 9, 9, 9, '3', 9, 9}, {9, 9, 9, 9, '7', 8, 8}, {5, 1, 5, 1, '8', 5, 1}, {5, 1, 5, 1, '9', 5, 1},
        // Keys that are no step.
        {5, 5, 5, 5, '5', 5, 5}, {5, 5, 5, 5, 'X', 5, 5},
    };
    for (const Case& c : cases) {
        Engine e;
        e.MARKER_COL = c.marker_col;
        e.MARKER_ROW = c.marker_row;
        int col = c.col, row = c.row;
        MOVE_CURSOR(e, c.key, col, row);
        EXPECT_EQ(col, c.new_col) << "marker " << c.marker_col << c.marker_row << " cursor " << c.col << c.row
                                  << " key " << c.key;
        EXPECT_EQ(row, c.new_row) << "marker " << c.marker_col << c.marker_row << " cursor " << c.col << c.row
                                  << " key " << c.key;
    }
}

TEST(EndMessage, DependsOnTheSidesAndTheScores) {
    const std::string tail = "< Appuyez sur une touche... >";
    const std::string won = "J'ai gagn\x82...  " + tail;
    const std::string lost = "J'ai perdu...  " + tail;
    struct Case {
        bool computer0, computer1;
        int16_t score0, score1;
        std::string message;
    } cases[] = {
        {false, false, 10, 5, "Le jeu est fini !    " + tail}, {false, false, 5, 5, "Le jeu est fini !    " + tail},
        {false, true, 5, 10, won},                              {false, true, 10, 5, lost},
        {false, true, 7, 7, lost},                              {true, false, 10, 5, won},
        {true, false, 5, 10, lost},                             {true, true, 10, 5, won},
        {true, true, 5, 10, won},                               {true, true, 6, 6, lost},
    };
    for (const Case& c : cases) {
        Engine e;
        MemoryConsole con;
        e.IS_COMPUTER = {c.computer0, c.computer1};
        e.SCORE = {c.score0, c.score1};
        std::string shown;
        con.on_key_read = [&](MemoryConsole& m) { shown = m.line_text(22).substr(9, c.message.size()); };
        // Keys typed before the message shows never answer it.
        con.push_keys("x\r");
        con.push_key(platform::kExtendedKey + ';');
        con.on_wait = [](MemoryConsole& m) { m.push_keys("f"); };
        EXPECT_EQ(END_MESSAGE(e, con), 'F');
        EXPECT_EQ(shown, c.message) << c.computer0 << c.computer1 << " " << c.score0 << "-" << c.score1;
        EXPECT_EQ(con.line_text(22).substr(9, 50), std::string(50, ' '));
    }
}

// A game on the in-memory screen from its start, with the defaults.
class ConsoleGame : public ::testing::Test {
protected:
    ConsoleGame() : g{e, con} {
        set_defaults(e);
        e.random.seed(3);
        DRAW_SCREEN(con);
        NEW_GAME(e);
        g.cursor_col = e.MARKER_COL;
        g.cursor_row = e.MARKER_ROW;
    }
    // Side 1 plays AlphaBeta at depth 2, so that its replies are quick.
    void quick_computer() {
        e.ALGORITHM[1] = kAlphaBetaLetter;
        e.DEPTH[1] = 2;
    }
    Engine e;
    MemoryConsole con;
    GameLoop g;
};

TEST_F(ConsoleGame, KeysMoveTheCursorPlayAndTakeBack) {
    quick_computer();
    // Enter on the empty centre does nothing; F1's help leaves with any
    // key; h is "up".
    con.push_keys("\r");
    con.push_key(platform::kExtendedKey + ';');
    con.push_keys("xh");
    std::vector<int> moves_seen;
    con.on_key_read = [&](MemoryConsole&) { moves_seen.push_back(e.MOVE_COUNT); };
    con.push_keys("\rRF");
    GAME_LOOP(g);
    // The human's move and the computer's reply were both on the board.
    ASSERT_EQ(moves_seen.size(), 7u);
    EXPECT_EQ(moves_seen[4], 0);
    EXPECT_EQ(moves_seen[5], 2);
    EXPECT_EQ(e.HISTORY[1], square_index(5, 4));
    // "R" against the computer takes back both moves.
    EXPECT_EQ(e.MOVE_COUNT, 0);
    EXPECT_EQ(g.cursor_col, 5);
    EXPECT_EQ(g.cursor_row, 5);
}

TEST_F(ConsoleGame, ArrowsAndDigitsMoveTheCursorOnScreen) {
    con.push_key(platform::kExtendedKey + 'H');
    con.push_keys(std::string_view("\0K", 2));  // the two bytes of the left arrow
    std::string under_cursor;
    con.on_key_read = [&](MemoryConsole& m) {
        if (m.keys_left() == 1) under_cursor = m.line_text(9).substr(23, 3);
    };
    con.push_keys("f");
    GAME_LOOP(g);
    EXPECT_EQ(g.cursor_col, 4);
    EXPECT_EQ(g.cursor_row, 4);
    EXPECT_TRUE(con.cell(24, 9).blinks());
    EXPECT_EQ(under_cursor, COIN_LABEL[e.BOARD[square_index(4, 4)]]);
}

TEST_F(ConsoleGame, TakeBackAtTheStartOfAComputersGameLeavesItsMoveToPlayAgain) {
    e.IS_COMPUTER = {true, false};
    e.ALGORITHM[0] = kAlphaBetaLetter;
    e.DEPTH[0] = 1;
    std::vector<int> moves_seen;
    con.on_key_read = [&](MemoryConsole&) { moves_seen.push_back(e.MOVE_COUNT); };
    con.push_keys("rFo");
    GAME_LOOP(g);
    // The computer opened, "R" took it back, and it played the same move
    // again; F asks before the game is lost.
    EXPECT_EQ(moves_seen, (std::vector<int>{1, 1, 1}));
}

TEST_F(ConsoleGame, NewGameDealsAgainAndKeepsTheSettings) {
    e.IS_COMPUTER[1] = false;
    e.DEPTH[0] = 4;
    const Board first = e.BOARD;
    con.push_keys("8\rno");
    std::vector<int> moves_seen;
    con.on_key_read = [&](MemoryConsole&) { moves_seen.push_back(e.MOVE_COUNT); };
    con.push_keys("F");
    GAME_LOOP(g);
    EXPECT_EQ(moves_seen.back(), 0);
    EXPECT_NE(e.BOARD, first);
    EXPECT_EQ(e.START_BOARD, e.BOARD);
    EXPECT_FALSE(e.IS_COMPUTER[1]);
    EXPECT_EQ(e.DEPTH[0], 4);
    EXPECT_EQ(g.last_key, 'F');
}

TEST_F(ConsoleGame, TwoComputersPlayAWholeGameToTheEndMessage) {
    // Options: both sides computers at depth 1, then the game plays itself.
    con.push_keys("ooa");
    con.push_line("1");
    con.push_line("0");
    con.push_keys("om");
    con.push_line("1");
    con.push_line("0");
    con.push_keys("a");  // the hint by the side's algorithm
    std::string message;
    int moves_at_message = -1;
    bool over_at_message = false;
    con.on_key_read = [&](MemoryConsole& m) {
        if (m.keys_left() == 1) {
            message = m.line_text(22).substr(9, 50);
            moves_at_message = e.MOVE_COUNT;
            over_at_message = GAME_OVER(e);
        }
    };
    con.on_wait = [](MemoryConsole& m) { m.push_keys("f"); };
    GAME_LOOP(g);
    EXPECT_TRUE(over_at_message);
    EXPECT_GT(moves_at_message, 10);
    EXPECT_EQ(message.substr(0, 5), "J'ai ");
    EXPECT_NE(message.find("< Appuyez sur une touche... >"), std::string::npos);
    // "F" at the message leaves, the finished game on the board.
    EXPECT_EQ(e.MOVE_COUNT, moves_at_message);
    EXPECT_EQ(con.line_text(22).substr(9, 50), std::string(50, ' '));
}

// Two computers at depth 1, keys for the end messages, a record in dir.
class RecordedGames : public ConsoleGame {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/coinboard_record_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        g.keep_results = true;
        con.push_keys("ooa");
        con.push_line("1");
        con.push_line("0");
        con.push_keys("om");
        con.push_line("1");
        con.push_line("0");
        con.push_keys("a");
        // Each answer is typed when the program waits for it: keys typed
        // before a message shows never answer it.
        con.on_wait = [this](MemoryConsole& m) {
            if (answers.empty()) return;
            m.push_keys(std::string(1, answers.front()));
            answers.erase(0, 1);
        };
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }
    std::string answers;
    std::vector<GameResult> recorded() const {
        ResultsText r;
        EXPECT_EQ(read_results(g.results_dir + "/" + kResultsFileName, r), 0);
        return r.games;
    }
    std::string root;
};

TEST_F(RecordedGames, AFinishedGameCountsOnceWithItsFirstResult) {
    g.results_dir = root + "/coinboard";
    std::vector<std::string> line22;
    std::vector<std::string> result20;
    con.on_key_read = [&](MemoryConsole& m) {
        line22.push_back(m.line_text(22).substr(9, 20));
        result20.push_back(m.line_text(20).substr(60, 19));
    };
    // R takes the end back and the computers end it again the same way;
    // x deals a second game, F leaves at its end.
    answers = "rxf";
    GAME_LOOP(g);
    const std::vector<GameResult> games = recorded();
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[1].score, (std::array<int, 2>{e.SCORE[0], e.SCORE[1]}));
    EXPECT_EQ(games[1].sides[0], (SideSetting{true, 'A', 1, 0}));
    EXPECT_EQ(games[1].sides[1], (SideSetting{true, 'M', 1, 0}));
    // No warning: each of the last three keys was the end message's.
    ASSERT_GE(line22.size(), 3u);
    for (std::size_t i = line22.size() - 3; i < line22.size(); ++i) EXPECT_EQ(line22[i].substr(0, 5), "J'ai ") << i;
    EXPECT_EQ(result20.back().substr(0, 6), "Fin : ");
}

TEST_F(RecordedGames, ARecordThatCannotBeWrittenIsSaidOnceAndTheGamesGoOn) {
    // A file where the folder should be.
    g.results_dir = root + "/file/coinboard";
    std::system(("touch '" + root + "/file'").c_str());
    std::vector<std::string> line22;
    con.on_key_read = [&](MemoryConsole& m) { line22.push_back(m.line_text(22).substr(9, 70)); };
    answers = "kxf";
    GAME_LOOP(g);
    // The warning before the first end message, none before the second.
    ASSERT_GE(line22.size(), 3u);
    const std::size_t n = line22.size();
    const std::string said = "R\x82sultat non gard\x82 : chemin refus\x82  < Appuyez sur une touche... >";
    EXPECT_EQ(line22[n - 3], said + std::string(70 - said.size(), ' '));
    EXPECT_EQ(line22[n - 2].substr(0, 5), "J'ai ");
    EXPECT_EQ(line22[n - 1].substr(0, 5), "J'ai ");
}

TEST_F(RecordedGames, DamagedLinesAreSaidOnceAndKept) {
    g.results_dir = root;
    std::ofstream(root + "/" + kResultsFileName) << "abc\n";
    std::vector<std::string> line22;
    con.on_key_read = [&](MemoryConsole& m) { line22.push_back(m.line_text(22).substr(9, 70)); };
    answers = "kxf";
    GAME_LOOP(g);
    ASSERT_GE(line22.size(), 3u);
    const std::size_t n = line22.size();
    const std::string said = "R\x82sultats : 1 ligne ab\x8cm\x82" "e gard\x82" "e  < Appuyez sur une touche... >";
    EXPECT_EQ(line22[n - 3], said + std::string(70 - said.size(), ' '));
    EXPECT_EQ(line22[n - 1].substr(0, 5), "J'ai ");
    EXPECT_EQ(recorded().size(), 2u);
}

TEST(ResultsPage, SaysWhyTheRecordCannotBeRead) {
    char pattern[] = "/tmp/coinboard_page_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // file's content ("" for a folder in its place); the note shown
    const std::pair<std::string, std::string> cases[] = {
        {std::string(kMaxResultsBytes + 1, '#'), "Lecture impossible : fichier de plus de 4 Mio, laiss\x82 tel quel"},
        {"", "Lecture impossible : c'est un dossier"},
    };
    for (const auto& c : cases) {
        const std::string& content = c.first;
        const std::string& note = c.second;
        std::system(("rm -rf '" + dir + "/" + kResultsFileName + "'").c_str());
        if (content.empty())
            std::system(("mkdir '" + dir + "/" + kResultsFileName + "'").c_str());
        else
            std::ofstream(dir + "/" + kResultsFileName) << content;
        MemoryConsole con;
        std::vector<std::string> shown;
        con.on_key_read = [&](MemoryConsole& m) {
            for (int row = 3; row <= 23; ++row) shown.push_back(m.line_text(row));
        };
        con.push_key(platform::kEscapeKey);
        show_results(con, dir);
        const bool found = std::any_of(shown.begin(), shown.end(),
                                       [&](const std::string& l) { return l.find(note) != std::string::npos; });
        EXPECT_TRUE(found) << note;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(ConsoleGame, AGameLeftUnfinishedOrNotRecordedIsNotAdded) {
    // keep_results is off in the tests unless set: the fixture's games
    // never reach a file; with it on, an abandoned game adds nothing.
    char pattern[] = "/tmp/coinboard_record_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    g.keep_results = true;
    g.results_dir = pattern;
    quick_computer();
    con.push_keys("8\rno8\rFo");
    GAME_LOOP(g);
    EXPECT_NE(::access((g.results_dir + "/" + kResultsFileName).c_str(), F_OK), 0);
    std::system(("rm -rf '" + g.results_dir + "'").c_str());
}

TEST(MoveList, EndsWithTheResultOfAFinishedGame) {
    Engine e;
    MemoryConsole con;
    e.random.seed(11);
    set_defaults(e);
    NEW_GAME(e);
    e.IS_COMPUTER = {true, true};
    e.ALGORITHM = {kAlphaBetaLetter, kAlphaBetaLetter};
    e.DEPTH = {1, 1};
    int col = 0, row = 0;
    while (!GAME_OVER(e)) COMPUTER_MOVE(e, 1, col, row);
    const std::vector<std::string> lines = move_list_lines(e);
    ASSERT_EQ(lines.size(), e.MOVE_COUNT + 1u);
    EXPECT_EQ(lines.back(), result_text(e));
    EXPECT_EQ(lines.back().substr(0, 7), "ORDI 1 ");
    e.MOVE_COUNT--;  // one move less: not over, no result line
    REPLAY(e, e.MOVE_COUNT);
    EXPECT_EQ(move_list_lines(e).size(), e.MOVE_COUNT + 0u);
}

// Between two computers' moves the keys typed during a move act: F and N
// after the question, O, S, C, F1 and F2; the others are dropped.
TEST_F(ConsoleGame, KeysActBetweenTheMovesOfTwoComputers) {
    const std::string dir = ::testing::TempDir();
    const std::string f1 = std::string(1, '\0') + ";";
    struct Case {
        std::string keys;  // waiting when the first move has been played
        int moves;         // when the game is left
        bool humans;       // both sides set to human meanwhile
    } cases[] = {
        {"FnFo", 1, false},                           // kept once, then left
        {"R?x\r8FO", 1, false},                      // only F acts
        {"ohhaFo", 1, true},                          // the options, then the human's turn
        {f1 + "xFo", 1, false},                       // the help and back
        {"s" + dir + "entre\rxF", 1, false},          // saved: F asks nothing
        {"NnFo", 1, false},                           // N kept, F left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Engine e;
        set_defaults(e);
        e.random.seed(8);
        NEW_GAME(e);
        e.IS_COMPUTER = {true, true};
        e.ALGORITHM = {kAlphaBetaLetter, kMinimaxLetter};
        e.DEPTH = {1, 1};
        MemoryConsole con;
        GameLoop g(e, con);
        con.push_keys(std::string_view(c.keys));
        int asked = 0;
        con.on_key_read = [&](MemoryConsole& m) {
            if (m.line_text(22).find("Abandonner la partie en cours ? (O/N)") != std::string::npos) ++asked;
        };
        // At the human's turn after the options: F, then O to leave.
        con.on_wait = [&](MemoryConsole& m) {
            if (!e.IS_COMPUTER[0]) m.push_keys("Fo");
        };
        EXPECT_NO_THROW(GAME_LOOP(g));
        EXPECT_EQ(g.last_key, 'F');
        EXPECT_EQ(e.MOVE_COUNT, c.moves);
        EXPECT_EQ(!e.IS_COMPUTER[0] && !e.IS_COMPUTER[1], c.humans);
        EXPECT_EQ(con.keys_left(), 0u);
        EXPECT_EQ(asked > 0, c.keys[0] != 's');
    }
    std::ifstream saved(dir + "entre.PRT", std::ios::binary | std::ios::ate);
    EXPECT_EQ(saved.tellg(), 113);
}

TEST(Play, StartsWithTheDefaultsAndPutsTheCursorBack) {
    Engine e;
    e.random.seed(5);
    e.IS_COMPUTER = {true, true};  // replaced by the defaults
    MemoryConsole con;
    bool hidden_while_playing = false;
    con.on_key_read = [&](MemoryConsole& m) { hidden_while_playing = !m.cursor_visible(); };
    con.push_keys("F");
    EXPECT_EQ(play(e, con), 0);
    EXPECT_TRUE(hidden_while_playing);
    EXPECT_TRUE(con.cursor_visible());
    EXPECT_EQ(con.cursor_start_line(), 6);
    EXPECT_EQ(con.cursor_end_line(), 7);
    EXPECT_EQ(e.IS_COMPUTER, (std::array<bool, 2>{false, true}));
    // The screen is not cleared at the end.
    EXPECT_EQ(con.line_text(24).substr(2, 9), " (S)auve ");
}

TEST_F(ConsoleGame, EnterOnASquareThatCannotBeTakenSaysSoUntilTheNextKey) {
    const std::string message = "Cette case ne peut pas \x88tre prise.";
    std::vector<std::string> line22;
    con.on_key_read = [&](MemoryConsole& m) { line22.push_back(m.line_text(22).substr(9, message.size())); };
    con.push_keys("\r8F");
    GAME_LOOP(g);
    ASSERT_EQ(line22.size(), 3u);
    EXPECT_EQ(line22[1], message);
    EXPECT_EQ(line22[2], std::string(message.size(), ' '));
    EXPECT_EQ(e.MOVE_COUNT, 0);
}

TEST_F(ConsoleGame, AClickBringsTheCursorAndASecondClickTakesTheSquare) {
    quick_computer();
    // The label line of E4 is line 9, its columns 29 to 33; F6 is line 13.
    con.push_click(80, 9);   // beyond the board: nothing
    con.push_click(30, 8);   // a grid line: nothing
    con.push_click(10, 9);   // a grid line between columns: nothing
    con.push_click(17, 3);   // C1, not next to the marker: nothing
    con.push_click(30, 11);  // the marker's own square: nothing
    std::vector<std::pair<int, int>> cursor;
    con.on_key_read = [&](MemoryConsole&) { cursor.emplace_back(g.cursor_col, g.cursor_row); };
    con.push_click(36, 13);  // F6
    con.push_click(29, 9);   // E4
    con.push_click(33, 9);   // E4 again: taken
    con.push_keys("Fo");
    GAME_LOOP(g);
    ASSERT_EQ(cursor.size(), 10u);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(cursor[i], std::make_pair(5, 5)) << i;
    EXPECT_EQ(cursor[6], std::make_pair(6, 6));
    EXPECT_EQ(cursor[7], std::make_pair(5, 4));
    EXPECT_EQ(e.HISTORY[1], square_index(5, 4));
    EXPECT_EQ(e.MOVE_COUNT, 2);
}

TEST_F(ConsoleGame, HintPutsTheCursorOnTheComputersChoiceAndChangesNothingElse) {
    play_move(e, square_index(5, 4));
    play_move(e, square_index(6, 3));
    g.cursor_col = 6;
    g.cursor_row = 3;
    e.ALGORITHM[0] = kIterPvsLetter;  // below depth 8 it searches as AlphaBeta, for this hint only
    e.DEPTH[0] = 6;
    e.LAST_EVAL = 123;
    e.NODES = 77;
    Engine as_computer = e;
    int col = 0, row = 0;
    COMPUTER_MOVE(as_computer, 6, col, row);
    const Engine before = e;

    std::string shown;
    std::pair<int, int> cursor;
    con.on_key_read = [&](MemoryConsole& m) {
        if (m.keys_left() == 2) {
            shown = m.line_text(22).substr(9, 30);
            cursor = {g.cursor_col, g.cursor_row};
        }
    };
    con.push_keys("?Fo");
    GAME_LOOP(g);
    EXPECT_EQ(cursor, std::make_pair(col, row));
    std::string value = eval_text(as_computer.LAST_EVAL);
    value.erase(0, value.find_first_not_of(' '));
    const std::string expected = "Conseil : " + square_name(col, row) + "  (Eval " + value + ")";
    EXPECT_EQ(shown.substr(0, expected.size()), expected);
    EXPECT_EQ(e.BOARD, before.BOARD);
    EXPECT_EQ(e.MOVE_COUNT, 2);
    EXPECT_EQ(e.ALGORITHM[0], kIterPvsLetter);
    EXPECT_EQ(e.LAST_EVAL, 123);
    EXPECT_EQ(e.NODES, 77u);
}

TEST_F(ConsoleGame, EscStopsALongSearchAndTheGameGoesOn) {
    e.ALGORITHM[1] = kMinimaxLetter;
    e.DEPTH[1] = 14;  // minutes of search
    std::vector<int> moves_seen;
    bool thinking_shown = false;
    con.on_key_read = [&](MemoryConsole&) { moves_seen.push_back(e.MOVE_COUNT); };
    // Esc is typed while the computer thinks, once the thinking line shows.
    con.on_poll = [&](MemoryConsole& m) {
        if (m.line_text(22).find("Je r\x82" "fl\x82" "chis...") == std::string::npos) return;
        thinking_shown = true;
        m.push_key(platform::kEscapeKey);
        m.on_poll = nullptr;
    };
    // The keys typed before the search stay for the human's turn after it.
    con.push_keys("8\r6Fo");
    const auto start = std::chrono::steady_clock::now();
    GAME_LOOP(g);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(thinking_shown);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(moves_seen, (std::vector<int>{0, 0, 2, 2, 2}));
    Engine replayed = e;
    REPLAY(replayed, 2);
    EXPECT_EQ(replayed.BOARD, e.BOARD);
    EXPECT_EQ(std::abs(square_col(e.HISTORY[2]) - 5) <= 1 && std::abs(square_row(e.HISTORY[2]) - 4) <= 1, true);
    EXPECT_GT(e.NODES, 0u);
    // The thinking line is gone.
    EXPECT_EQ(con.line_text(22).substr(9, 56), std::string(56, ' '));
}

TEST_F(ConsoleGame, AHintStoppedByEscSaysSo) {
    e.ALGORITHM[0] = kMinimaxLetter;
    e.DEPTH[0] = 14;  // minutes of search
    con.on_poll = [&](MemoryConsole& m) {
        if (m.line_text(22).find("Je cherche un conseil...") == std::string::npos) return;
        m.push_key(platform::kEscapeKey);
        m.on_poll = nullptr;
    };
    std::string shown;
    con.on_key_read = [&](MemoryConsole& m) {
        if (m.keys_left() == 1) shown = m.line_text(22).substr(9, 40);
    };
    con.push_keys("?F");
    GAME_LOOP(g);
    const std::string expected = "Conseil : " + square_name(g.cursor_col, g.cursor_row) + " (recherche interrompue)";
    EXPECT_EQ(shown.substr(0, expected.size()), expected);
    EXPECT_EQ(e.MOVE_COUNT, 0);
}

// A game between two humans played to its end, move by move.
Engine finished_game(uint64_t seed) {
    Engine e;
    set_defaults(e);
    e.IS_COMPUTER = {false, false};
    e.random.seed(seed);
    NEW_GAME(e);
    while (!GAME_OVER(e)) {
        MoveList moves{};
        GEN_MOVES(e.BOARD, e.MARKER, moves);
        play_move(e, moves.square[moves.count - 1]);
    }
    return e;
}

// At the end message F1 and F2 show their pages and come back, the arrows,
// a click, "?" and Esc do nothing, R, S, O and C act on the finished game,
// F leaves, and any other key deals again. Keys typed before the message
// never answer it.
TEST(EndOfGame, KeysActOnTheFinishedGame) {
    const std::string dir = ::testing::TempDir();
    Engine saved = finished_game(9);
    saved.MOVE_COUNT = 2;
    REPLAY(saved, 2);
    ASSERT_EQ(SAVE_GAME(saved, dir + "deux"), 0);
    const std::string ext(1, '\0');  // an extended key's two bytes, a click's too
    struct Case {
        std::string keys;  // at the end message, and after
        int moves_left;    // -1: the finished game's moves
        bool dealt_again;
    } cases[] = {
        {ext + "\xFF" "F", -1, false},  // a click does nothing
        {"rFo", -2, false},        // taken back, then F asks: the game is not saved
        {"s\x1B" "F", -1, false},  // the save prompt, left with Esc, then the end message again
        {"s" + dir + "fini\r F", -1, false},  // saved: the note until a key, then the message
        {"ohhaF", -1, false},      // the options, then the end message again
        {"c" + dir + "deux\rF", 2, false},  // loaded, nothing asked: that game goes on
        {ext + ";xF", -1, false},  // the help, any key, the message again
        {ext + "<\x1B" "F", -1, false},  // the move list, Esc, the message again
        {ext + "H" + ext + "P" + ext + "K" + ext + "M?\x1B" "F", -1, false},  // nothing
        {"xF", 0, true},           // any other key deals a new board
        {"\rF", 0, true},
        {"nF", 0, true},
    };
    for (const Case& c : cases) {
        Engine e = finished_game(4);
        const Engine over = e;
        MemoryConsole con;
        GameLoop g(e, con);
        SCOPED_TRACE(c.keys);
        con.push_keys("x");  // typed before the message: dropped
        // One key at each wait, as a player answers what the screen shows.
        std::size_t next = 0;
        con.on_wait = [&](MemoryConsole& m) {
            if (next >= c.keys.size()) return;
            const auto key = static_cast<uint8_t>(c.keys[next++]);
            if (key != 0) return m.push_key(key);
            const auto code = static_cast<uint8_t>(c.keys[next++]);
            if (code == platform::scan::kClick) return m.push_click(30, 9);
            m.push_key(platform::kExtendedKey + code);
        };
        EXPECT_NO_THROW(GAME_LOOP(g));
        EXPECT_EQ(next, c.keys.size());
        if (c.dealt_again) {
            EXPECT_EQ(e.MOVE_COUNT, 0) << c.keys;
            EXPECT_NE(e.BOARD, over.BOARD) << c.keys;
        } else if (c.moves_left >= 0) {
            EXPECT_EQ(e.START_BOARD, saved.START_BOARD) << c.keys;
            EXPECT_EQ(e.MOVE_COUNT, c.moves_left) << c.keys;
        } else {
            EXPECT_EQ(e.MOVE_COUNT, over.MOVE_COUNT + 1 + c.moves_left) << c.keys;
            EXPECT_EQ(e.START_BOARD, over.START_BOARD) << c.keys;
        }
    }
    Engine fini;
    EXPECT_EQ(LOAD_GAME(fini, dir + "fini", saved.MARKER_COL, saved.MARKER_ROW), 0);
    EXPECT_TRUE(GAME_OVER(fini));
}

// F1 and F2 give back the screen they covered, the figures that the panel
// of the side to move keeps from its previous move included.
TEST(EndOfGame, APageGivesBackTheScreenItCovered) {
    Engine e = finished_game(4);
    e.IS_COMPUTER = {true, true};
    e.NODES = 1234;
    MemoryConsole con;
    DRAW_SCREEN(con);
    e.SIDE = kOtherSide[e.SIDE];
    DRAW_PANELS(e, con);  // as the side to move drew it when it last played
    e.SIDE = kOtherSide[e.SIDE];
    GameLoop g(e, con);
    std::vector<std::string> screens;
    con.on_key_read = [&](MemoryConsole& m) {
        std::string text;
        for (int y = 1; y <= 24; ++y) text += m.line_text(y) + "\n";
        screens.push_back(text);
    };
    const std::vector<int> keys = {platform::kExtendedKey + ';', 'x', platform::kExtendedKey + '<',
                                   platform::kEscapeKey, 'F'};
    std::size_t next = 0;
    con.on_wait = [&](MemoryConsole& m) {
        if (next < keys.size()) m.push_key(keys[next++]);
    };
    GAME_LOOP(g);
    ASSERT_EQ(screens.size(), 5u);
    EXPECT_NE(screens[0].find("  1234"), std::string::npos);
    EXPECT_EQ(screens[2], screens[0]);
    EXPECT_EQ(screens[4], screens[0]);
}

// F3 plays the moves taken back again, in order, until a different move.
TEST_F(ConsoleGame, RedoPlaysAgainWhatTakeBacksRemoved) {
    e.IS_COMPUTER[1] = false;
    // The third move is not the square right of the marker, which the
    // keys take instead after a take-back.
    int right = 0;
    for (int i = 0; i < 3; ++i) {
        MoveList moves;
        GEN_MOVES(e.BOARD, e.MARKER, moves);
        right = e.MARKER + 10;
        int pick = 0;
        while (i == 2 && moves.square[pick] == right) ++pick;
        play_move(e, moves.square[pick]);
    }
    ASSERT_LT(e.START_BOARD[right], kEmpty);
    const Engine three = e;
    std::vector<int> moves_seen;
    con.on_key_read = [&](MemoryConsole&) { moves_seen.push_back(e.MOVE_COUNT); };
    const int f3 = platform::kExtendedKey + '=';
    con.push_keys("rr");
    for (int i = 0; i < 3; ++i) con.push_key(f3);
    con.push_keys("r");
    con.push_key(platform::kExtendedKey + 'M');
    con.push_keys("\r");
    con.push_key(f3);  // nothing left to play again
    con.push_keys("Fo");
    g.cursor_col = e.MARKER_COL;
    g.cursor_row = e.MARKER_ROW;
    GAME_LOOP(g);
    EXPECT_EQ(moves_seen, (std::vector<int>{3, 2, 1, 2, 3, 3, 2, 2, 3, 3, 3}));
    EXPECT_EQ(std::vector<int>(three.HISTORY.begin() + 1, three.HISTORY.begin() + 3),
              std::vector<int>(e.HISTORY.begin() + 1, e.HISTORY.begin() + 3));
    EXPECT_EQ(e.HISTORY[3], right);
}

// N and F ask before moves are lost; only O goes on. A saved game is not asked about.
TEST_F(ConsoleGame, NAndFAskBeforeUnsavedMovesAreLost) {
    e.IS_COMPUTER[1] = false;
    const std::string question = "Abandonner la partie en cours ? (O/N)";
    std::vector<std::string> line22;
    con.on_key_read = [&](MemoryConsole& m) { line22.push_back(m.line_text(22).substr(9, question.size())); };
    con.push_keys("8\rnnf");
    con.push_key(platform::kEscapeKey);
    con.push_keys("no");
    con.push_keys("F");
    GAME_LOOP(g);
    ASSERT_EQ(line22.size(), 9u);
    for (int i : {3, 5, 7}) EXPECT_EQ(line22[i], question) << i;
    EXPECT_NE(line22[8], question);  // a new deal: nothing to lose
    EXPECT_EQ(e.MOVE_COUNT, 0);
}

TEST_F(ConsoleGame, TheComputersMoveIsNamedUntilTheNextKey) {
    quick_computer();
    std::vector<std::string> line22;
    con.on_key_read = [&](MemoryConsole& m) { line22.push_back(m.line_text(22).substr(9, 30)); };
    con.push_keys("8\r4rF");
    GAME_LOOP(g);
    ASSERT_EQ(line22.size(), 5u);
    const int s = e.HISTORY[2];
    const std::string note = "ORDI prend " + square_name(square_col(s), square_row(s)) + " : " +
                             COIN_LABEL[e.START_BOARD[s]];
    EXPECT_EQ(line22[2].substr(0, note.size()), note);
    EXPECT_EQ(line22[3], std::string(30, ' '));
}

TEST(MoveList, OneLinePerMoveWithBothScoresAfterIt) {
    Engine e;
    e.random.seed(3);
    NEW_GAME(e);
    const Board dealt = e.BOARD;
    play_move(e, square_index(5, 4));
    MoveList moves{};
    GEN_MOVES(e.BOARD, e.MARKER, moves);
    play_move(e, moves.square[0]);
    const std::vector<std::string> lines = move_list_lines(e);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "  1   Joueur 1   E4     " + std::string(COIN_LABEL[dealt[square_index(5, 4)]]) + "     " +
                            "  " + tenths(COIN_VALUE[dealt[square_index(5, 4)]]) + "   " + "  " + tenths(0));
    EXPECT_EQ(lines[1].substr(0, 20), "  2   Joueur 2   " + square_name(square_col(moves.square[0]), square_row(moves.square[0])) + " ");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 6), tenths(e.SCORE[1]));
}

}  // namespace
}  // namespace coinboard
