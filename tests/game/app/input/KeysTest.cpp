/*
 * Checks the way from a key to a game command: key names become codes, binding rows become entries
 * in the window's keyBindings, window messages set bits in TheMap.keyState, and DispatchKeys turns
 * those bits into entries in gui.commands. Most tests write keyState directly, while others go
 * through MainWndProc because the messages themselves matter. TheMap, App, gui and WheelNotches
 * are shared globals, so what a test changes has to be put back.
 */
#include "game/app/input/MainWnd.h"

#include "platform/win32/VirtualKeys.h"
#include "tests/game/app/core/AppFixture.h"

#include <array>
#include <filesystem>

// Single letters and digits give their ASCII codes, a lower-case letter the upper-case one, so "a"
// is 65. Longer names have to match exactly: "ESC" is 27 but "esc" is 0. F24 is 112 + 23 = 135,
// and 0 means that no key has the name.
TEST(KeyNames, AreExactAndCaseSensitive) {
    const std::pair<const char*, int> cases[] = {
        {"a", 65},     {"7", 55},       {"ESC", 27},        {"esc", 0},      {"F1", 112},
        {"F24", 135},  {"F25", 0},      {"F01", 0},         {"NUMPAD0", 96}, {"NUMPAD9", 105},
        {"SPACE", 32}, {"LSHIFT", 160}, {"GREYSLASH", 111}, {"DEL", 46},     {"ALT", 0},
        {"", 0},       {"ab", 0},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(KeyCodeFromName(name), code) << name;
    }
}

class KeysTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        App.mainWindow = std::make_unique<CMainWnd>();
        gui.terrain = true;
        gui.screenMode = 0;
    }
    // ReadKeyBindings can overwrite the camera keys in the global TheMap, so the default set goes
    // back here; a rebound key would otherwise reach later tests.
    void TearDown() override {
        TheMap.cameraKeys = {87, 83, 65, 68, 32, 160, 81, 69};
        AppTest::TearDown();
    }
    CMainWnd& Window() { return *App.mainWindow; }
    static void Release(uint8_t key) { TheMap.keyState[key] |= 0x2; }
};

TEST_F(KeysTest, BindingLinesBindKeysOrRebindTheCamera) {
    // The first line is a header and binds nothing. moveup is a camera action, so its row replaces
    // cameraKeys[4], 32 by default, and adds no binding. A colon separates commands within a cell;
    // G ends with 2 entries, not 3, because the second row replaces the list of the first.
    ReadKeyBindings(Window(), "Label,Key,Command\n"
                              "Halt,SPACE,stop\n"
                              "Up,R,moveup\n"
                              ",X,stop\n"
                              "Nothing,N,\n"
                              "First,G,stop\n"
                              "Second,G,\"stop:stop\"\n");
    ASSERT_EQ(Window().keyBindings.count(32), 1u);
    EXPECT_EQ(TheMap.cameraKeys[4], 'R');
    EXPECT_EQ(Window().keyBindings.count('R'), 0u);
    EXPECT_EQ(Window().keyBindings.count('X'), 0u) << "a line starting with a comma";
    EXPECT_EQ(Window().keyBindings.count('N'), 0u) << "a binding without commands";
    ASSERT_EQ(Window().keyBindings.count('G'), 1u);
    EXPECT_EQ(Window().keyBindings['G'].size(), 2u) << "the later line wins";
    const GameCommand& halt = Window().keyBindings[32].front();
    EXPECT_EQ(halt.unitId, -1);
    EXPECT_EQ(halt.flags & 0xE, 0xE);
}

TEST_F(KeysTest, TheDefaultKeysAreCopiedOnceIntoTheUserFolder) {
    dir.Write("Game/Work/defaultkeys.csv", "Label,Key,Command\nHalt,H,stop\n");
    LoadKeyBindings(Window());
    EXPECT_EQ(Window().keyBindings.count('H'), 1u);
    EXPECT_TRUE(std::filesystem::exists(UserDataFolder + "keyboard.csv"));
    dir.Write("Game/Work/defaultkeys.csv", "Label,Key,Command\nHalt,J,stop\n");
    CMainWnd second;
    LoadKeyBindings(second);
    // The defaults now name J, but keyboard.csv already exists and is read instead, so the second
    // window still gets H.
    EXPECT_EQ(second.keyBindings.count('H'), 1u) << "an existing file is kept";
}

TEST_F(KeysTest, RowsNamingNoKeyOrNoCommandAreSkippedWithOneLineEach) {
    ReadKeyBindings(Window(), "Label,Key,Command\n"
                              "Bad key,NOSUCHKEY,stop\n"
                              "Bad command,B,nosuchcommand\n"
                              "Halt,H,stop\n");
    // An unknown key name has the code 0, so a row that was not skipped would show up under key 0.
    EXPECT_EQ(Window().keyBindings.count(0), 0u);
    EXPECT_EQ(Window().keyBindings.count('B'), 0u);
    EXPECT_EQ(Window().keyBindings.count('H'), 1u) << "the other rows load";
    const std::string log = LogText();
    EXPECT_NE(log.find("Key binding Bad key skipped: no key is named NOSUCHKEY"), std::string::npos)
        << log;
    const size_t unknown = log.find("Command not found");
    ASSERT_NE(unknown, std::string::npos) << log;
    EXPECT_NE(log.find("nosuchcommand", unknown), std::string::npos) << log;
    EXPECT_EQ(log.find("nosuchcommand", log.find('\n', unknown)), std::string::npos)
        << "one line for the unknown command";
}

TEST_F(KeysTest, TheGameDefaultKeysLoadWholeAndAPressRunsItsCommand) {
    GameFolder = std::string(VUX_CONTENT_DIR) + "/";
    LoadKeyBindings(Window());
    const std::string log = LogText();
    EXPECT_EQ(log.find("skipped"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
    EXPECT_EQ(TheMap.cameraKeys, (std::array<uint8_t, 8>{87, 83, 65, 68, 32, 160, 81, 69}));
    EXPECT_GT(Window().keyBindings.size(), 20u);
    const std::pair<uint8_t, const char*> presses[] = {
        {'H', "stop"}, {'F', "fire"}, {VK_TAB, "ranknext"}, {'G', "toggleflags"}};
    for (const auto& [key, command] : presses) {
        // A press takes two dispatches: one sees the key held, the next sees it released and runs
        // the command. gui.commands grows over the loop, so its last entry is the one to compare.
        TheMap.keyState[key] = 0x4;
        Window().DispatchKeys();
        Release(key);
        Window().DispatchKeys();
        ASSERT_FALSE(gui.commands.empty()) << command;
        EXPECT_EQ(gui.commands.back(), command);
    }
}

TEST_F(KeysTest, BindingsFireOnceOnReleaseAndNotUnderTheConsole) {
    ReadKeyBindings(Window(), "h\nHalt,H,stop\n");
    TheMap.keyState['H'] = 0x4;
    Window().DispatchKeys();
    EXPECT_TRUE(gui.commands.empty()) << "held down";
    Release('H');
    Window().DispatchKeys();
    Window().DispatchKeys();
    EXPECT_EQ(gui.commands, std::vector<std::string>{"stop"});

    App.commandInput = true;
    // Both releases meet the same dispatch. The open console takes them: Escape closes it and
    // drops the typed text, and H does not reach its binding.
    Release('H');
    Release(VK_ESCAPE);
    App.consoleText = "stop";
    Window().DispatchKeys();
    EXPECT_FALSE(App.commandInput) << "Escape closes the console";
    EXPECT_TRUE(App.consoleText.empty());
    EXPECT_EQ(gui.commands.size(), 1u) << "neither the binding nor the console ran";
}

TEST_F(KeysTest, KeyMessagesBecomeEventsAndTypedInput) {
    // Key presses and typed characters share one queue. A key is stored as 255 plus its code, so
    // the A key is 320 and cannot be taken for a character. VK_SHIFT does not tell left from
    // right, so both sides are marked as released.
    MainWndProc(nullptr, WM_KEYDOWN, 'A', 0);
    MainWndProc(nullptr, WM_CHAR, 'a', 0);
    MainWndProc(nullptr, WM_KEYUP, VK_SHIFT, 0);
    EXPECT_EQ(TheMap.keyState['A'], 0x4);
    EXPECT_EQ(TheMap.keyState[VK_LSHIFT], 0x2);
    EXPECT_EQ(TheMap.keyState[VK_RSHIFT], 0x2);
    EXPECT_EQ(App.messageInput, (std::vector<int32_t>{255 + 'A', 'a'}));
    MainWndProc(nullptr, WM_KEYUP, VK_OEM_3, 0);
    EXPECT_TRUE(App.commandInput);
    EXPECT_TRUE(App.messageInput.empty());
    MainWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, -240), 0);
    EXPECT_EQ(WheelNotches, -2.0f);
    WheelNotches = 0.0f;
}

TEST(TextLine, EditsAtTheCursor) {
    struct Case {
        const char* before;
        std::vector<int32_t> input;
        const char* after;
    };
    // The cursor starts at the end of the text. Codes above 255 are keys: 37 and 39 step left and
    // right, 36 and 35 go to the start and end, 8 deletes before the cursor and 46 after it. In
    // the fourth case two steps left put the cursor behind a, so 8 removes a. In the fifth, 8 at
    // the start removes nothing.
    const Case cases[] = {
        {"ab", {'c'}, "abc"},
        {"abc", {255 + 37, 'X'}, "abXc"},
        {"abc", {255 + 36, 255 + 46}, "bc"},
        {"abc", {255 + 37, 255 + 37, 255 + 8}, "bc"},
        {"abc", {255 + 36, 255 + 8, 255 + 39, 255 + 35, '!'}, "abc!"},
        {"50", {'%', '^', '\\', 31, 300}, "50"},
    };
    for (const Case& c : cases) {
        std::string text = c.before;
        std::vector<int32_t> input = c.input;
        EditTextLine(text, input);
        EXPECT_EQ(text, c.after) << c.before;
        EXPECT_TRUE(input.empty());
    }
}

TEST_F(KeysTest, F4WritesAScreenshotIntoTheScreenShotsFolder) {
    Start();
    const std::string before = std::filesystem::current_path().string();
    MainWndProc(nullptr, WM_KEYUP, VK_F4, 0);
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    EXPECT_TRUE(std::filesystem::exists(UserDataFolder + "ScreenShots/screen0001.bmp"));
}
