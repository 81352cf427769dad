// The GUI started on the hub's memory device (1024x768) over a copy of the
// game's layout folder in a temporary game folder, which tests add files to,
// with the game log and the user data folder there too and no add-on or mod
// sources. The tick count is held. Everything is torn down after each test.
#pragma once

#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "platform/win32/Clock.h"
#include "tests/engine/core/hub/HubFixture.h"
#include "tests/game/app/gui/FakeGuiServices.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

class GuiTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        StandInWindow::Get().client = RECT{0, 0, 1024, 768};
        GameSettings.clear();
        App = GameApp{};
        OpenGameLog(dir.path() + "/game.log");
        UserDataFolder = dir.path() + "/";
        GameFolder = dir.path() + "/Game/";
        std::filesystem::create_directories(LayoutFolder());
        std::filesystem::copy(std::string(VUX_CONTENT_DIR) + "/Base/Layout", LayoutFolder(),
                              std::filesystem::copy_options::recursive);
        ContentSources.clear();
        FirstDlcSource = 0;
        KnownAddOnCount = 0;
        plat::HoldTickCount(100000);
        QV.Initialize();
        ASSERT_EQ(QV.SetMode(1024, 768), 1);
        App.variables = &variables;
        App.width = 1024;
        App.height = 768;
        InstallGuiServices(&services);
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
    std::string LayoutFolder() const { return dir.path() + "/Game/Base/Layout"; }
    // Writes a file under the game folder.
    void WriteGameFile(const std::string& relative, const std::string& text) const {
        dir.Write("Game/" + relative, text);
    }
    // A layout file of one root widget with the given skin, layer, place
    // and user strings (key, value pairs) in the layout folder.
    void WriteLayout(const std::string& name, const std::string& layer,
                     const std::vector<std::pair<std::string, std::string>>& strings,
                     const std::string& position = "100 100 200 100") const {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<MyGUI type=\"Layout\" version=\"3.2.0\">\n"
                           "<Widget type=\"Widget\" skin=\"VuxPanel\" position=\"" +
                           position + "\" layer=\"" + layer + "\" name=\"" + name + "Root\">\n";
        for (const auto& [key, value] : strings) {
            text += "<UserString key=\"" + key + "\" value=\"" + value + "\"/>\n";
        }
        text += "</Widget>\n</MyGUI>\n";
        WriteGameFile("Base/Layout/" + name + ".layout", text);
    }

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
    FakeGuiServices services;
};
