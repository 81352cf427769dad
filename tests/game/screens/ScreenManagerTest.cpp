// The screen manager: screens read from tables (later ones replacing earlier
// ones), the version texts, the splash choice, opening and popping, the
// pause, input modes, clicks and keys, the facade without a screen, and the
// interface commands: their parameters, their table and the safe deletes.
#include "tests/game/screens/ScreenManagerFixture.h"

#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/shared/CommandServices.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/MessageTexts.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/gui/SLayout.h"
#include "game/scenario/HighScoreFiles.h"
#include "game/screens/UiCommands.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "platform/win32/VirtualKeys.h"
#include "tools/vuxsprite/DdsPage.h"

#include <array>
#include <filesystem>

namespace {

// "ORDERS" in the second table replaces "Orders" from the first, so names are matched without
// regard to case. The replaced screen's two commands go with it: the new one has just its
// background, because the NEWX row is an unknown widget and doesn't begin another screen.
TEST_F(ScreenManagerTest, LaterTablesReplaceScreensAndNewxIsAWidgetRow) {
    Load({NewRow("Orders"), CommandRow("setvar:$first:1"), CommandRow("setvar:$first:2")});
    manager->ReadScreenTable(Table({NewRow("ORDERS"), "NEWX,x,,,,0,0,0,1,1,0,0,,,"}), "b.csv");
    EXPECT_EQ(manager->ScreenCount(), 1u);
    ASSERT_NE(manager->Find("orders"), nullptr);
    EXPECT_EQ(manager->Find("orders")->widgets.size(), 1u);
    EXPECT_NE(LogText().find("b.csv line 3: unknown screen widget NEWX skipped"),
              std::string::npos);
}

TEST_F(ScreenManagerTest, MainAndSplashScreensGetTheVersionText) {
    Write("Logistics/defines.ini", "[Defines]\nDefaultFont=default\nMainScreen=main\n"
                                   "VersionFont=large\nSplashScreen=splash\n");
    // Defines read earlier are dropped after the file is written, so that the tables read next go
    // by these values.
    RuleDefines.clear();
    App.height = 1024;
    Load({NewRow("Main"), NewRow("Splash1"), NewRow("Other")});
    // The version text is a widget added behind the background, which makes two. It goes to the
    // screen that MainScreen names and to the numbered splash screen; "Other" keeps its background
    // alone.
    const auto& main = manager->Find("MAIN")->widgets;
    const auto& splash = manager->Find("SPLASH1")->widgets;
    ASSERT_EQ(main.size(), 2u);
    ASSERT_EQ(splash.size(), 2u);
    EXPECT_EQ(manager->Find("OTHER")->widgets.size(), 1u);
    EXPECT_NE(main[1]->displayText.find("1.0106"), std::string::npos);
    // The two added texts differ: the splash one is named "SPLASH" and centred, the main one has
    // no name and is aligned left. Both take their font from VersionFont.
    EXPECT_TRUE(main[1]->name.empty());
    EXPECT_EQ(splash[1]->name, "SPLASH");
    EXPECT_NE(splash[1]->displayText.find("1.0106"), std::string::npos);
    EXPECT_EQ(main[1]->styleText, "large-L-0-0-0");
    EXPECT_EQ(splash[1]->styleText, "large-C-0-0-0");
    // Ten pixels above the bottom of a 1024-high screen.
    EXPECT_EQ(splash[1]->rect.top, 1014);
}

TEST_F(ScreenManagerTest, SplashCountsNumberedScreensUpToTheFirstGap) {
    Write("Logistics/defines.ini", "[Defines]\nDefaultFont=default\nSplashScreen=Splash\n");
    RuleDefines.clear();
    // The missing SPLASH2 ends the count at one, so SPLASH3 can never be chosen. The loop asks
    // four times because a single call could hit SPLASH1 even if both were in the draw.
    Load({NewRow("SPLASH1"), NewRow("SPLASH3")});
    for (int i = 0; i < 4; ++i) {
        manager->ShowSplash();
        ASSERT_NE(manager->Current(), nullptr);
        EXPECT_EQ(manager->Current()->name, "SPLASH1");
        EXPECT_TRUE(manager->Current()->fullScreen);
    }
}

TEST_F(ScreenManagerTest, OpeningSetsTheSubjectAndRunsOpeningCommands) {
    Load({NewRow("S"), CommandRow("setvar:$opened:yes")});
    manager->OpenScreen("s", 7);
    ASSERT_NE(manager->Current(), nullptr);
    EXPECT_EQ(manager->Current()->subjectUnit, 7);
    // The fallback of -5 differs from the unit given, so reading 7 proves the number was really
    // set.
    EXPECT_EQ(store.GetNumberByIndex(104, -5), 7);
    // An opening command goes out without the forced mark that a click would add.
    EXPECT_EQ(gui.ran, std::vector<std::string>{"setvar:$opened:yes"});
    // Asking for an unknown screen still closes the one that is open: the current screen becomes
    // null and the name is logged.
    manager->OpenScreen("nosuch", 1);
    EXPECT_EQ(manager->Current(), nullptr);
    EXPECT_NE(LogText().find("Screen not Found: nosuch"), std::string::npos);
}

TEST_F(ScreenManagerTest, PausingScreensPauseOutsideASession) {
    Load({NewRow("P", kPausingScreen)});
    manager->OpenScreen("P", -1);
    EXPECT_TRUE(App.paused);
    // PopScreen tells whether there was a screen to close. The first call closes it and lifts the
    // pause; the second finds nothing.
    EXPECT_TRUE(manager->PopScreen());
    EXPECT_FALSE(App.paused);
    EXPECT_FALSE(manager->PopScreen());
    // In a session the same kind of screen leaves the game running.
    gui.session = true;
    manager->OpenScreen("P", -1);
    EXPECT_FALSE(App.paused);
}

// Closing a pausing screen keeps a pause made with the pause key; the key
// pressed while such a screen is open resumes, and closing it then keeps the
// game running.
TEST_F(ScreenManagerTest, APauseKeyPauseOutlastsPausingScreens) {
    Load({NewRow("P", kPausingScreen)});
    App.TogglePauseKey();
    manager->OpenScreen("P", -1);
    manager->PopScreen();
    EXPECT_TRUE(App.paused);
    App.TogglePauseKey();
    EXPECT_FALSE(App.paused);

    // The pause now comes from the screen alone, since the key has just resumed the game. The key
    // lifts it while the screen stays open, and closing the screen must not bring it back.
    manager->OpenScreen("P", -1);
    App.TogglePauseKey();
    EXPECT_FALSE(App.paused) << "the key resumes behind the screen";
    manager->PopScreen();
    EXPECT_FALSE(App.paused);
}

// On the campaign map a campaign that may not resume keeps the game paused
// when a screen closes.
TEST_F(ScreenManagerTest, TheCampaignMapKeepsThePauseWhileItMayNotResume) {
    // Overrides a single answer and keeps the defaults of FrameServices for the rest. It lives on
    // the stack, so the earlier services have to be installed again before the test ends.
    struct NoResume : FrameServices {
        bool CampaignCanResume() override { return false; }
    } noResume;
    FrameServices* previous = InstallFrameServices(&noResume);
    Load({NewRow("P", kPausingScreen)});
    gui.campaignMap = true;
    manager->OpenScreen("P", -1);
    EXPECT_TRUE(manager->PopScreen());
    EXPECT_TRUE(App.paused);
    // campaignMap stays true from here on, so the different outcome below comes from the frame
    // services alone.
    InstallFrameServices(previous);
    manager->OpenScreen("P", -1);
    manager->PopScreen();
    EXPECT_FALSE(App.paused);
}

TEST_F(ScreenManagerTest, InputModeFollowsTheScreenType) {
    Load({NewRow("A", 0), NewRow("B", kPanelScreen), NewRow("C", kPausingScreen)});
    // Mode 0 means no screen is open. A plain screen gives 1, a panel 2 and a pausing one 3.
    EXPECT_EQ(manager->CurrentInputMode(false), 0);
    const std::array<std::pair<const char*, int32_t>, 3> cases = {{{"A", 1}, {"B", 2}, {"C", 3}}};
    for (const auto& [name, mode] : cases) {
        manager->OpenScreen(name, -1);
        EXPECT_EQ(manager->CurrentInputMode(false), mode) << name;
    }
    // "C" is the screen open at this point, a pausing one with mode 3. Once it begins to fade its
    // mode drops to 2, although it is still the current screen.
    manager->BeginFadeOut();
    EXPECT_EQ(manager->CurrentInputMode(false), 2);
}

// With no screen open the layout windows give the mode, when they are asked.
TEST_F(ScreenManagerTest, WithoutAScreenTheLayoutsGiveTheInputMode) {
    App.layoutRegistry = std::make_unique<LayoutRegistry>();
    App.layoutRegistry->manager = std::make_unique<CQKVBaseMgr>();
    EXPECT_EQ(manager->CurrentInputMode(true), 0) << "no layout open";
    auto pausing = std::make_unique<SLayout>();
    // layoutType becomes the mode as it stands, here 3. The argument of CurrentInputMode decides
    // whether layouts are asked; with false the answer is 0 in spite of the open layout.
    pausing->layoutType = 3;
    App.layoutRegistry->manager->layouts.push_back(std::move(pausing));
    EXPECT_EQ(manager->CurrentInputMode(true), 3);
    EXPECT_EQ(manager->CurrentInputMode(false), 0) << "not asked";
    // A plain screen gives 1, and the layout's 3 no longer counts while it is open.
    Load({NewRow("A", 0)});
    manager->OpenScreen("A", -1);
    EXPECT_EQ(manager->CurrentInputMode(true), 1) << "an open screen answers for itself";
    // The registry belongs to the global App, so it is taken down here or later tests would find
    // its open layout.
    App.layoutRegistry.reset();
}

// A picture that never loads is logged each time and never enters the cache.
TEST_F(ScreenManagerTest, AMissingPictureIsNeitherCachedNorHandedOut) {
    Load({NewRow("G"), "GRAPHIC,g,none.dds,,,0,0,0,10,10,0,0,,,"});
    // Opening twice shows that the failure isn't remembered: the second opening tries the file
    // again and logs a second error, found by searching on from the first.
    for (int i = 0; i < 2; ++i) {
        manager->OpenScreen("G", -1);
        EXPECT_EQ(manager->PictureCount(), 0u);
        EXPECT_EQ(manager->Current()->widgets[1]->sprite, nullptr);
    }
    const std::string log = LogText();
    const size_t first = log.find("ERROR LOADING NONE.DDS");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("ERROR LOADING NONE.DDS", first + 1), std::string::npos);
}

// Two widgets showing one picture share it; it stays while a screen is
// stacked and goes when the last screen closes.
TEST_F(ScreenManagerTest, PicturesAreSharedAndFreedWhenNothingIsStacked) {
    Write("Graphics/Screens/flag.dds",
          vuxsprite::DdsBytes(4, 4, std::vector<uint32_t>(16, 0xFF00FF00)));
    // The two rows spell the file name in different cases and still get the same sprite, so the
    // cache counts one picture.
    Load({NewRow("G"), "GRAPHIC,a,flag.dds,,,0,0,0,4,4,0,0,,,",
          "GRAPHIC,b,FLAG.DDS,,,0,8,0,4,4,0,0,,,", NewRow("Under")});
    manager->OpenScreen("G", -1);
    const auto& widgets = manager->Current()->widgets;
    ASSERT_NE(widgets[1]->sprite, nullptr);
    EXPECT_EQ(widgets[1]->sprite, widgets[2]->sprite);
    EXPECT_EQ(manager->PictureCount(), 1u);
    // The stack is filled by hand. The first pop closes "G" and brings "UNDER" back as the current
    // screen, with the picture kept; the second leaves nothing open and frees it.
    manager->stacked.push_back(manager->Find("UNDER"));
    manager->PopScreen();
    EXPECT_EQ(manager->PictureCount(), 1u) << "a screen is stacked";
    manager->PopScreen();
    EXPECT_EQ(manager->PictureCount(), 0u);
}

// The pointer makes the widget under it hot, never the background.
TEST_F(ScreenManagerTest, PointerMovesMarkTheWidgetUnderThePointer) {
    Load({NewRow("H"), ButtonRow("BUTTON", 100, "close")});
    manager->OpenScreen("H", -1);
    const auto& widgets = manager->Current()->widgets;
    // The button covers x 100 to 110, so 105, 5 is inside it. The background lies under that point
    // as well and must stay cold, and moving to 500, 500 clears the button without heating
    // anything else.
    manager->HoverAt(105, 5);
    EXPECT_FALSE(widgets[0]->hot);
    EXPECT_TRUE(widgets[1]->hot);
    manager->HoverAt(500, 500);
    EXPECT_FALSE(widgets[1]->hot);
}

TEST_F(ScreenManagerTest, ClicksRunTheWidgetCommandForced) {
    Load({NewRow("K"), ButtonRow("BUTTON", 100, "setvar:$a:1")});
    manager->OpenScreen("K", -1);
    // This point is on the background, which takes no click. The button's command is passed on
    // with the forced flag set, and after the pop the same point reaches nothing.
    EXPECT_FALSE(manager->ClickAt(500, 500));
    EXPECT_TRUE(manager->ClickAt(105, 5));
    EXPECT_EQ(gui.ran, std::vector<std::string>{"setvar:$a:1 forced"});
    manager->PopScreen();
    EXPECT_FALSE(manager->ClickAt(105, 5));
}

TEST_F(ScreenManagerTest, EscapeAndEnterRunTheCancelAndDefaultButtons) {
    std::array<uint8_t, 256> keys{};
    Load({NewRow("Bare"), NewRow("Full"), ButtonRow("CANBUTTON", 0, "close"),
          ButtonRow("DEFBUTTON", 50, "exit")});
    manager->OpenScreen("Bare", -1);
    // 0x2 marks a key newly pressed. "Bare" has no default button, so Enter does nothing there and
    // HandleKeys returns false.
    keys[VK_RETURN] = 0x2;
    keys[VK_ESCAPE] = 0x0;
    EXPECT_FALSE(manager->HandleKeys(keys.data(), 0.0f, {0, 0}));
    EXPECT_TRUE(gui.ran.empty());
    manager->OpenScreen("Full", -1);
    manager->HandleKeys(keys.data(), 0.0f, {0, 0});
    // Enter is still marked as pressed from above, so both keys are down in this call. Only "close
    // forced" is added to `ran`: Escape goes first, and one call runs one button.
    keys[VK_ESCAPE] = 0x2;
    manager->HandleKeys(keys.data(), 0.0f, {0, 0});
    EXPECT_EQ(gui.ran, (std::vector<std::string>{"exit forced", "close forced"}));
}

TEST_F(ScreenManagerTest, TheCommandMapTakesTheCommandThatNeedsAPoint) {
    Write("Logistics/defines.ini", "[Defines]\nDefaultFont=default\nCommandMap=cmap\n");
    RuleDefines.clear();
    GameCommand order = Parse("setvar:$order:1");
    // The flag is set by hand to make an ordinary command look like an order still waiting for its
    // place on the map.
    order.flags |= CommandFlagNeedsPoint;
    // With no "cmap" screen loaded the order isn't taken over and the caller learns it from the
    // result.
    EXPECT_FALSE(manager->OpenCommandMap(order)) << "no screen of that name";
    Load({NewRow("CMAP"), ButtonRow("BUTTON", 0, "close"), "CMDMAP,m,,,,0,100,100,200,100,0,0,,,"});
    gui.ran.clear();
    EXPECT_TRUE(manager->OpenCommandMap(order));
    // RecordingGui only notes the request to load the screen, so the test reads the screen through
    // Find and not through Current.
    EXPECT_EQ(gui.ran, std::vector<std::string>{"loadscreen:cmap"});
    const ScrScreen& screen = *manager->Find("CMAP");
    ASSERT_NE(screen.widgets[1]->command, nullptr);
    EXPECT_EQ(CommandToString(*screen.widgets[1]->command), "close")
        << "the button keeps its own command";
    // The order is handed to the CMDMAP widget alone. It now carries the forced flag in place of
    // the one asking for a point, so it won't be sent to the map a second time.
    const GameCommand* held = screen.widgets[2]->GetCommandRecord();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(CommandTextOf(held->text), "$order");
    EXPECT_EQ(held->flags & (CommandFlagNeedsPoint | CommandFlagForced), CommandFlagForced);
}

TEST_F(ScreenManagerTest, AClosingScreenFadesStepByStepAndThenPops) {
    Load({NewRow("F")});
    manager->OpenScreen("F", -1);
    manager->BeginFadeOut();
    float depth = 50.0f;
    // A step of ten levels is due every 6 ticks. The first 3 change nothing and the next 3
    // complete the step to 245. A frame of 12 ticks still takes a single step, so a slow frame
    // makes the fade longer, not coarser.
    const std::array<std::pair<int32_t, int16_t>, 4> steps = {
        {{3, 255}, {3, 245}, {6, 235}, {12, 225}}};
    for (const auto& [elapsed, level] : steps) {
        manager->DrawLoadingFrame(nullptr, depth, elapsed, false, {0, 0});
        ASSERT_NE(manager->Current(), nullptr);
        EXPECT_EQ(manager->Current()->fadeLevel, level) << "after " << elapsed << " ticks";
    }
    // Drawing takes `depth` by reference and lowers it.
    EXPECT_LT(depth, 50.0f);
    int frames = 0;
    // From 225, twenty-two frames leave a level of 5 and the twenty-third goes below zero and pops
    // the screen. The limit of 100 ends the loop if the fade never finishes.
    while (manager->Current() && frames < 100) {
        manager->DrawLoadingFrame(nullptr, depth, 6, false, {0, 0});
        ++frames;
    }
    EXPECT_EQ(frames, 23) << "ten levels a step down to nothing, then popped";
}

TEST_F(ScreenManagerTest, TheLoadingTextReplacesTheSplashText) {
    Write("Logistics/defines.ini", "[Defines]\nDefaultFont=default\nSplashScreen=splash\n");
    RuleDefines.clear();
    // A splash screen without a number is found too when its name equals SplashScreen.
    Load({NewRow("SPLASH")});
    manager->ShowSplash();
    ASSERT_NE(manager->Current(), nullptr);
    float depth = 50.0f;
    const std::string text = "Loading the ridge";
    // The text goes into widgets[1], where the version text was. The fade test above passes a null
    // pointer and so changes no text.
    manager->DrawLoadingFrame(&text, depth, 1, false, {0, 0});
    EXPECT_EQ(manager->Current()->widgets[1]->displayText, text);
}

TEST_F(ScreenManagerTest, StackedScreensTakeFacadeCallsAndComeBackOnPop) {
    Load({NewRow("Top"), NewRow("Under")});
    manager->OpenScreen("Top", -1);
    // PopScreen drops "Top" and takes the last stacked screen off the stack as the new current
    // one, which is why the stack must be empty afterwards.
    manager->stacked.push_back(manager->Find("UNDER"));
    EXPECT_TRUE(manager->PopScreen());
    ASSERT_NE(manager->Current(), nullptr);
    EXPECT_EQ(manager->Current()->name, "UNDER");
    EXPECT_TRUE(manager->stacked.empty());
}

TEST_F(ScreenManagerTest, TheFacadeWithNothingOpenAnswersAsWithoutALayout) {
    std::string key;
    // -1 is the answer with no screen open and also with a screen that holds no list of officers;
    // a caller needs no check of its own before asking.
    EXPECT_EQ(manager->NextOfficer(-1, key), -1);
    Load({NewRow("F")});
    manager->OpenScreen("F", -1);
    EXPECT_EQ(manager->NextOfficer(0, key), -1);
}

// `first` is the command's first text and `second` its second. An explicit second text wins for
// the number: "12" alone gives 12, "12" with "-1" gives -1. A text variable with a colon in it is
// split into both parameters, as "left:right" shows, while a number variable fills `arg` and
// leaves its parameter text empty.
TEST_F(ScreenManagerTest, CommandParametersReadVariablesAndSplitAtTheColon) {
    store.SetText("$pair", "left:right");
    store.SetText("$word", "ww");
    store.SetNumber("#five", 5);
    const struct {
        const char* first;
        const char* second;
        const char* p1;
        const char* p2;
        int32_t arg;
        const char* param2;
    } cases[] = {
        {"abc", "", "abc", "", 0, ""},
        {"12", "", "12", "", 12, ""},
        {"12", "-1", "12", "", -1, "-1"},
        {"$pair", "", "left", "right", -1, "right"},
        {"#five", "", "", "", 5, ""},
        {"x", "#five", "x", "", 5, "(kept)"},
        {"x", "$word", "x", "ww", 0, "ww"},
        {"x", "#name_of_twenty_chars", "x", "", 0, "#name_of_twenty_chars"},
    };
    for (const auto& c : cases) {
        // Set before each case, because "$param2" is normally overwritten, even by an empty text.
        // Only a second text that is a number variable leaves the mark standing.
        store.SetText("$param2", "(kept)");
        GameCommand command = FreshGameCommand();
        SetCommandText(command.text, c.first);
        SetCommandText(command.text2, c.second);
        const CommandParams params = DeriveCommandParams(command, store);
        std::string param2;
        EXPECT_EQ(params.first, c.p1) << c.first << " " << c.second;
        EXPECT_EQ(params.second, c.p2) << c.first << " " << c.second;
        EXPECT_EQ(params.arg, c.arg) << c.first << " " << c.second;
        EXPECT_EQ(store.GetText("$param2", param2), c.param2) << c.first << " " << c.second;
    }
}

TEST_F(ScreenManagerTest, InterfaceCommandsReachVariablesScreensAndTheProgram) {
    Load({NewRow("S")});
    store.SetNumber("#f0", 3);
    const std::string longText(300, 'x');
    store.SetText("$long", longText);
    // ExecuteCommand returns true for a command that belongs to the interface, whether or not it
    // changed something, and false for an order that units have to carry out.
    EXPECT_TRUE(manager->ExecuteCommand(Parse("setvar:$a:hello")));
    EXPECT_TRUE(manager->ExecuteCommand(Parse("loadscreen:S")));
    EXPECT_NE(manager->Current(), nullptr);
    EXPECT_TRUE(manager->ExecuteCommand(Parse("close")));
    EXPECT_EQ(manager->Current(), nullptr);
    // Clears by the start of the name: "#f" takes "#f0" with it.
    EXPECT_TRUE(manager->ExecuteCommand(Parse("flushvars:#f")));
    // Queues the text and empties the variable it came from, which is why "$long" reads as empty
    // below.
    EXPECT_TRUE(manager->ExecuteCommand(Parse("addcourtxt:$long")));
    EXPECT_TRUE(manager->ExecuteCommand(Parse("addcourtxt:a:b")));
    std::string out;
    EXPECT_EQ(store.GetText("$a", out), "hello");
    EXPECT_EQ(store.GetNumber("#f0"), 0);
    EXPECT_EQ(store.GetText("$long", out), "");
    ASSERT_EQ(store.PendingNames().size(), 2u);
    store.JoinPendingValues(out);
    // An entry is cut to 255 characters: "addcourtxt:" has 11, which leaves 244 of the 300. In the
    // second entry only the first parameter is kept, "a" without "b". Each value is followed by a
    // backslash when they are joined.
    EXPECT_EQ(out, "addcourtxt:" + std::string(244, 'x') + "\\addcourtxt:a\\");
    // Takes one entry off the queue; clearcourmsg empties it.
    EXPECT_TRUE(manager->ExecuteCommand(Parse("popcourmsg")));
    EXPECT_EQ(store.PendingNames().size(), 1u);
    EXPECT_TRUE(manager->ExecuteCommand(Parse("clearcourmsg")));
    EXPECT_TRUE(store.PendingNames().empty());
    // A move order isn't an interface command. The false result tells the caller to pass it on.
    GameCommand order = FreshGameCommand();
    order.code = CmdMoveTo;
    EXPECT_FALSE(manager->ExecuteCommand(order));
    EXPECT_TRUE(manager->ExecuteCommand(Parse("multifree:1"))); // the session's own command
    EXPECT_FALSE(App.quitRequested);
    EXPECT_TRUE(manager->ExecuteCommand(Parse("exit")));
    EXPECT_TRUE(App.quitRequested);
}

TEST_F(ScreenManagerTest, DeletesTakeOnlyBareNamesOfTheirKindAndRunTheFollowUp) {
    // The folder needs its closing slash, as the file name is appended to it directly.
    // "../keep.sav" would therefore reach the file written one level up.
    SavedGamesFolder = dir.path() + "/saves/";
    dir.Write("saves/gone.sav", "x");
    dir.Write("saves/keep.txt", "x");
    dir.Write("keep.sav", "x");
    // Four names that must delete nothing: another kind of file, a path out of the folder, a
    // wildcard and an empty name. The follow-up command after the second colon runs all the same,
    // so a screen that chains to another one doesn't get stuck.
    for (const char* text : {"delsave:keep.txt:exit", "delsave:../keep.sav:exit",
                             "delsave:*.sav:exit", "delsave::exit"}) {
        // Reset for each text, or the first "exit" would make the later checks pass by themselves.
        App.quitRequested = false;
        EXPECT_TRUE(manager->ExecuteCommand(Parse(text))) << text;
        EXPECT_TRUE(App.quitRequested) << text;
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/saves/keep.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/keep.sav"));
    // A bare name of the right kind is deleted, which shows that the refusals above came from the
    // names and not from the folder.
    EXPECT_TRUE(manager->ExecuteCommand(Parse("delsave:gone.sav")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/saves/gone.sav"));
    SavedGamesFolder.clear();
}

TEST_F(ScreenManagerTest, MessageLogLinesBecomeDisplayLines) {
    // In ORD1 the words before the first tag are dropped, the tags are removed and the line ends
    // at the backslash. For WARSTR7 the fifth part between backslashes is the one shown. BARE1 has
    // no tag in its text.
    const std::pair<const char*, const char*> texts[] = {
        {"ORD1", "Colonel <FONT=big,L,0,0,0>Hold<p> the ridge</p>\\second"},
        {"WARSTR7", "a\\b\\c\\d\\<h1>Fifth</h1> part\\six"},
        {"BARE1", "Word"},
    };
    for (const auto& [key, text] : texts) {
        std::string name = key;
        GameMessageTexts().AddGenerated(name, text, true);
    }
    // The second field between the colons is the message key. The empty line is removed from the
    // input itself, so input and output stay at the same index, and the stale output is thrown
    // away.
    std::vector<std::string> input = {"x:ORD1:y", "", "x:WARSTR7", "x:MISSING", "x:BARE1"};
    std::vector<std::string> output = {"stale"};
    BuildMessageMarkup(output, input);
    EXPECT_EQ(input.size(), 4u);
    ASSERT_EQ(output.size(), 4u);
    EXPECT_EQ(output[0], "Hold the ridge");
    EXPECT_EQ(output[1], "Fifth part");
    // A key without a text is still shown, at the end of the line, so the entry doesn't vanish. A
    // text without any tag gives its key instead of its words.
    EXPECT_EQ(output[2].substr(output[2].size() - 8), " MISSING");
    EXPECT_EQ(output[3], "BARE1");
    // The message texts are global and outlast the test unless cleared.
    GameMessageTexts().Clear();
}

TEST(ReplaceCharTest, CountsWhatItReplaced) {
    std::string text = "a:b:c";
    EXPECT_EQ(ReplaceChar(text, ':', '_'), 2);
    EXPECT_EQ(text, "a_b_c");
}

} // namespace

namespace {

// A scenario whose grading sections have the thresholds 100 (tie), 500 (win)
// and 900 (fail), played by a selected unit with the given points.
class EndScenarioTest : public ScreenManagerTest {
protected:
    // The base must run first, since it prepares the folder that Write uses and the manager. The
    // message text is added under the key that the tie section gives as its title.
    void SetUp() override {
        ScreenManagerTest::SetUp();
        CurrentScenarioName = "Ridge";
        Write("Scenarios/Ridge/scenario.ini",
              "[EndWin]\ngrade=500\nscreen=winlayout\n[EndTie]\ngrade=100\nscreen=tielayout\n"
              "title=RIDGE_HELD\nnote=plain\n[EndFail]\ngrade=900\nscreen=faillayout\n");
        TheUnitList.playerUnit = &unit;
        std::string key = "RIDGE_HELD";
        GameMessageTexts().AddGenerated(key, "Held the ridge", true);
    }
    // playerUnit points into this fixture, so it is cleared before the fixture is destroyed; the
    // scenario name and message texts are global as well.
    void TearDown() override {
        TheUnitList.playerUnit = nullptr;
        GameMessageTexts().Clear();
        CurrentScenarioName.clear();
        ScreenManagerTest::TearDown();
    }
    // Reads the table back from storage, so it counts what was really saved and not what the
    // command meant to save.
    static size_t ScoresKept() {
        std::vector<ScoreRow> rows;
        LoadScoreRows(ScoreTable::Custom, rows);
        return rows.size();
    }

    CUnit unit;
};

TEST_F(EndScenarioTest, GradesPickPointsHighScoresAndTheSectionByScore) {
    // Unless the command names a section, the one with the highest grade not above the points is
    // taken: 499 reaches 100 but not 500 and gives the tie, 950 reaches 900. 50 is below all three
    // and also ends in the tie. "endscenario:EndWin" takes its section directly, although 50 is
    // far below its grade of 500.
    const struct {
        const char* command;
        float points;
        bool addsPoints;
        bool records;
        const char* layout;
    } cases[] = {
        {"winbattle:0", 499.0f, false, true, "loadlayout:tielayout"},
        {"winbattle:1", 499.0f, false, false, "loadlayout:tielayout"},
        {"winbattle:2", 50.0f, false, false, "loadlayout:tielayout"},
        {"winbattle:-5", 499.0f, true, true, "loadlayout:tielayout"},
        {"winbattle:0", 950.0f, false, true, "loadlayout:faillayout"},
        {"endscenario:EndWin", 50.0f, false, true, "loadlayout:winlayout"},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that a kept score can only come from this command.
        StoreScoreRows({}, ScoreTable::Custom);
        gui.ran.clear();
        unit.m_points = c.points;
        EXPECT_TRUE(manager->ExecuteCommand(Parse(c.command))) << c.command;
        ASSERT_FALSE(gui.ran.empty()) << c.command;
        // The layout is the last command sent; where points are added, that command comes before
        // it and makes two.
        EXPECT_EQ(gui.ran.back(), c.layout) << c.command;
        EXPECT_EQ(gui.ran.size(), c.addsPoints ? 2u : 1u) << c.command;
        EXPECT_EQ(ScoresKept(), c.records ? 1u : 0u) << c.command;
    }
    std::string text;
    // Both texts were left by the tie section, since the win and fail sections used by the last
    // two cases have no such keys and leave them alone. "title" is looked up as a message key;
    // "plain" has no message and goes through the localised texts.
    EXPECT_EQ(store.GetText("$title", text), "Held the ridge");
    EXPECT_EQ(store.GetText("$note", text), GetLocalizedText("plain"));
    EXPECT_EQ(store.GetNumber("#gamewasmulti"), 0);
}

// Without a scenario INI, for the sandbox and in a session, the sandbox INI
// of the player's side grades the battle; a session takes the leading
// side's section, a tie here since no roster answers.
TEST_F(EndScenarioTest, TheSandboxIniOfThePlayersSideStandsIn) {
    Write("Scenarios/SandBox/scen_Army1.ini", "[EndWin]\ngrade=0\nscreen=sand1\n");
    // The tie's grade of 5000 keeps points from choosing it, so "sandtie2" can only come from the
    // rule for sessions.
    Write("Scenarios/SandBox/scen_Army2.ini",
          "[EndWin]\ngrade=0\nscreen=sand2\n[EndTie]\ngrade=5000\nscreen=sandtie2\n");
    // The sandbox folder's own scenario.ini must be passed over: for "SandBox" the file of the
    // player's side is read instead.
    Write("Scenarios/SandBox/scenario.ini", "[EndWin]\ngrade=0\nscreen=unread\n");
    // The player's key is global; the first level is its side, changed for each case and put back
    // at the end.
    const uint8_t side = App.playerKey.levels[0];
    const struct {
        const char* scenario;
        uint8_t side;
        bool session;
        const char* layout;
    } cases[] = {
        {"Nowhere", 1, false, "loadlayout:sand1"},
        {"Nowhere", 2, false, "loadlayout:sand2"},
        {"SandBox", 1, false, "loadlayout:sand1"},
        {"Ridge", 2, true, "loadlayout:sandtie2"},
    };
    for (const auto& c : cases) {
        CurrentScenarioName = c.scenario;
        App.playerKey.levels[0] = c.side;
        gui.session = c.session;
        gui.ran.clear();
        EXPECT_TRUE(manager->ExecuteCommand(Parse("winbattle:1")));
        ASSERT_FALSE(gui.ran.empty()) << c.scenario;
        EXPECT_EQ(gui.ran.back(), c.layout) << c.scenario << " side " << int{c.side};
    }
    // Left by the last case, the one played in a session; the grading test above, played without
    // one, expects 0.
    EXPECT_EQ(store.GetNumber("#gamewasmulti"), 1);
    App.playerKey.levels[0] = side;
    gui.session = false;
}

// Two top commanders, one a side.
class TwoSides : public UnitRoster, public CommandServices {
public:
    // Supplies just what deciding the leading side needs: a key, points and the rank of a
    // commander. The poses are default values.
    class Top : public RosterUnit {
    public:
        int16_t Id() const override { return id; }
        int16_t SuperiorId() const override { return -1; }
        OobKey Key() const override {
            OobKey key;
            // Armies count from 1 while ids count from 0, so id 0 leads army 1 and id 1 army 2.
            // That has to agree with the side in App.playerKey.
            key.levels[0] = static_cast<uint8_t>(id + 1);
            return key;
        }
        float Points() const override { return points; }
        FixedPose Destination() const override { return {}; }
        FixedPose OwnDestination() const override { return {}; }
        FixedPose Location() const override { return {}; }
        FormationExtent FormationPosition() const override { return {}; }
        bool IsCommander() const override { return true; }
        bool IsEliminated() const override { return false; }
        int16_t id = 0;
        float points = 0.0f;
    };
    TwoSides() { tops[1].id = 1; }
    int32_t Size() const override { return 2; }
    // Other ids give null, so `tops` is never read out of range. The cast is needed because the
    // method is const but returns a unit that can be changed.
    RosterUnit* UnitAt(int32_t id) const override {
        return id == 0 || id == 1 ? const_cast<Top*>(&tops[id]) : nullptr;
    }
    bool NameIndex(const std::string&, int32_t&) const override { return false; }
    int32_t ArmyCount() const override { return 2; }
    RosterUnit* ArmyAt(int32_t index) const override { return UnitAt(index); }
    // One object is both the installed command services and the roster they hand out.
    const UnitRoster* Roster() override { return this; }
    Top tops[2];
};

// In a campaign battle the leading side picks the section, whatever the
// command names.
TEST_F(EndScenarioTest, ACampaignBattleTakesTheLeadingSidesSection) {
    Write("Scenarios/Ridge/scenario.ini",
          "[EndWin]\ngrade=0\nscreen=winlayout\n[EndTie]\ngrade=100\nscreen=tielayout\n"
          "[EndMajWin]\nscreen=majwin\n[EndMajFail]\nscreen=majfail\n");
    TwoSides sides;
    CommandServices* previous = InstallCommandServices(&sides);
    SbcCampaign campaign;
    // Points to a local object, so it must be null again before the test returns.
    RunningSbcCampaign = &campaign;
    const uint8_t side = App.playerKey.levels[0];
    // The lead is seen from the player's side: 500 against 600 is a major failure for side 1 and a
    // major win for side 2. A lead of 100 over 500 is enough for a major result, one of 49 is
    // still a tie. "winlayout" never appears, although the command names EndWin.
    const struct {
        float first, second;
        uint8_t player;
        const char* layout;
    } cases[] = {
        {600.0f, 500.0f, 1, "loadlayout:majwin"},
        {500.0f, 600.0f, 1, "loadlayout:majfail"},
        {500.0f, 600.0f, 2, "loadlayout:majwin"},
        {549.0f, 500.0f, 1, "loadlayout:tielayout"},
    };
    for (const auto& c : cases) {
        sides.tops[0].points = c.first;
        sides.tops[1].points = c.second;
        App.playerKey.levels[0] = c.player;
        gui.ran.clear();
        EXPECT_TRUE(manager->ExecuteCommand(Parse("endscenario:EndWin")));
        ASSERT_FALSE(gui.ran.empty());
        EXPECT_EQ(gui.ran.back(), c.layout) << c.first << " against " << c.second;
    }
    RunningSbcCampaign = nullptr;
    App.playerKey.levels[0] = side;
    InstallCommandServices(previous);
}

// "carryover" stores the battle only when its value begins with 1 and the
// scenario carries over.
TEST_F(EndScenarioTest, CarryOverIsStoredOnlyWhenTheSectionAndTheScenarioAskForIt) {
    // Both settings are global, so they are saved here and restored at the end. Storing goes to a
    // folder of the test's own.
    const std::string folder = CarryOverFolder;
    CarryOverFolder = GameFolder + "Cont/";
    std::filesystem::create_directories(CarryOverFolder);
    const std::string stored = CarryOverFolder + "Ridge.NSC";
    const int32_t carryOver = App.carryOver;
    const struct {
        int32_t scenario;
        const char* value;
        bool stores;
    } cases[] = {{1, "1", true}, {0, "1", false}, {1, "0", false}, {2, "10", true}};
    for (const auto& c : cases) {
        // Without this, the file stored by the first case would still be there for the cases that
        // must not store one.
        std::filesystem::remove(stored);
        Write("Scenarios/Ridge/scenario.ini",
              std::string("[EndWin]\ngrade=0\nscreen=winlayout\ncarryover=") + c.value + "\n");
        App.carryOver = c.scenario;
        EXPECT_TRUE(manager->ExecuteCommand(Parse("endscenario:EndWin")));
        EXPECT_EQ(std::filesystem::exists(stored), c.stores)
            << "setting " << c.scenario << " value " << c.value;
    }
    std::string text;
    // Other keys of a section, such as "title", become variables of the same name for the end
    // screen; "carryover" is used up by the command itself.
    EXPECT_EQ(store.GetText("$carryover", text), "") << "the key sets no end-screen text";
    App.carryOver = carryOver;
    CarryOverFolder = folder;
}

} // namespace
