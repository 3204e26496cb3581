#include "coinboard/game_loop.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "coinboard/engine/computer.h"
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
        con.push_keys("f");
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
    // Enter on the empty centre does nothing; F1 does nothing; h is "up".
    con.push_keys("\r");
    con.push_key(platform::kExtendedKey + ';');
    con.push_keys("h");
    std::vector<int> moves_seen;
    con.on_key_read = [&](MemoryConsole&) { moves_seen.push_back(e.MOVE_COUNT); };
    con.push_keys("\rRF");
    GAME_LOOP(g);
    // The human's move and the computer's reply were both on the board.
    ASSERT_EQ(moves_seen.size(), 6u);
    EXPECT_EQ(moves_seen[3], 0);
    EXPECT_EQ(moves_seen[4], 2);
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
    con.push_keys("rF");
    GAME_LOOP(g);
    // The computer opened, "R" took it back, and it played the same move again.
    EXPECT_EQ(moves_seen, (std::vector<int>{1, 1}));
}

TEST_F(ConsoleGame, NewGameDealsAgainAndKeepsTheSettings) {
    e.IS_COMPUTER[1] = false;
    e.DEPTH[0] = 4;
    const Board first = e.BOARD;
    con.push_keys("8\rn");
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
    con.push_keys("om");
    con.push_line("1");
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
    con.push_keys("f");
    GAME_LOOP(g);
    EXPECT_TRUE(over_at_message);
    EXPECT_GT(moves_at_message, 10);
    EXPECT_EQ(message.substr(0, 5), "J'ai ");
    EXPECT_NE(message.find("< Appuyez sur une touche... >"), std::string::npos);
    // After the message a new board was dealt before "F" ended the loop.
    EXPECT_EQ(e.MOVE_COUNT, 0);
    EXPECT_EQ(con.line_text(22).substr(9, 50), std::string(50, ' '));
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
    con.push_keys("F");
    GAME_LOOP(g);
    ASSERT_EQ(cursor.size(), 9u);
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
        if (m.keys_left() == 1) {
            shown = m.line_text(22).substr(9, 30);
            cursor = {g.cursor_col, g.cursor_row};
        }
    };
    con.push_keys("?F");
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
    con.push_keys("8\r6F");
    const auto start = std::chrono::steady_clock::now();
    GAME_LOOP(g);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(thinking_shown);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(moves_seen, (std::vector<int>{0, 0, 2, 2}));
    Engine replayed = e;
    REPLAY(replayed, 2);
    EXPECT_EQ(replayed.BOARD, e.BOARD);
    EXPECT_EQ(std::abs(square_col(e.HISTORY[2]) - 5) <= 1 && std::abs(square_row(e.HISTORY[2]) - 4) <= 1, true);
    EXPECT_GT(e.NODES, 0u);
    // The thinking line is gone.
    EXPECT_EQ(con.line_text(22).substr(9, 56), std::string(56, ' '));
}

}  // namespace
}  // namespace coinboard
