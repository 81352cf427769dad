/*
 * Checks how a pass of the main loop turns clock time into ticks, autosaves, frames and text
 * input. The tests set the global App and the option values, call one step such as AdvanceTicks,
 * RunAutosave or WarRender directly, then read App and the calls, saves and commands recorded in
 * frame and gui. The millisecond clock is simulated, so exact times can be expected. Real time
 * runs at 360 ticks a second. Game time is derived from it, and the two are checked apart.
 */
#include "game/app/core/MainLoop.h"

#include "engine/core/CBench.h"
#include "game/app/input/MainWnd.h"
#include "game/app/shared/MapSettings.h"
#include "tests/game/app/core/AppFixture.h"

namespace {

// One pass: elapsed is in milliseconds, and realTicks and frameTicks are the expected results. A
// pause holds back only the latter.
struct TickCase {
    DWORD elapsed;
    int32_t speedMulti, timewarp;
    bool paused;
    int32_t realTicks, frameTicks;
};

} // namespace

TEST_F(AppTest, ElapsedMillisecondsBecomeRealAndFrameTicks) {
    // Real ticks are elapsed * 360 / 1000 rounded down, and the factors apply after the rounding:
    // 16 ms gives 5.76, so 5, and 5 * 1 * 4 = 20, not 23. A pass of 1 ms has 0 real ticks but
    // still counts as one for the frame, hence 1 * 1 * 3 = 3. In the last row 7200000 * 360 =
    // 2592000000 is above the signed 32-bit limit of 2147483647.
    const TickCase cases[] = {
        {16, 1, 4, false, 5, 20},
        {1, 1, 3, false, 0, 3},
        {1000, 2, 1, false, 360, 720},
        {16, 1, 1, true, 5, 0},
        // Two hours in one pass: the product passes 32 bits.
        {7200000, 1, 1, false, 2592000, 2592000},
    };
    for (const TickCase& c : cases) {
        App = GameApp{};
        OptionLimits.speedMulti = c.speedMulti;
        FindOption("timewarp")->value = c.timewarp;
        App.paused = c.paused;
        App.lastTickCount = 5000;
        AdvanceTicks(App, 5000 + c.elapsed);
        EXPECT_EQ(App.realTicks, c.realTicks) << c.elapsed;
        EXPECT_EQ(App.frameTicks, c.frameTicks) << c.elapsed;
        EXPECT_EQ(App.lastTickCount, 5000 + c.elapsed);
    }
}

TEST_F(AppTest, TheCampaignMapRunsAtItsGameSpeedInTenths) {
    OptionLimits.speedMulti = 1;
    FindOption("timewarp")->value = 1;
    // Speed 10 is normal: one second gives 360 * 25 / 10 = 900 ticks at speed 25 and 36 at speed
    // 1.
    const std::pair<int32_t, int32_t> speeds[] = {{10, 360}, {1, 36}, {25, 900}};
    IsCampaignMap = 1;
    for (const auto& [speed, ticks] : speeds) {
        App = GameApp{};
        App.gameSpeed = speed;
        App.lastTickCount = 1000;
        AdvanceTicks(App, 2000);
        EXPECT_EQ(App.realTicks, 360) << speed;
        EXPECT_EQ(App.frameTicks, ticks) << speed;
    }
    IsCampaignMap = 0;
    // At speed 1 the campaign rule would give 36, so the 360 below shows that the speed is not
    // applied.
    App.gameSpeed = 1;
    App.lastTickCount = 1000;
    AdvanceTicks(App, 2000);
    EXPECT_EQ(App.frameTicks, 360) << "a battle ignores the campaign's speed";
}

TEST_F(AppTest, TheTickCountWrapIsCountedAsElapsedTime) {
    OptionLimits.speedMulti = 1;
    FindOption("timewarp")->value = 1;
    // From 0xFFFFFFF0 to 0x10 is 32 ms in unsigned arithmetic, and 32 * 360 / 1000 rounds down to
    // 11.
    App.lastTickCount = 0xFFFFFFF0u;
    AdvanceTicks(App, 0x00000010u);
    EXPECT_EQ(App.realTicks, 32 * 360 / 1000);
    EXPECT_EQ(App.lastTickCount, 0x10u);
    EXPECT_EQ(App.totalRealTicks, 11);
}

TEST_F(AppTest, ASessionTakesItsStepFromTheLockstep) {
    gui.multiplayer = true;
    // The frame takes these 12 ticks as they are, while real time still follows the clock: 500 ms
    // are 180 ticks.
    frame.lockstep = 12;
    App.lastTickCount = 1000;
    App.SetPaused(true);
    EXPECT_FALSE(App.paused) << "a session cannot pause";
    AdvanceTicks(App, 1500);
    EXPECT_EQ(App.frameTicks, 12);
    EXPECT_EQ(App.realTicks, 180);
}

TEST_F(AppTest, AutosavesRollThroughTenFilesAMinuteApart) {
    FindOption("autosave")->value = 1;
    // 21600 is one minute, 60 * 360 ticks. Each round below uses that up in sixty steps, and a
    // single further tick takes the countdown past zero. The eleventh save returns to file 0.
    App.autosaveCountdown = 21600;
    std::vector<std::string> expected;
    for (int minute = 0; minute < 11; ++minute) {
        for (int second = 0; second < 60; ++second) {
            App.realTicks = 360;
            RunAutosave(App);
        }
        App.realTicks = 1;
        RunAutosave(App);
        expected.push_back("_autosave" + std::to_string(minute % 10) + ".sav");
    }
    EXPECT_EQ(frame.saves, expected);
}

TEST_F(AppTest, SessionAutosavesWaitFiveMinutesAndTheCampaignMapWritesNone) {
    gui.multiplayer = true;
    FindOption("autosave")->value = 2;
    App.realTicks = 1;
    RunAutosave(App);
    EXPECT_EQ(frame.saves, std::vector<std::string>{"_automulti0.sav"});
    EXPECT_EQ(App.autosaveCountdown, 5 * 21600);

    gui.multiplayer = false;
    gui.campaignMap = true;
    App.autosaveCountdown = -1;
    RunAutosave(App);
    EXPECT_EQ(frame.saves.size(), 1u);
    // The index moves on for the campaign map too, although no file is written.
    EXPECT_EQ(App.autosaveIndex, 2);
}

TEST_F(AppTest, AMinimisedWindowPresentsOnceAndItsTimeIsNoFrame) {
    plat::memd3d::MemoryDevice& memory = Start();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "MinimisedTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "MinimisedTest", "test", WS_POPUP, 0, 0, 64, 64, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    App.mainWnd = window;
    // Starts the count at the present simulated time, so that only the minimised passes could add
    // ticks.
    App.lastTickCount = GetTickCount();
    ShowWindow(window, SW_MINIMIZE);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_TRUE(App.RunPass());
    }
    EXPECT_EQ(memory.Log().Count("Present"), 1u);
    EXPECT_EQ(GetTickCount(), 103000u) << "a second's sleep per pass";
    ShowWindow(window, SW_RESTORE);
    frame.screenMode = 1;
    App.RunPass();
    // The three seconds asleep would be 1080 ticks if they were counted.
    EXPECT_EQ(App.realTicks, 0);
    EXPECT_EQ(App.totalRealTicks, 0);
    DestroyWindow(window);
    App.mainWnd = nullptr;
}

TEST_F(AppTest, AMenuScreenFrameDrawsTheScreenAndRunsTheQueueForced) {
    frame.screenMode = 1;
    // Set beforehand so that the menu path is seen to clear it.
    App.inBattleFrame = true;
    EXPECT_EQ(WarRender(App), 1);
    EXPECT_FALSE(App.inBattleFrame);
    EXPECT_EQ(frame.calls, std::vector<std::string>{"DrawLoadingFrame"});
}

TEST_F(AppTest, TheBattleFrameRunsItsPhasesInOrder) {
    plat::memd3d::MemoryDevice& memory = Start();
    gui.terrain = true;
    gui.screenMode = 0;
    // With the benchmark on, the frame leaves an entry in gBenchMark for each phase label checked
    // below. The recorded calls prove the order, the labels only that a phase was reached.
    gbBench = 1;
    gBenchMark.clear();
    App.frameTicks = 7;
    CurrentGameTime = 100;
    EXPECT_EQ(WarRender(App), 0);
    gbBench = 0;
    EXPECT_TRUE(App.inBattleFrame);
    EXPECT_EQ(CurrentGameTime, 107);
    const std::vector<std::string> expected = {"RunDueEvents", "UpdateEffects", "RenderLand"};
    EXPECT_EQ(frame.calls, expected);
    for (const char* label :
         {"WarRender,--ALL--", "WarRender,Events", "WarRender,FreeComm", "WarRender,Update",
          "WarRender,Land Render", "WarRender,Sound", "WarRender,Flip"}) {
        EXPECT_EQ(gBenchMark.count(label), 1u) << label;
    }
    EXPECT_EQ(memory.Log().Count("Present"), 1u);
    // The game time is a global and would carry over into later tests.
    CurrentGameTime = 0;
}

// The battle's HUD draws a game screen over the frame, the one beside the
// tool bar (mode 2) as the pausing one (mode 3); without a screen it draws
// none.
TEST_F(AppTest, TheHudDrawsPanelAndPausingScreensOverTheBattle) {
    for (const int32_t mode : {0, 2, 3}) {
        frame.calls.clear();
        frame.screenMode = mode;
        HUD();
        const std::vector<std::string> drawn = {"DrawLoadingFrame"};
        EXPECT_EQ(frame.calls, mode == 0 ? std::vector<std::string>{} : drawn) << "mode " << mode;
    }
}

TEST_F(AppTest, FramesArePacedToSixteenMilliseconds) {
    frame.screenMode = 1;
    // The last frame is set to now, so the whole 16 ms remain to be waited and the clock goes from
    // 100000 to 100016.
    lastFrameTime = GetTickCount();
    WarRender(App);
    EXPECT_EQ(GetTickCount(), 100016u);
}

TEST_F(AppTest, TheChatLineSendsAndTheConsoleRunsItsCommand) {
    App.chatMode = 1;
    App.chatText = "Forward!";
    EndChatInput(App, true);
    EXPECT_EQ(App.chatMode, 0);
    EXPECT_TRUE(App.chatText.empty());
    App.commandInput = true;
    App.consoleText = "stop";
    EndCommandInput(App, true);
    EXPECT_FALSE(App.commandInput);
    const std::vector<std::string> messages = {"AddMessage Officer:Forward!"};
    // The list is compared after both inputs, so it also shows that the console command adds no
    // chat message.
    EXPECT_EQ(frame.calls, messages);
    EXPECT_EQ(gui.commands, std::vector<std::string>{"stop"});
}
