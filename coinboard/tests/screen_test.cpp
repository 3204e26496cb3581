#include "coinboard/screen.h"

#include <string>

#include <gtest/gtest.h>

namespace coinboard {
namespace {

using platform::MemoryConsole;
using platform::TextCell;
using namespace platform::colour;

// Turns the 1-based column into a string offset. Characters come back as code page 437 bytes, so
// expected texts use escapes such as \xDB.
std::string text_at(const MemoryConsole& con, int x, int y, std::size_t length) {
    return con.line_text(y).substr(x - 1, length);
}

// The screen at the first human turn of a new game with the defaults.
class FirstScreen : public ::testing::Test {
protected:
    // The fixed seed makes the deal repeatable, and the defaults are set before NEW_GAME. The
    // cursor is drawn after the board, whose centre it covers, and the panels come last because
    // one test checks the attribute they leave behind.
    void SetUp() override {
        set_defaults(e);
        e.random.seed(7);
        NEW_GAME(e);
        DRAW_SCREEN(con);
        DRAW_BOARD(e, con);
        DRAW_CURSOR(e, con, 5, 5);
        DRAW_PANELS(e, con);
    }
    void expect_colours(int x, int y, int length, int fg, int bg) {
        for (int i = 0; i < length; ++i) {
            const TextCell& c = con.cell(x + i, y);
            EXPECT_EQ(c.foreground(), fg) << "at " << x + i << "," << y;
            EXPECT_EQ(c.background(), bg) << "at " << x + i << "," << y;
        }
    }
    Engine e;
    MemoryConsole con;
};

TEST_F(FirstScreen, FrameHasLettersRowNumbersAndMenuBar) {
    EXPECT_FALSE(con.cursor_visible());
    EXPECT_EQ(con.cursor_start_line(), 32);
    EXPECT_EQ(text_at(con, 1, 1, 58), "      A     B     C     D     E     F     G     H     I   ");
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(text_at(con, 1, 2 * i + 1, 2), std::string(1, ' ').append(1, char('0' + i)));
    expect_colours(1, 3, 2, kWhite, kBlack);

    // The blanks around an item belong to it and carry its colours. " (S)auve " is 9 characters
    // from column 3, so it ends at column 11 and the gap checked below is columns 12 to 14.
    struct Item {
        int x;
        const char* text;
    } menu[] = {{3, " (S)auve "},   {15, " (C)harge "},  {28, " (R)etour "},
                {41, " (N)ouveau "}, {55, " (O)ptions "}, {69, " (F)in "}};
    for (const Item& item : menu) {
        const int length = static_cast<int>(std::string(item.text).size());
        EXPECT_EQ(text_at(con, item.x, 24, length), item.text);
        expect_colours(item.x, 24, length, kBlue, kLightGrey);
    }
    // Between the items the bar is not drawn.
    expect_colours(12, 24, 3, kWhite, kBlack);
}

TEST_F(FirstScreen, BoardHasItsGridAndColouredCoinLabels) {
    // The grid lines of code page 437 cover columns 4 to 58, lines 2 to 20.
    EXPECT_EQ(text_at(con, 4, 2, 8), "\xC5\xC4\xC4\xC4\xC4\xC4\xC5\xC4");
    EXPECT_EQ(con.cell(58, 20).character, 0xC5);
    EXPECT_EQ(con.cell(4, 3).character, 0xB3);
    EXPECT_EQ(con.cell(59, 3).character, ' ');
    EXPECT_EQ(con.cell(4, 21).character, ' ');
    // 55 columns: nine squares of 6, plus the closing line, from column 4 to column 58.
    expect_colours(4, 2, 55, kWhite, kBlue);

    // Indexed by coin code: 0 to 2 are green, 3 to 5 red, 6 and 7 yellow.
    const int expected_colour[8] = {kLightGreen, kLightGreen, kLightGreen, kLightRed,
                                    kLightRed,   kLightRed,   kYellow,     kYellow};
    for (int col = 1; col <= 9; ++col)
        for (int row = 1; row <= 9; ++row) {
            // The centre has no coin and is covered by the cursor, which has a test of its own.
            if (col == 5 && row == 5) continue;
            const uint8_t k = e.BOARD[square_index(col, row)];
            // Stops the test before k is used as an index, since kEmpty lies past the end of
            // expected_colour.
            ASSERT_LT(k, kEmpty);
            EXPECT_EQ(text_at(con, 6 * col, 2 * row + 1, 3), COIN_LABEL[k]) << col << "," << row;
            expect_colours(6 * col, 2 * row + 1, 3, expected_colour[k], kBlue);
            // Each letter stands over the middle of its column's labels.
            EXPECT_EQ(con.cell(6 * col + 1, 1).character, 'A' + col - 1);
        }
}

TEST_F(FirstScreen, CursorOnTheEmptyMarkerShowsBlinkingBlueBlocksOnCyan) {
    EXPECT_EQ(text_at(con, 30, 11, 3), "\xDB\xDB\xDB");
    for (int x = 30; x <= 32; ++x) {
        EXPECT_EQ(con.cell(x, 11).foreground(), kBlue);
        EXPECT_EQ(con.cell(x, 11).background(), kCyan);
        EXPECT_TRUE(con.cell(x, 11).blinks());
    }
    // The cell just left of the label must not blink, so the cursor is exactly as wide as the
    // label on that side.
    EXPECT_FALSE(con.cell(29, 11).blinks());
}

TEST_F(FirstScreen, PanelsShowKindScoreAndTheWaitingComputersFigures) {
    EXPECT_EQ(text_at(con, 61, 2, 6), "JOUEUR");
    expect_colours(61, 2, 6, kGreen, kBlack);  // side 0 is to move
    EXPECT_EQ(text_at(con, 71, 2, 6), " ORDI ");
    expect_colours(71, 2, 6, kWhite, kBlack);
    EXPECT_EQ(text_at(con, 60, 4, 6), "   0.0");
    EXPECT_EQ(text_at(con, 70, 4, 6), "   0.0");
    expect_colours(60, 4, 6, kYellow, kBlack);

    // Side 0 is human, so the line where side 1 names its algorithm is blank.
    EXPECT_EQ(text_at(con, 60, 6, 9), "         ");
    // The coordinates are strings because a row of this array has a single element type; stoi
    // turns them back into numbers below.
    const char* side1[][3] = {{"70", "6", "IterPVS  "}, {"70", "7", "Prof:10 "}, {"72", "9", "Eval"},
                              {"70", "10", "   0.0"},   {"72", "12", "Noeuds"},  {"71", "13", "     0   "},
                              {"71", "15", "Branches"}, {"71", "16", "     0   "}, {"71", "18", "Feuilles"},
                              {"71", "19", "     0   "}};
    for (auto& [x, y, text] : side1) {
        EXPECT_EQ(text_at(con, std::stoi(x), std::stoi(y), std::string(text).size()), text) << x << "," << y;
        expect_colours(std::stoi(x), std::stoi(y), static_cast<int>(std::string(text).size()), kWhite, kBlack);
    }
    // The dialogue line is written in white on black after the panels.
    EXPECT_EQ(con.attribute(), 0x0F);
}

TEST(Panel, EvalShowsTenthsOrTheDecidedEnds) {
    // Values are tenths, and from 16500 up or -16500 down the panel shows a word in place of a
    // number. -5 must keep its sign, although -5 / 10 is 0 in whole numbers. The literal with \x82
    // is split in two because the f that follows would otherwise be read as part of the escape.
    struct Case {
        int16_t eval;
        const char* shown;
        // Takes precedence over the value: -1234 shows as -123.4 when the search ended, and as
        // dashes when it was stopped.
        bool stopped = false;
    } cases[] = {{0, "   0.0"},      {125, "  12.5"},   {-5, "  -0.5"},  {-1234, "-123.4"},
                 {16499, "1649.9"},  {16500, "  Vict"}, {16503, "  Vict"}, {-16499, "-1649.9"},
                 {-16500, "  D\x82" "f."},
                 // A search stopped before its end has no value to show.
                 {0, "    --  ", true}, {-1234, "    --  ", true}};
    for (const Case& c : cases) {
        Engine e;
        MemoryConsole con;
        e.LAST_EVAL = c.eval;
        e.LAST_STOPPED = c.stopped;
        e.SIDE = 0;  // side 1, a computer, has just played
        DRAW_PANEL(e, con, 1);
        EXPECT_EQ(text_at(con, 70, 10, std::string(c.shown).size()), c.shown) << c.eval;
    }
}

TEST(Panel, ScoresAndCountersTakeTheRoomTheyNeed) {
    Engine e;
    MemoryConsole con;
    e.IS_COMPUTER = {true, true};
    e.ALGORITHM = {kScoutLetter, kMinimaxLetter};
    e.DEPTH = {255, 3};
    e.SCORE = {125, 12345};
    e.NODES = 1234567;
    // Makes side 0 the one that has just played, so the node count goes into its panel and not
    // into side 1's.
    e.SIDE = 1;
    DRAW_PANELS(e, con);
    EXPECT_EQ(text_at(con, 60, 4, 6), "  12.5");
    // 12345 tenths need all six columns, and the blank after them is checked too.
    EXPECT_EQ(text_at(con, 70, 4, 7), "1234.5 ");
    EXPECT_EQ(text_at(con, 60, 6, 9), "Scout    ");
    EXPECT_EQ(text_at(con, 60, 7, 9), "Prof:255 ");
    EXPECT_EQ(text_at(con, 61, 13, 10), "1234567   ");
    // The algorithm's name is drawn even for the side to move; only the figures below it wait.
    EXPECT_EQ(text_at(con, 70, 6, 9), "Minimax  ");
    // Side 1 is to move: its figure lines are left as they were.
    EXPECT_EQ(text_at(con, 70, 7, 10), std::string(10, ' '));
    EXPECT_EQ(con.cell(71, 2).foreground(), kGreen);
}

TEST(Panel, AComputerThatIsToMoveKeepsItsFiguresAndAHumanIsBlanked) {
    Engine e;
    MemoryConsole con;
    e.IS_COMPUTER = {true, false};
    // Side 1 is to move, so this draw puts 99 into side 0's panel for the steps that follow.
    e.SIDE = 1;
    e.NODES = 99;
    DRAW_PANEL(e, con, 0);
    EXPECT_EQ(text_at(con, 61, 13, 9), "    99   ");

    e.SIDE = 0;
    // Must not appear: with side 0 to move, its panel still shows the 99 of its previous search.
    e.NODES = 5;
    DRAW_PANEL(e, con, 0);
    EXPECT_EQ(text_at(con, 61, 13, 9), "    99   ");

    e.IS_COMPUTER[0] = false;
    DRAW_PANEL(e, con, 0);
    EXPECT_EQ(text_at(con, 61, 2, 6), "JOUEUR");
    for (int y = 6; y <= 19; ++y) EXPECT_EQ(text_at(con, 60, y, 10), std::string(10, ' ')) << "line " << y;
}

TEST(Cursor, ColourFollowsTheCoinUnderIt) {
    const int expected[9] = {kLightGreen, kLightGreen, kLightGreen, kLightRed, kLightRed,
                             kLightRed,   kYellow,     kYellow,     kBlue};
    // Runs up to and including kEmpty, so the empty square is tested along with the coins.
    for (uint8_t k = 0; k <= kEmpty; ++k) {
        Engine e;
        MemoryConsole con;
        e.BOARD = BOARD_TEMPLATE;
        e.BOARD[square_index(2, 3)] = k;
        DRAW_CURSOR(e, con, 2, 3);
        // 0x30 is the cyan background and 0x80 the blink bit; only the foreground depends on the
        // coin.
        EXPECT_EQ(con.cell(12, 7).attribute, 0x30 | expected[k] | 0x80) << int(k);
        EXPECT_EQ(text_at(con, 12, 7, 3), k == kEmpty ? "\xDB\xDB\xDB" : COIN_LABEL[k]);
        // The mask drops the background bits. What must hold is that later text is white and does
        // not blink.
        EXPECT_EQ(con.attribute() & 0x8F, kWhite);
    }
}

// Up to six digits are right-aligned in six columns with three blanks after them, and seven to
// nine digits start at the left edge. Longer counts are cut, not rounded, to millions, then to
// larger units once eight digits no longer suffice: 99999999999999 gives 99999999M, while one more
// needs nine digits in millions and becomes 100000G.
TEST(Panel, CountersFitTheirNineColumns) {
    const struct {
        uint64_t value;
        const char* shown;
    } cases[] = {
        {0, "     0   "},
        {99, "    99   "},
        {999999, "999999   "},
        {1234567, "1234567  "},
        {99999999, "99999999 "},
        {999999999, "999999999"},
        {1000000000, "    1000M"},
        {1479212771, "    1479M"},
        {2847123456, "    2847M"},
        {99999999999999, "99999999M"},
        {100000000000000, "  100000G"},
        {UINT64_MAX, "18446744T"},
    };
    for (const auto& c : cases) EXPECT_EQ(counter_text(c.value), c.shown) << c.value;
}

TEST(Panel, EveryFieldCoversThePreviousFigure) {
    Engine e;
    MemoryConsole con;
    e.IS_COMPUTER = {true, true};
    e.SIDE = 0;  // side 1 has just played
    // The first draw uses wide values and the second short ones, without clearing the console
    // between them, so a field that did not pad to its full width would leave old digits behind.
    e.DEPTH[1] = 100;
    e.LAST_EVAL = -16499;
    e.NODES = 999999999;
    e.BRANCHES = 2847123456;
    e.LEAVES = 12345678;
    DRAW_PANEL(e, con, 1);
    EXPECT_EQ(text_at(con, 70, 7, 10), "Prof:100  ");
    EXPECT_EQ(text_at(con, 70, 10, 8), "-1649.9 ");
    EXPECT_EQ(text_at(con, 71, 13, 9), "999999999");
    EXPECT_EQ(text_at(con, 71, 16, 9), "    2847M");
    EXPECT_EQ(text_at(con, 71, 19, 9), "12345678 ");

    e.DEPTH[1] = 8;
    e.LAST_EVAL = 5;
    e.NODES = e.BRANCHES = e.LEAVES = 7;
    DRAW_PANEL(e, con, 1);
    EXPECT_EQ(text_at(con, 70, 7, 10), "Prof:8    ");
    EXPECT_EQ(text_at(con, 70, 10, 8), "   0.5  ");
    for (int y : {13, 16, 19}) EXPECT_EQ(text_at(con, 71, y, 9), "     7   ") << "line " << y;

    // Nothing is left of a nine-digit count when the side becomes human.
    e.NODES = 999999999;
    // Puts the nine-digit count back on the console, so the blanking that follows has something to
    // remove.
    DRAW_PANEL(e, con, 1);
    e.IS_COMPUTER[1] = false;
    DRAW_PANEL(e, con, 1);
    for (int y = 6; y <= 19; ++y) EXPECT_EQ(text_at(con, 70, y, 10), std::string(10, ' ')) << "line " << y;
}

}  // namespace
}  // namespace coinboard

namespace coinboard {
namespace {

// The names of the sides, the move line's too, and the game's state under
// the panels, in play and at the end.
TEST(Panel, NamesTheSidesAndShowsTheMoveTheCoinsLeftOrTheResult) {
    struct Case {
        bool computer0, computer1;
        int16_t score0, score1;
        bool over;
        const char* title0;
        const char* title1;
        const char* line20;
        const char* line21;
    } cases[] = {
        {false, true, 0, 0, false, "JOUEUR  ", " ORDI   ", "Coup 2", "Reste 79.0"},
        {true, true, 0, 0, false, "ORDI 1  ", "ORDI 2  ", "Coup 2", "Reste 79.0"},
        {false, false, 0, 0, false, "JOUEUR 1", "JOUEUR 2", "Coup 2", "Reste 79.0"},
        {false, true, 502, 587, true, "JOUEUR  ", " ORDI   ", "Fin : 50.2 - 58.7", "ORDI gagne"},
        {true, false, 502, 87, true, " ORDI   ", "JOUEUR  ", "Fin : 50.2 - 8.7", "ORDI gagne"},
        {true, true, 502, 587, true, "ORDI 1  ", "ORDI 2  ", "Fin : 50.2 - 58.7", "ORDI 2 gagne"},
        {false, false, 1234, 5, true, "JOUEUR 1", "JOUEUR 2", "Fin : 123.4 - 0.5", "JOUEUR 1 gagne"},
        {false, true, 300, 300, true, "JOUEUR  ", " ORDI   ", "Fin : 30.0 - 30.0", "Partie nulle"},
    };
    for (const Case& c : cases) {
        // A franc on every square but the centre, one of them taken: 79 F left.
        Engine e;
        e.BOARD = BOARD_TEMPLATE;
        // Only cells that hold 0 in the template are filled, so the borders and the centre stay as
        // they are. That makes 80 coins, and emptying square 55 leaves 79.
        for (int s = 12; s <= 100; ++s)
            if (e.BOARD[s] == 0) e.BOARD[s] = 3;
        e.BOARD[55] = kEmpty;
        e.MOVE_COUNT = 1;
        if (c.over) {
            // The marker in a corner with every square around it empty.
            for (int s : {12, 13, 22, 23}) e.BOARD[s] = kEmpty;
            // From square 12 the neighbours inside the board are 13, 22 and 23. With those empty
            // there is no coin to move to, so the game counts as over.
            set_marker(e, 12);
            e.MOVE_COUNT = 40;
        }
        e.IS_COMPUTER = {c.computer0, c.computer1};
        e.SCORE = {c.score0, c.score1};
        MemoryConsole con;
        // Longer texts drawn before are covered.
        for (int y : {2, 20, 21}) {
            con.goto_xy(60, y);
            // Twenty characters from column 60 reach column 79, the last one compared below, so a
            // title or state line that is not padded leaves x's in view.
            con.write(std::string(20, 'x'));
        }
        DRAW_PANELS(e, con);
        const std::string what = std::to_string(c.computer0) + std::to_string(c.computer1) + " " + c.line20;
        EXPECT_EQ(text_at(con, 61, 2, 8), c.title0) << what;
        EXPECT_EQ(text_at(con, 71, 2, 8), c.title1) << what;
        // Pads the expected text with blanks to 19 columns, so the comparison also proves that the
        // rest of the line was cleared.
        EXPECT_EQ(text_at(con, 61, 20, 19), (c.line20 + std::string(19, ' ')).substr(0, 19)) << what;
        EXPECT_EQ(text_at(con, 61, 21, 19), (c.line21 + std::string(19, ' ')).substr(0, 19)) << what;
        EXPECT_EQ(con.cell(61, 20).foreground(), c.over ? kYellow : kWhite) << what;
        EXPECT_EQ(con.attribute(), 0x0F) << what;
    }
}

// A side is numbered only when both are of the same kind, in the totals and in the winner's name
// alike. Equal scores name no winner.
TEST(Result, NamesBothTotalsAndTheWinner) {
    Engine e;
    e.IS_COMPUTER = {false, true};
    e.SCORE = {502, 587};
    EXPECT_EQ(result_text(e), "JOUEUR 50.2 - ORDI 58.7 : ORDI gagne");
    e.IS_COMPUTER = {true, true};
    EXPECT_EQ(result_text(e), "ORDI 1 50.2 - ORDI 2 58.7 : ORDI 2 gagne");
    e.IS_COMPUTER = {false, false};
    e.SCORE = {5, 5};
    EXPECT_EQ(result_text(e), "JOUEUR 1 0.5 - JOUEUR 2 0.5 : partie nulle");
}

}  // namespace
}  // namespace coinboard
