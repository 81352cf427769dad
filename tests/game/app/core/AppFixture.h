// The application frame's tests: the hub on the memory device, a game folder
// with a copy of the game's layout folder and a user data folder in a
// temporary folder, the tick count held, and recording doubles for the
// screens, the battle and the session.
#pragma once

#include "game/app/core/Startup.h"
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/Options.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/CommandLine.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"
#include "platform/win32/Clock.h"
#include "tests/engine/core/hub/HubFixture.h"
#include "tests/game/app/gui/FakeGuiServices.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Records the calls of the frame's neighbours by name, with answers the
// tests choose.
struct RecordingFrame : FrameServices {
    void LoadScreens(bool) override { Note("LoadScreens"); }
    void PopScreen() override { Note("PopScreen"); }
    void UnloadScreens() override { Note("UnloadScreens"); }
    // The fixed and settable answers add nothing to the call list, so tests that compare the list
    // see only the noted calls.
    int32_t ScreenFrameMode() override { return screenMode; }
    bool HandleScreenKeys() override { return false; }
    void DrawLoadingFrame(float, int32_t, int32_t, const std::string& text) override {
        Note("DrawLoadingFrame");
        loadingLines.push_back(text);
    }
    void UpdateUnits(int32_t, bool) override { Note("UpdateUnits"); }
    bool DriveSelectedUnit(int32_t) override { return false; }
    void UpdateEffects(int32_t) override { Note("UpdateEffects"); }
    void RenderLand(int32_t) override { Note("RenderLand"); }
    void RunDueEvents() override { Note("RunDueEvents"); }
    // Saves always succeed here and go into their own list, not into the call list.
    bool SaveGame(const std::string& name) override {
        saves.push_back(name);
        return true;
    }
    bool CampaignOpen() override { return campaign; }
    int32_t LockstepStep() override { return lockstep; }
    std::string UnitName(int32_t id) override { return "Unit" + std::to_string(id); }
    int32_t CurrentUnitId() override { return currentUnit; }
    void OrderMoveToPoint(FixedVec2, FixedVec2, uint32_t, bool) override { Note("OrderMove"); }
    void AddMessage(const std::string& prefix, const std::string& text) override {
        Note("AddMessage " + prefix + ":" + text);
    }

    // The call is recorded before the hook runs, so a hook that looks at the list finds its own
    // call last. A hook can change the answers or the game's state in the middle of a frame.
    void Note(const std::string& call) {
        calls.push_back(call);
        if (onCall) {
            onCall(call);
        }
    }

    std::vector<std::string> calls;
    std::vector<std::string> loadingLines;
    std::vector<std::string> saves;
    std::function<void(const std::string&)> onCall;
    int32_t screenMode = 0;
    bool campaign = false;
    int32_t lockstep = 0;
    int32_t currentUnit = -1;
};

class AppTest : public HubTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the hub is there for everything
        // this class does in between.
        HubTest::SetUp();
        // Settings, paths, content sources and options are globals shared by every test in the
        // process, so each test starts by putting them back to a known state.
        GameSettings.clear();
        App = GameApp{};
        OpenGameLog(dir.path() + "/game.log");
        UserDataFolder = dir.path() + "/user/";
        GameFolder = dir.path() + "/Game/";
        // Only the user folder is made here. The game folder appears when CopyLayouts creates the
        // layout folder inside it.
        std::filesystem::create_directories(UserDataFolder);
        ContentSources.clear();
        FirstDlcSource = 0;
        KnownAddOnCount = 0;
        // Time stands still at this count, so results that depend on ticks don't vary with the
        // speed of the machine.
        plat::HoldTickCount(100000);
        InstallFrameServices(&frame);
        InstallGuiServices(&gui);
        // Options go back to their defaults row by row, since a test may have changed the table.
        for (OptionRow& row : OptionsTable) {
            row.value = row.defaultValue;
        }
        OptionLimits = OptionConstants{};
    }

    void TearDown() override {
        // The registry is released on its own before the rest of the application state is
        // replaced, and while the hub is still up.
        App.layoutRegistry.reset();
        App = GameApp{};
        TheMap.keyState.fill(0);
        // The map outlives the test, so its pointers are cleared rather than left on objects of
        // this one.
        TheMap.camera = nullptr;
        TheMap.sunLight = nullptr;
        Quorvane::QVLightList& lights = QV.gameEngine.lights;
        // Removes the first light until none is left; going by a rising index would skip lights as
        // the list shrinks.
        while (lights.GetCount() > 0) {
            lights.RemoveLight(lights.GetLight(0));
        }
        // The doubles are members of the fixture, so they must be uninstalled before it is
        // destroyed.
        InstallFrameServices(nullptr);
        InstallGuiServices(nullptr);
        plat::ReleaseTickCount();
        // Closed while the temporary folder still exists, since the log file lies inside it.
        GameLogFile.Close();
        ContentSources.clear();
        GameFolder.clear();
        UserDataFolder.clear();
        GameSettings.clear();
        HubTest::TearDown();
    }

    // The game's layout folder copied into the game folder.
    void CopyLayouts() const {
        const std::string layouts = GameFolder + "Base/Layout";
        std::filesystem::create_directories(layouts);
        // The copy doesn't overwrite: a second call in the same test would throw on the files
        // already there. StartGame makes this call itself, so a test that uses it must not copy
        // the layouts first.
        std::filesystem::copy(std::string(VUX_CONTENT_DIR) + "/Base/Layout", layouts,
                              std::filesystem::copy_options::recursive);
    }

    // The game started as the program starts it, over the copied layouts and
    // with the game's own command handling.
    void StartGame() {
        CopyLayouts();
        // Takes out the fake installed by SetUp, so that startup runs with the game's own
        // handling.
        InstallGuiServices(nullptr);
        // The first quoted part stands for the program's path inside the game folder; -P names a
        // data folder in the temporary folder. Both are quoted because the paths may hold spaces.
        SplitCommandLine(("\"" + GameFolder + "VUXKT\" -P\"" + dir.path() + "/data\"").c_str());
        RegisterMainWindowClass(nullptr);
        // A failed ASSERT leaves only this function, not the test that called it. A test that
        // can't go on without a started game has to check for a fatal failure itself.
        ASSERT_TRUE(InitApplication(App));
    }

    // Reads the file as it stands, in binary, so line ends aren't translated. A file that can't be
    // opened gives an empty string.
    std::string LogText() const {
        std::ifstream in(dir.path() + "/game.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Declared before the doubles and so destroyed after them.
    TempDir dir;
    RecordingFrame frame;
    FakeGuiServices gui;
};
