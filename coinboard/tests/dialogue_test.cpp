#include "coinboard/dialogue.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "coinboard/game_file.h"

namespace coinboard {
namespace {

using platform::MemoryConsole;

// Cuts off the nine columns left of column 10, where the prompts start. The 71 characters that
// remain reach the end of the line, so a wiped dialogue line equals 71 spaces.
std::string line22(const MemoryConsole& con) { return con.line_text(22).substr(9); }

// Leading blanks are skipped and the number must end at a blank or at the end of the line, so "266
// rest" gives 266 while "12abc" and "1.5" are refused. Decimals must fit 16 signed bits.
// Hexadecimal after $ may use all 16 bits and wraps to signed, so $ffff is -1 and $10000 is
// refused.
TEST(Dialogue, ParseIntegerReadsTheNumberFormsOfATypedLine) {
    struct Case {
        const char* line;
        bool ok;
        int value;
    } cases[] = {
        {"6", true, 6},         {"  266 rest", true, 266}, {"\t-246", true, -246}, {"+7", true, 7},
        {"$1F", true, 31},      {"$ffff", true, -1},      {"-32768", true, -32768}, {"32767", true, 32767},
        {"", false, 0},         {"   ", false, 0},        {"abc", false, 0},       {"12abc", false, 0},
        {"$", false, 0},        {"-", false, 0},          {"$G", false, 0},        {"32768", false, 0},
        {"$10000", false, 0},   {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(parse_integer(c.line, value), c.ok) << '"' << c.line << '"';
        // The zeros beside refused lines are only fillers: the value is compared just for accepted
        // input.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(Dialogue, SetupAcceptsLowerCaseAndSetsAlgorithmAndDepth) {
    Engine e;
    MemoryConsole con;
    std::vector<std::string> prompts;
    // Runs before each key is taken, so entry n is the line as it stood when key n was about to be
    // read. The reads here are x, o, p, 6, Enter, 1, 5, Enter, which puts the empty depth prompt
    // at index 3 and the empty time prompt at index 5.
    con.on_key_read = [&](MemoryConsole& c) { prompts.push_back(line22(c)); };
    con.push_keys("xop");  // x is refused and asked again
    con.push_line("6");
    con.push_line("15");
    SETUP_PLAYER(e, con, 0);
    EXPECT_TRUE(e.IS_COMPUTER[0]);
    EXPECT_EQ(e.ALGORITHM[0], kPvSearchLetter);
    EXPECT_EQ(e.DEPTH[0], 6);
    EXPECT_EQ(e.TIME_LIMIT[0], 15);
    // Stops the test before the indexing below could run past the end of the vector.
    ASSERT_GE(prompts.size(), 7u);
    const std::string first = "Joueur 1: (H)umain ou (O)rdinateur ?";
    EXPECT_EQ(prompts[0].substr(0, first.size()), first);
    EXPECT_EQ(prompts[1].substr(0, first.size()), first);
    // The algorithm prompt covers the first one completely.
    EXPECT_EQ(prompts[2].substr(0, 70), "(M)inimax  (A)lphaBeta  (S)cout  (P)VSearch  (I)terPVS  (X) Expert    ");
    // The padding shows that no letters of the longer algorithm prompt are left behind: 12
    // characters of prompt and 48 spaces make the 60 compared.
    EXPECT_EQ(prompts[3].substr(0, 60), "Profondeur: " + std::string(48, ' '));
    EXPECT_EQ(prompts[5].substr(0, 60), "Temps (s): " + std::string(49, ' '));
    EXPECT_EQ(line22(con), std::string(71, ' '));
}

// Every prompt shows the line after it as it is typed, with the text
// cursor visible behind it; Backspace erases, and a line longer than the
// room left scrolls within line 22, the last column kept free.
TEST(Dialogue, EveryPromptShowsWhatIsTypedWithTheCursor) {
    const std::string file_prompt = "Nom du fichier (8 caract\x8Ares sans extension) : ";
    struct Case {
        const char* what;
        std::string prompt;
        std::function<void(MemoryConsole&)> ask;
    } cases[] = {
        {"save", file_prompt, [](MemoryConsole& c) { Engine e; std::string note; ASK_SAVE(e, c, note); }},
        {"load", file_prompt, [](MemoryConsole& c) { Engine e; int col = 5, row = 5; std::string note; ASK_LOAD(e, c, col, row, note); }},
        {"depth", "Profondeur: ", [](MemoryConsole& c) { ask_depth(c); }},
        {"time", "Temps (s): ", [](MemoryConsole& c) { ask_time_limit(c); }},
    };
    std::string long_line;
    for (int i = 0; i < 90; ++i) long_line += static_cast<char>('a' + i % 26);
    for (const Case& c : cases) {
        // With the 12 characters of "Profondeur: " the room is 57, so of the 90 letters typed the
        // last 57 stay in view and the cursor stands in column 79.
        const std::size_t room = 79 - 10 - c.prompt.size();  // the columns left before the cursor's
        // Backspace takes back one character, so "ab", Backspace, "cd" leaves "acd"; on an empty
        // line it does nothing, and the x typed after it is kept.
        const std::pair<std::string, std::string> typings[] = {
            {"ab\bcd", "acd"}, {"\b\bx", "x"}, {long_line, long_line.substr(long_line.size() - room)}};
        for (const auto& [keys, shown] : typings) {
            MemoryConsole con;
            con.set_cursor_shape(32, 32);  // hidden, as the game keeps it
            con.push_keys(keys);
            // Esc ends each of these dialogues without an answer, so one script serves them all
            // and no file is written or read.
            con.push_key(platform::kEscapeKey);
            std::string line;
            bool visible = false;
            int x = 0, y = 0;
            con.on_key_read = [&](MemoryConsole& m) {
                if (m.keys_left() != 1) return;  // Esc is read next
                line = m.line_text(22);
                visible = m.cursor_visible();
                x = m.where_x();
                y = m.where_y();
            };
            c.ask(con);
            const std::string expected = c.prompt + shown;
            EXPECT_EQ(line, std::string(9, ' ') + expected + std::string(71 - expected.size(), ' ')) << c.what << " " << keys;
            EXPECT_TRUE(visible) << c.what;
            EXPECT_EQ(x, 10 + static_cast<int>(expected.size())) << c.what << " " << keys;
            EXPECT_EQ(y, 22) << c.what;
            EXPECT_FALSE(con.cursor_visible()) << c.what;  // hidden again after
        }
    }
}

// Only "h" is queued, so a further question about algorithm, depth or time would run out of keys
// and throw. The letter and depth expected are those a new Engine starts with.
TEST(Dialogue, HumanKeepsTheSidesLetterAndDepth) {
    Engine e;
    MemoryConsole con;
    con.push_keys("h");
    SETUP_PLAYER(e, con, 1);
    EXPECT_FALSE(e.IS_COMPUTER[1]);
    EXPECT_EQ(e.ALGORITHM[1], kIterPvsLetter);
    EXPECT_EQ(e.DEPTH[1], 10);
}

// The number is cut to its low byte and a result of 0 is refused: 266 is 256 + 10 and gives 10,
// -246 + 256 gives 10 too, while 512 leaves 0 and is asked again.
TEST(Dialogue, DepthKeepsTheLowEightBitsAndAsksAgainForAMistake) {
    struct Case {
        std::vector<const char*> lines;
        // A negative depth marks a case whose lines are all refused.
        int depth;
    } cases[] = {
        {{"266"}, 10},  {{"  7 et la suite"}, 7}, {{"-246"}, 10},      {{"$FF"}, 255},
        {{"0", "abc", "", "512", "3"}, 3},      {{"1e3", "$"}, -1},
    };
    for (const Case& c : cases) {
        MemoryConsole con;
        for (const char* line : c.lines) con.push_line(line);
        if (c.depth < 0) {
            // Only refused entries: the dialogue waits for another line.
            EXPECT_THROW(ask_depth(con), std::runtime_error);
            continue;
        }
        EXPECT_EQ(ask_depth(con), c.depth) << c.lines.front();
        // An empty queue proves that each refused line was consumed and the accepted one was read
        // through its Enter.
        EXPECT_EQ(con.keys_left(), 0u);
    }
}

// Unlike the depth, a blank line is an answer here and means 0. Values outside 0 to 3600 are
// refused, not cut to fit, and hexadecimal is accepted, so after three refusals "$10" gives 16.
TEST(Dialogue, TimeLimitIsZeroTo3600SecondsAndAsksAgainForAMistake) {
    struct Case {
        std::vector<const char*> lines;
        int seconds;
    } cases[] = {
        {{"0"}, 0},  {{"3600"}, 3600}, {{" 30 s"}, 30}, {{"3601", "-1", "x", "$10"}, 16}, {{"  "}, 0}, {{"99999"}, -1},
    };
    for (const Case& c : cases) {
        MemoryConsole con;
        for (const char* line : c.lines) con.push_line(line);
        if (c.seconds < 0) {
            EXPECT_THROW(ask_time_limit(con), std::runtime_error);
            continue;
        }
        EXPECT_EQ(ask_time_limit(con), c.seconds) << c.lines.front();
        EXPECT_EQ(con.keys_left(), 0u);
    }
}

TEST(Dialogue, OptionsAsksBothSides) {
    Engine e;
    MemoryConsole con;
    // Upper and lower case are mixed on purpose, since both must be accepted. The order is fixed:
    // side, algorithm, depth and time for the first player, the same for the second, then who
    // gives the hint.
    con.push_keys("oI");
    con.push_line("8");
    con.push_line("0");
    con.push_keys("OS");
    con.push_line("4");
    con.push_line("60");
    con.push_keys("qx");  // q is refused and asked again
    std::vector<std::string> prompts;
    con.on_key_read = [&](MemoryConsole& c) { prompts.push_back(line22(c)); };
    // Shows that the true found after the dialogue comes from the x key and was not there before.
    EXPECT_FALSE(e.hint_by_expert);
    OPTIONS(e, con);
    EXPECT_EQ(e.IS_COMPUTER, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(e.ALGORITHM, (std::array<char, 2>{'I', 'S'}));
    EXPECT_EQ(e.DEPTH, (std::array<uint8_t, 2>{8, 4}));
    EXPECT_EQ(e.TIME_LIMIT, (std::array<uint16_t, 2>{0, 60}));
    EXPECT_TRUE(e.hint_by_expert);
    ASSERT_GE(prompts.size(), 2u);
    const std::string hint_prompt = "Conseil par : (A)lgorithme du joueur / (X) Expert";
    EXPECT_EQ(prompts[prompts.size() - 1].substr(0, 70), hint_prompt + std::string(70 - hint_prompt.size(), ' '));
    // The last two reads are q and x, so equal lines mean that the refused key left the prompt as
    // it was.
    EXPECT_EQ(prompts[prompts.size() - 2], prompts.back());
    EXPECT_EQ(line22(con), std::string(71, ' '));

    // A gives the hint back to the side's algorithm.
    con.push_keys("hha");
    OPTIONS(e, con);
    EXPECT_FALSE(e.hint_by_expert);
    EXPECT_EQ(e.IS_COMPUTER, (std::array<bool, 2>{false, false}));
}

class GameFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs that go on at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("coinboard_dialogue_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        set_defaults(e);
        // The seed has to be set before NEW_GAME for whatever the new game draws to be the same in
        // each run.
        e.random.seed(11);
        NEW_GAME(e);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Gives the full path without an extension, as a player would type it; the dialogue or
    // SAVE_GAME adds ".PRT".
    std::string name(const char* base) const { return (dir / base).string(); }

    std::filesystem::path dir;
    Engine e;
    MemoryConsole con;
};

TEST_F(GameFiles, SaveThenLoadGivesBackTheGameAndMovesTheCursor) {
    PLAY_HUMAN(e, 5, 4);
    PLAY_HUMAN(e, 6, 3);
    const Engine saved = e;
    std::string prompt;
    con.on_key_read = [&](MemoryConsole& c) { prompt = line22(c); };
    con.push_line(name("partie"));
    std::string note;
    EXPECT_TRUE(ASK_SAVE(e, con, note));
    // The literal is split after \x82 because the e that follows is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(note, "Partie sauv\x82" "e : " + name("partie") + ".PRT");
    EXPECT_EQ(prompt.substr(0, 47), "Nom du fichier (8 caract\x8Ares sans extension) : ");
    EXPECT_EQ(line22(con), std::string(71, ' '));

    std::ifstream in(name("partie") + ".PRT", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file has 111 bytes before the move count, one byte for the count and one per move, so
    // two moves make 111 + 1 + 2 = 114.
    ASSERT_EQ(bytes.size(), 114u);
    EXPECT_EQ(bytes[111], 2);
    EXPECT_EQ(bytes[112], square_index(5, 4));
    EXPECT_EQ(bytes[113], square_index(6, 3));

    Engine other;
    // A seed unlike the fixture's, so that a board equal to the saved one is the work of the load
    // and not of the same draw.
    other.random.seed(99);
    NEW_GAME(other);
    int col = 1, row = 1;
    con.push_line(name("partie"));
    EXPECT_TRUE(ASK_LOAD(other, con, col, row, note));
    EXPECT_EQ(note, "Partie charg\x82" "e : " + name("partie") + ".PRT");
    EXPECT_EQ(other.BOARD, saved.BOARD);
    EXPECT_EQ(other.SCORE, saved.SCORE);
    EXPECT_EQ(other.SIDE, 0);
    // The cursor goes to the last move of the loaded game, here 6, 3.
    EXPECT_EQ(col, 6);
    EXPECT_EQ(row, 3);
}

TEST_F(GameFiles, AFailedLoadShowsTheErrorLineAndKeepsTheGame) {
    std::ofstream(name("court") + ".PRT", std::ios::binary) << "abc";
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"absent", "Erreur 2 : fichier introuvable  < Appuyez sur une touche... >"},
        {"court", "Erreur 100 : fichier trop court  < Appuyez sur une touche... >"},
    };
    PLAY_HUMAN(e, 4, 4);
    const Engine before = e;
    for (const Case& c : cases) {
        std::string shown;
        // Two keys are left only once the name and its Enter are read, so this catches the error
        // line while it waits. The callback refers to a local of this pass and is replaced at the
        // start of the next one.
        con.on_key_read = [&](MemoryConsole& m) {
            if (m.keys_left() == 2) shown = line22(m);  // waiting for the key after the name
        };
        con.push_line(name(c.file));
        con.push_key(platform::kExtendedKey + 'S');  // an extended key counts as one key
        con.push_keys("x");
        int col = 3, row = 2;
        std::string note;
        EXPECT_FALSE(ASK_LOAD(e, con, col, row, note));
        EXPECT_EQ(note, "");
        EXPECT_EQ(shown.substr(0, std::string(c.message).size()), c.message);
        EXPECT_EQ(shown.substr(std::string(c.message).size()), std::string(71 - std::string(c.message).size(), ' '));
        EXPECT_EQ(line22(con), std::string(71, ' '));
        // The x is still queued, so the wait took the extended key as a single key and nothing
        // after it.
        EXPECT_EQ(con.read_key(), 'x');
        EXPECT_EQ(e.BOARD, before.BOARD);
        EXPECT_EQ(e.MOVE_COUNT, before.MOVE_COUNT);
        EXPECT_EQ(e.MARKER, before.MARKER);
        EXPECT_EQ(col, 3);
        EXPECT_EQ(row, 2);
    }
}

// What a typed name saves, or why nothing is saved: a name stays a path
// as typed, ".PRT" is added unless it is there in any case, and a failure
// says the file module's reason in the words of a save.
TEST_F(GameFiles, SaveNamesAndTheirRefusals) {
    // A directory that already bears the final name, so typing "dossier" leads to a target that
    // cannot be written as a file.
    std::filesystem::create_directories(dir / "dossier.PRT");
    const std::string later = "  < Appuyez sur une touche... >";
    struct Case {
        std::string typed;
        std::string file;     // the file saved, or "" when none is
        std::string note;     // the note after the prompt, or
        std::string waiting;  // the line shown until a key
    } cases[] = {
        {name("abc.PRT"), "abc.PRT", "Partie sauv\x82" "e : " + name("abc.PRT"), ""},
        {name("Abc.pRt"), "Abc.pRt", "Partie sauv\x82" "e : " + name("Abc.pRt"), ""},
        {name(" x "), " x .PRT", "Partie sauv\x82" "e : " + name(" x .PRT"), ""},
        {"   ", "", "Nom vide : la partie n'est pas sauv\x82" "e.", ""},
        {name("sous") + "/", "", "Nom termin\x82 par / : la partie n'est pas sauv\x82" "e.", ""},
        {name("dossier"), "", "", "Partie non sauv\x82" "e : c'est un dossier" + later},
        {name("pas/de/dossier"), "", "", "Partie non sauv\x82" "e : fichier ou dossier introuvable"},
        // Typed in the current directory: the line keeps 255 characters,
        // and with ".PRT" the name is longer than a directory entry.
        {std::string(300, 'a'), "", "", "Partie non sauv\x82" "e : nom de fichier trop long"},
    };
    const std::filesystem::path cwd = std::filesystem::current_path();
    // Names typed without a directory resolve here, so a file saved by mistake would land in the
    // directory that TearDown removes.
    std::filesystem::current_path(dir);
    for (const Case& c : cases) {
        std::string shown;
        con.on_key_read = [&](MemoryConsole& m) {
            if (m.keys_left() == 1) shown = line22(m);
        };
        con.push_line(c.typed);
        con.push_keys(" ");
        std::string note;
        EXPECT_EQ(ASK_SAVE(e, con, note), !c.file.empty()) << c.typed;
        if (!c.file.empty()) {
            EXPECT_TRUE(std::filesystem::is_regular_file(dir / c.file)) << c.typed;
        }
        EXPECT_EQ(note, c.note) << c.typed;
        if (c.waiting.empty()) {
            // A note does not wait for a key, so the spare space is still queued and must be taken
            // out before the next case starts.
            EXPECT_EQ(con.keys_left(), 1u) << c.typed;
            con.read_key();
        } else {
            EXPECT_EQ(shown, c.waiting + std::string(71 - c.waiting.size(), ' ')) << c.typed;
            EXPECT_EQ(con.keys_left(), 0u) << c.typed;
        }
        EXPECT_EQ(line22(con), std::string(71, ' ')) << c.typed;
    }
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(std::filesystem::exists(dir / "sous"));
    EXPECT_FALSE(std::filesystem::exists(dir / "abc.PRT.PRT"));
}

// A name that ends in ".PRT" loads that file.
TEST_F(GameFiles, ALoadNameEndingInPrtGetsNoSecondOne) {
    PLAY_HUMAN(e, 5, 4);
    ASSERT_EQ(SAVE_GAME(e, name("deja")), 0);
    Engine other;
    NEW_GAME(other);
    int col = 0, row = 0;
    std::string note;
    // Comes out as the path of "deja.PRT", the file SAVE_GAME wrote from the bare name.
    con.push_line(name("deja.prt").substr(0, name("deja").size()) + ".PRT");
    EXPECT_TRUE(ASK_LOAD(other, con, col, row, note));
    EXPECT_EQ(other.MOVE_COUNT, 1);
    EXPECT_EQ(note, "Partie charg\x82" "e : " + name("deja.PRT"));
}

TEST_F(GameFiles, AnEmptyNameIsRefusedWithItsReason) {
    const std::string cwd = std::filesystem::current_path();
    // With an empty name, only the extension would be left as a file name, and it would appear in
    // the current directory.
    std::filesystem::current_path(dir);
    con.push_line("");
    std::string note;
    EXPECT_FALSE(ASK_SAVE(e, con, note));
    EXPECT_FALSE(std::filesystem::exists(dir / ".PRT"));
    std::filesystem::current_path(cwd);
    EXPECT_EQ(note, "Nom vide : la partie n'est pas sauv\x82" "e.");
}

TEST(Dialogue, EveryFileErrorLineFitsTheDialogueLine) {
    // The reasons in code page 437 bytes, as the screen shows them.
    const std::pair<int, std::string> cases[] = {
        {2, "fichier introuvable"},   {3, "chemin introuvable"},
        {5, "acc\x8As refus\x82"},    {100, "fichier trop court"},
        {101, "lecture impossible"}, {kMalformedGameFile, "partie invalide"},
        {999, "fichier inutilisable"},
    };
    for (const auto& [number, reason] : cases) {
        // A number without a reason of its own, such as 999, gets the general one: 13 + 20 + 31 =
        // 64 characters, within the 71 of the line.
        const std::string text = file_error_text(number);
        EXPECT_LE(text.size(), 71u) << text;
        EXPECT_EQ(text, "Erreur " + std::to_string(number) + " : " + reason + "  < Appuyez sur une touche... >");
    }
}

// The answers are applied together or not at all. In the last script both sides are fully answered
// before Esc at the hint question, and still none of those answers may reach the Engine.
TEST(Dialogue, EscAtAnyOptionsPromptChangesNoSetting) {
    // Esc at each of the prompts in turn, after the answers before it.
    const std::vector<std::string> scripts = {
        "\x1B",            // side 1: human or computer
        "o\x1B",           // side 1: the algorithm
        "om12\x1B",        // side 1: the depth, partly typed
        "h\x1B",           // side 2: human or computer
        "ho\x1B",          // side 2: the algorithm
        "oa7\rop3\x1B",   // side 2: the depth
        "oa7\r5\rop3\r\x1B",  // side 2: the time limit
        "oa7\r5\rop3\r9\rz\x1B",  // the hint's giver, after a refused key
    };
    for (const std::string& script : scripts) {
        Engine e;
        set_defaults(e);
        // Set to true, unlike a new Engine, so that a dialogue that reset it would be noticed.
        e.hint_by_expert = true;
        const Engine before = e;
        MemoryConsole con;
        con.push_keys(script);
        OPTIONS(e, con);
        EXPECT_EQ(e.IS_COMPUTER, before.IS_COMPUTER) << script;
        EXPECT_EQ(e.ALGORITHM, before.ALGORITHM) << script;
        EXPECT_EQ(e.DEPTH, before.DEPTH) << script;
        EXPECT_EQ(e.TIME_LIMIT, before.TIME_LIMIT) << script;
        EXPECT_TRUE(e.hint_by_expert) << script;
        // Leftover keys would mean that the dialogue ended before Esc; one that went on after it
        // would have thrown for want of keys.
        EXPECT_EQ(con.keys_left(), 0u) << script;
        EXPECT_EQ(line22(con), std::string(71, ' ')) << script;
    }
}

TEST_F(GameFiles, EscAtTheFileNameWritesAndReadsNothing) {
    PLAY_HUMAN(e, 5, 4);
    const Engine before = e;
    con.push_keys(name("partie"));
    con.push_key(platform::kEscapeKey);
    std::string note;
    EXPECT_FALSE(ASK_SAVE(e, con, note));
    EXPECT_EQ(note, "");
    EXPECT_FALSE(std::filesystem::exists(name("partie") + ".PRT"));
    EXPECT_EQ(line22(con), std::string(71, ' '));

    // A saved game that Esc at the load prompt leaves unread.
    ASSERT_EQ(SAVE_GAME(e, name("partie")), 0);
    Engine other;
    other.random.seed(99);
    NEW_GAME(other);
    const Board other_board = other.BOARD;
    int col = 2, row = 3;
    con.push_keys(name("partie"));
    con.push_key(platform::kEscapeKey);
    ASK_LOAD(other, con, col, row, note);
    EXPECT_EQ(other.BOARD, other_board);
    EXPECT_EQ(other.MOVE_COUNT, 0);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(line22(con), std::string(71, ' '));
    EXPECT_EQ(e.BOARD, before.BOARD);
}

}  // namespace
}  // namespace coinboard
