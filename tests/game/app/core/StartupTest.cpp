/*
 * Runs the start-up code against the fixture's folder and checks what it leaves in global state.
 * The tests feed the switch reader, the engine log callback and the package callback one input at
 * a time, then take the application from start to shutdown. They share App, QV and the command
 * line globals, so a test that sets the command line clears it again at its end.
 */
#include "game/app/core/Startup.h"

#include "game/app/core/MainLoop.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/input/MainWnd.h"
#include "game/app/sound/SoundDevice.h"
#include "game/foundation/system/CommandLine.h"
#include "tests/game/app/core/AppFixture.h"

namespace {

struct SwitchCase {
    const char* arguments;
    int32_t winX, width, height, mode;
};

} // namespace

TEST(WindowSwitches, AreWholeArgumentsWithOrWithoutABlank) {
    // "-W800 -H600" turns the mode from 3 to -1, while "-X 40" moves the window and leaves size
    // and mode alone. The "-W99" inside the quoted path must not be read as a width.
    const SwitchCase cases[] = {
        {"-W800 -H600", 0, 800, 600, -1},
        {"-W 800 -H 600", 0, 800, 600, -1},
        {"-X 40", 40, 1024, 768, 3},
        {"-Wide", 0, 1024, 768, 3},
        {"-P\"/tmp/-W99\" -TESTMP -W5", 0, 1024, 768, 3},
        {"-X", 0, 1024, 768, 3},
    };
    for (const SwitchCase& c : cases) {
        GameApp app;
        // Starts at 3, so a row that expects 3 shows that its switches left the mode untouched.
        int32_t mode = 3;
        CommandLineText = std::string("/games/VUXKT ") + c.arguments;
        ReadWindowSwitches(app, mode);
        EXPECT_EQ(app.winX, c.winX) << c.arguments;
        EXPECT_EQ(app.width, c.width) << c.arguments;
        EXPECT_EQ(app.height, c.height) << c.arguments;
        EXPECT_EQ(mode, c.mode) << c.arguments;
    }
    CommandLineText.clear();
}

TEST_F(AppTest, EngineLinesOtherThanInformationGoToTheGameLog) {
    // The "Device Reset" line marks the cursor stale on this window, so it has to exist first.
    App.mainWindow = std::make_unique<CMainWnd>();
    EngineLogCallback("QV: (INFO) texture loaded");
    // This one is a warning, yet it is expected to stay out of the log, unlike the next.
    EngineLogCallback("QV: (WARNING) Systemtp0.tga missing");
    EngineLogCallback("QV: (WARNING) slow frame");
    EngineLogCallback("");
    EXPECT_FALSE(App.mainWindow->cursorStale);
    EngineLogCallback("Device Reset");
    EXPECT_TRUE(App.mainWindow->cursorStale);
    const std::string log = LogText();
    EXPECT_EQ(log.find("texture loaded"), std::string::npos);
    EXPECT_EQ(log.find("Systemtp0"), std::string::npos);
    EXPECT_NE(log.find("slow frame"), std::string::npos);
    EXPECT_NE(log.find("No Message!"), std::string::npos);
    EXPECT_NE(log.find("Device Reset"), std::string::npos);
}

TEST_F(AppTest, AFatalEngineLineEndsTheProgramWithItsOwnText) {
    // The threadsafe style runs the dying statement in a freshly started copy of the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EngineLogCallback("QV: (FATAL) Out of video memory for terrain"),
                ::testing::ExitedWithCode(1), "Out of video memory for terrain");
}

TEST_F(AppTest, PackageNamesResolveOnlyAsBareFileNames) {
    dir.Write("Game/Base/Maps/packages/trees.vux", "x");
    ContentSources = {GameFolder + "Base\\"};
    // The buffer is both input and output: the callback replaces the name with the found path, or
    // empties it on refusal, so the loop below refills it each round.
    char buffer[kPackageNameSize] = "trees.vux";
    PackageFolderCallback(buffer);
    EXPECT_NE(std::string(buffer).find("trees.vux"), std::string::npos);
    for (const char* refused : {"..\\trees.vux", "packages\\trees.vux", "missing.vux"}) {
        std::snprintf(buffer, sizeof(buffer), "%s", refused);
        PackageFolderCallback(buffer);
        EXPECT_STREQ(buffer, "") << refused;
    }
}

// Start-up and shutdown run their steps in order; each neighbour call notes
// what had already happened.
TEST_F(AppTest, StartsToTheMainMenuAndShutsDownInOrder) {
    CopyLayouts();
    std::vector<std::string> seen;
    frame.onCall = [&seen](const std::string& call) {
        // The registry is tested before its manager because Shutdown leaves it null.
        const bool gui = App.layoutRegistry && App.layoutRegistry->manager;
        const bool menu = gui && !App.layoutRegistry->manager->layouts.empty();
        seen.push_back(call + (gui ? " gui" : "") + (menu ? " menu" : "") +
                       (GameSoundDevice ? " sound" : "") + (QV.device ? " device" : "") +
                       (QV.gameEngine.hudFunction ? " hud" : "") +
                       (App.commandQueue.Records().empty() ? "" : " queued"));
    };
    SplitCommandLine(("\"" + GameFolder + "VUXKT\" -P\"" + dir.path() + "/data\"").c_str());
    RegisterMainWindowClass(nullptr);
    ASSERT_TRUE(InitApplication(App));
    EXPECT_TRUE(App.started);
    EXPECT_TRUE(App.cursorShown);
    EXPECT_EQ(App.layoutRegistry->manager->layouts.size(), 1u);
    EXPECT_NE(App.mainWnd, nullptr);
    GameCommand command{};
    ParseCommand(command, "loadlayout:Options", -1, -1);
    // Left in the queue on purpose: "UnloadScreens" is expected without " queued", so Shutdown has
    // to empty the queue before it unloads the screens.
    App.QueueCommands(1, &command);
    App.Shutdown();
    EXPECT_EQ(App.layoutRegistry, nullptr);
    EXPECT_EQ(QV.device, nullptr);
    EXPECT_EQ(GameSoundDevice, nullptr);
    EXPECT_EQ(App.mainWnd, nullptr);
    EXPECT_EQ(App.mainWindow, nullptr);
    // Sound comes up between the first two calls and the menu layout after the second. At the
    // third call all of them are still there, so the screens go first.
    const std::vector<std::string> expected = {
        "LoadScreens gui device hud",
        "PopScreen gui sound device hud",
        "UnloadScreens gui menu sound device hud",
    };
    EXPECT_EQ(seen, expected);
    ShutdownGameEnvironment();
    CommandLineText.clear();
    CommandLineArgs.clear();
}
