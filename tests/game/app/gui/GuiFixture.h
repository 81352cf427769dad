// The GUI started on the hub's memory device (1024x768) over the game's own
// layout folder, with the game log and the user data folder in a temporary
// folder and no add-on or mod sources. Everything is torn down after each test.
#pragma once

#include "game/app/core/GameApp.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/gui/GuiServices.h"
#include "game/app/gui/LayoutRegistry.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/screens/VariableStore.h"
#include "platform/win32/Clock.h"
#include "tests/engine/core/hub/HubFixture.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <iterator>

class GuiTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        GameSettings.clear();
        App = GameApp{};
        OpenGameLog(dir.path() + "/game.log");
        UserDataFolder = dir.path() + "/";
        GameFolder = std::string(VUX_CONTENT_DIR) + "/";
        ContentSources.clear();
        FirstDlcSource = 0;
        KnownAddOnCount = 0;
        plat::HoldTickCount(100000);
        QV.Initialize();
        ASSERT_EQ(QV.SetMode(1024, 768), 1);
        App.variables = &variables;
        App.width = 1024;
        App.height = 768;
    }

    void TearDown() override {
        App.layoutRegistry.reset();
        App = GameApp{};
        InstallGuiServices(nullptr);
        plat::ReleaseTickCount();
        GameLogFile.Close();
        ContentSources.clear();
        GameFolder.clear();
        UserDataFolder.clear();
        GameSettings.clear();
        HubTest::TearDown();
    }

    // Starts the GUI on a fresh registry.
    LayoutRegistry& StartGui() {
        App.layoutRegistry = std::make_unique<LayoutRegistry>();
        App.layoutRegistry->StartGui();
        return *App.layoutRegistry;
    }
    static CQKVBaseMgr& Manager() { return *App.layoutRegistry->manager; }

    std::string LogText() const {
        std::ifstream in(dir.path() + "/game.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string GuiLogText() const {
        std::ifstream in(dir.path() + "/MyGUI.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir;
    VariableStore variables;
};
