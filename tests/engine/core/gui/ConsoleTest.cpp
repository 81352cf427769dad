/*
 * Drives the drop-down console with scripted key events and checks its state, the log and what it
 * draws. Key events wait until ReadDevices collects them, and the console acts on them in Update,
 * so each test feeds keys and then steps frames. Finished lines go to InterpretCommand, which
 * looks for a command and a variable of that name and reports unknown names in QV.log. The drawing
 * tests instead run whole hub frames, because only there do quads and lines reach the device.
 */
#include "engine/render/QVFont.h"
#include "engine/render/QVMaterial.h"
#include "tests/engine/core/gui/ConsoleFixture.h"
#include "tests/engine/core/gui/DrawnShapes.h"

#include <string>
#include <vector>

namespace {

using scripted::Key;

// The hub keeps the addresses of these variables for the life of the process, so they have to be
// globals and not members of a fixture.
int32_t integerVar = 0;
float floatVar = 0.0f;
char textVar[Quorvane::QVEngineVariable::kStringSize] = {};
int fooCalls = 0;
std::string fooArguments;

void Foo(const std::string& arguments) {
    ++fooCalls;
    fooArguments = arguments;
}

class ConsoleCommandTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // Registration happens once, so the values have to be put back before each test.
        integerVar = 0;
        floatVar = 0.0f;
        textVar[0] = 0;
        fooCalls = 0;
        fooArguments.clear();
        // The hub's variables live as long as the process: registered once.
        if (!QV.vars.Find("gamma")) {
            QV.vars.Register("x", Quorvane::QV_VARIABLE_INTEGER, &integerVar, "an integer");
            QV.vars.Register("gamma", Quorvane::QV_VARIABLE_FLOAT, &floatVar, "a float");
            QV.vars.Register("title", Quorvane::QV_VARIABLE_STRING, textVar, "a text");
        }
        // Lets tests count log lines from index 0, without what the console logged while starting.
        QV.log.Clear();
    }
};

TEST_F(ConsoleTest, StartsHiddenWithTheBuiltInCommandsAndItsImages) {
    EXPECT_TRUE(fatal.errors().empty());
    EXPECT_NE(QV.console.backTexture, nullptr);
    EXPECT_NE(QV.console.lineTexture, nullptr);
    // A closed console is parked one full panel height above the screen.
    EXPECT_EQ(QV.console.top, -600.0f);
    EXPECT_EQ(QV.console.lineChars, 100);
    std::vector<std::string> names;
    for (const auto& command : QV.console.commands) {
        names.push_back(command.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"help", "?", "run", "menu"}));
}

TEST_F(ConsoleTest, SlidesDownInThirtyFramesAndClosesAtOnce) {
    // Escape opens the console just as the tilde key does. The press is read in one pass and the
    // release is still waiting when Update runs.
    Key(SDL_SCANCODE_ESCAPE, true);
    QV.input.ReadDevices();
    Key(SDL_SCANCODE_ESCAPE, false);
    QV.console.Update(1.0f);
    EXPECT_EQ(QV.console.isOpen, 1);
    EXPECT_EQ(QV.console.top, -600.0f);
    int frames = 0;
    // The frame that opens the console doesn't move it; after that it drops 600 / 30 = 20 pixels a
    // frame. The limit of 100 keeps a stuck console from looping forever.
    while (QV.console.top < 0.0f && frames < 100) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(QV.console.top, 0.0f);
    Press(SDL_SCANCODE_GRAVE);
    EXPECT_EQ(QV.console.isOpen, 0);
    EXPECT_EQ(QV.console.top, -600.0f);
}

TEST_F(ConsoleTest, CharactersArriveOnReleaseWithShift) {
    Open();
    Key(SDL_SCANCODE_H, true);
    Step();
    EXPECT_EQ(QV.console.commandLine, "");
    Key(SDL_SCANCODE_H, false);
    Step();
    EXPECT_EQ(QV.console.commandLine, "h");
    Key(SDL_SCANCODE_LSHIFT, true);
    // Shift is read as held before the two keys are tapped, so they arrive as '!' and 'A'; the
    // backspace then removes the 'A'.
    QV.input.ReadDevices();
    Tap(SDL_SCANCODE_1);
    Tap(SDL_SCANCODE_A);
    Step();
    Key(SDL_SCANCODE_LSHIFT, false);
    Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(QV.console.commandLine, "h!");
}

TEST_F(ConsoleTest, ALongLineStopsOneShortOfTheWidthAndHistoryKeepsTwoLess) {
    // Set after Initialize, which had worked out 100 from the screen width. Of 120 typed letters,
    // 50 - 1 = 49 stay on the line and 50 - 2 = 48 reach the history.
    QV.console.lineChars = 50;
    Open();
    Type(std::string(120, 'k'));
    EXPECT_EQ(QV.console.commandLine, std::string(49, 'k'));
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(QV.console.commandLine, "");
    EXPECT_EQ(QV.console.history[0], std::string(48, 'k'));
}

TEST_F(ConsoleTest, InterpretsVeryLongLinesSafely) {
    QV.console.InterpretCommand(std::string(100000, 'z') + " " + std::string(5000, 'a'));
    ASSERT_GT(QV.log.GetCount(), 0);
    // Only the beginning is compared, because the test leaves open how much of a long name the
    // message keeps.
    EXPECT_EQ(std::string(QV.log.GetString(QV.log.GetCount() - 1)).substr(0, 20),
              "Unknown command 'zzz");
}

TEST_F(ConsoleCommandTest, RunsCommandsByTheirLowerCaseName) {
    // Typed names are turned to lower case but registered ones are not, so a command registered
    // with a capital can't be reached, and "Foo 1" is reported as unknown 'foo'.
    QV.console.RegisterCommand("Foo", " : never", Foo);
    QV.console.InterpretCommand("HELP");
    EXPECT_EQ(LogLines("Command List:").size(), 1u);
    EXPECT_EQ(LogLines("    menu : Loads a menu").size(), 1u);
    EXPECT_EQ(LogLines("    gamma = 0.000000").size(), 1u);
    EXPECT_EQ(LogLines("      a text").size(), 1u);
    QV.log.Clear();
    QV.console.InterpretCommand("run anything");
    EXPECT_EQ(QV.log.GetCount(), 0);
    QV.console.InterpretCommand("menu main");
    QV.console.InterpretCommand("Foo 1");
    // Blank input isn't ignored: it counts as an unknown command with an empty name.
    QV.console.InterpretCommand("   ");
    ASSERT_EQ(QV.log.GetCount(), 3);
    EXPECT_STREQ(QV.log.GetString(0), "Loading menu: main\n");
    EXPECT_STREQ(QV.log.GetString(1), "Unknown command 'foo'");
    EXPECT_STREQ(QV.log.GetString(2), "Unknown command ''");
    EXPECT_EQ(fooCalls, 0);
}

TEST_F(ConsoleCommandTest, SetsVariablesAfterACommandOfTheSameName) {
    QV.console.RegisterCommand("x", " : also a command", Foo);
    // A matching command doesn't end the search: Foo runs and the variable is set as well.
    QV.console.InterpretCommand("x 5");
    EXPECT_EQ(fooCalls, 1);
    EXPECT_EQ(fooArguments, "5");
    EXPECT_EQ(integerVar, 5);
    QV.console.InterpretCommand("gamma 1.5");
    // Longer text is cut to 255 characters, not refused, and successful assignments log nothing.
    QV.console.InterpretCommand("title " + std::string(1000, 't'));
    EXPECT_EQ(floatVar, 1.5f);
    EXPECT_EQ(std::string(textVar), std::string(255, 't'));
    EXPECT_EQ(QV.log.GetCount(), 0);
}

TEST_F(ConsoleCommandTest, TabListsAndCompletes) {
    Open();
    QV.log.Clear();
    // On an empty line Tab lists the commands and variables and fills in the first command.
    Press(SDL_SCANCODE_TAB);
    EXPECT_EQ(QV.console.commandLine, "help");
    EXPECT_STREQ(QV.log.GetString(0), "  ");
    EXPECT_STREQ(QV.log.GetString(1), "    help : Displays Help\n");
    // The Tab list prints the float as 0, whereas help prints it as 0.000000.
    EXPECT_EQ(LogLines("    gamma = 0\n").size(), 1u);
    EXPECT_EQ(LogLines("      a float\n").size(), 1u);
    Press(SDL_SCANCODE_BACKSPACE);
    Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(QV.console.commandLine, "he");
    EXPECT_EQ(QV.console.suggestion, "help");
    Press(SDL_SCANCODE_BACKSPACE);
    Press(SDL_SCANCODE_BACKSPACE);
    Type("ga");
    EXPECT_EQ(QV.console.suggestion, "gamma");
    Press(SDL_SCANCODE_TAB);
    // Completing a variable adds a space, so its value can be typed straight away.
    EXPECT_EQ(QV.console.commandLine, "gamma ");
    Type("2");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(floatVar, 2.0f);
}

TEST_F(ConsoleTest, HistoryKeepsThirtyTwoLinesAndWalksWithUpAndDown) {
    Open();
    // One line more than the history holds, so "run 0" drops out and the rest move up by one.
    for (int i = 0; i < 33; ++i) {
        Type("run " + std::to_string(i));
        Press(SDL_SCANCODE_RETURN);
    }
    EXPECT_EQ(QV.console.historyCount, 32);
    EXPECT_EQ(QV.console.history[0], "run 1");
    EXPECT_EQ(QV.console.history[31], "run 32");
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(QV.console.commandLine, "run 32");
    // Going down past the newest entry empties the line, and doing so again changes nothing; the
    // next Up starts from the newest entry once more.
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(QV.console.commandLine, "");
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(QV.console.commandLine, "");
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(QV.console.commandLine, "run 32");
    // 31 steps lead from "run 32" to "run 1"; the others must stop at index 0.
    for (int i = 0; i < 40; ++i) {
        Tap(SDL_SCANCODE_UP);
    }
    Step();
    EXPECT_EQ(QV.console.commandLine, "run 1");
    EXPECT_EQ(QV.console.historyCursor, 0);
}

TEST_F(ConsoleTest, PagingStopsAndResumesFollowingTheLog) {
    for (int i = 0; i < 50; ++i) {
        QV.log.AddString("line " + std::to_string(i));
    }
    Open();
    // Taken from the log itself, which may hold more than the 50 lines added above.
    const int32_t newest = QV.log.GetCount() - 1;
    Press(SDL_SCANCODE_PAGEUP);
    EXPECT_EQ(QV.console.scrollLine, newest - 10);
    EXPECT_EQ(QV.console.followLog, 0);
    QV.log.AddString("more");
    Step();
    // While following is off, new log lines don't move the view.
    EXPECT_EQ(QV.console.scrollLine, newest - 10);
    Press(SDL_SCANCODE_HOME);
    EXPECT_EQ(QV.console.scrollLine, 0);
    Press(SDL_SCANCODE_END);
    EXPECT_EQ(QV.console.followLog, 1);
    // One more than before, as "more" was added in the meantime.
    EXPECT_EQ(QV.console.scrollLine, newest + 1);
    Press(SDL_SCANCODE_PAGEUP);
    Press(SDL_SCANCODE_PAGEDOWN);
    // The first page down already returns to the last line; the second must not go past it.
    Press(SDL_SCANCODE_PAGEDOWN);
    EXPECT_EQ(QV.console.followLog, 1);
    EXPECT_EQ(QV.console.scrollLine, newest + 1);
}

TEST_F(ConsoleTest, ClosedConsoleIgnoresTypingAndClosesOnTheToggleRelease) {
    Type("abc");
    EXPECT_EQ(QV.console.isOpen, 0);
    Open();
    EXPECT_EQ(QV.console.commandLine, "");
    Key(SDL_SCANCODE_GRAVE, true);
    Step();
    EXPECT_EQ(QV.console.isOpen, 1);
    Key(SDL_SCANCODE_GRAVE, false);
    Step();
    EXPECT_EQ(QV.console.isOpen, 0);
    // Without new key events another frame mustn't act on the same release again and reopen the
    // console.
    Step();
    EXPECT_EQ(QV.console.isOpen, 0);
}

} // namespace

namespace {

TEST_F(ConsoleTest, DrawsItsStripsTheNewestLogLineAndThePromptWithItsSuggestion) {
    QV.log.Clear();
    QV.log.AddString("MMMM");
    Open();
    Type("he");
    Memory(); // empties the device's log
    FrameStep();
    EXPECT_EQ(QV.console.backMaterial->renderMethod, 38);
    EXPECT_EQ(QV.console.backMaterial->diffuse[3], 220.0f);
    EXPECT_EQ(QV.console.lineMaterial->textures[0], QV.console.lineTexture);
    const auto quads = DrawnQuads();
    // Two background strips, four letters of the log line and five for ">help", the prompt sign
    // included.
    ASSERT_EQ(quads.size(), 2u + 4u + 5u);
    EXPECT_EQ(quads[0].first, (Rect{0, 0, 800, 600}));   // the whole panel
    EXPECT_EQ(quads[1].first, (Rect{0, 568, 800, 600})); // two 16-pixel lines
    // 8-pixel letters: the log line right above the prompt, the typed line
    // white and the rest of the suggested "help" red.
    const Quorvane::QVFont* font = QV.console.font;
    // Letters are spaced by the scaled string width, while each quad is as wide as its glyph at a
    // quarter of its size, so the two are worked out separately.
    const long advance = QV.fontEngine.GetStringWidth("M");
    EXPECT_EQ(QV.console.lineChars, 800 / 8);
    for (long i = 0; i < 4; ++i) {
        const long left = i * advance;
        EXPECT_EQ(quads[2 + i].first,
                  (Rect{left, 552, left + font->GlyphWidth('M') / 4, 552 + 31 / 4}));
        EXPECT_EQ(quads[2 + i].second, 0xFFFFFFu);
    }
    EXPECT_EQ(quads[6].first[0], 0);
    EXPECT_EQ(quads[6].first[1], 568);
    // ">he" has been typed and is white; "lp" is still only suggested.
    const uint32_t colours[5] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFF0000, 0xFF0000};
    for (size_t i = 0; i < 5; ++i) {
        // The face lighting may leave a step of rounding in a channel.
        EXPECT_EQ(quads[6 + i].second & 0xFEFEFE, colours[i] & 0xFEFEFE) << i;
    }
    const auto cursor = DrawnLinePoints();
    ASSERT_EQ(cursor.size(), 2u);
    // The cursor is a vertical line right behind the typed text, ahead of the suggested letters,
    // and one 16-pixel text line high: 568 to 584.
    EXPECT_EQ(cursor[0].x, static_cast<float>(QV.fontEngine.GetStringWidth(">he")));
    EXPECT_EQ(cursor[0].y, 568.0f);
    EXPECT_EQ(cursor[1].y, 584.0f);
    EXPECT_EQ(cursor[0].diffuse, 0xFFFFFFFFu);
}

TEST_F(ConsoleTest, WithoutAnActiveCameraItDrawsNothingAndSaysSo) {
    Open();
    QV.activeCamera = nullptr;
    // Throws away the calls recorded while opening, so that only the frame without a camera is
    // examined.
    Memory();
    FrameStep();
    EXPECT_TRUE(DrawnQuads().empty());
    EXPECT_FALSE(LogLines("no active camera").empty());
}

} // namespace
