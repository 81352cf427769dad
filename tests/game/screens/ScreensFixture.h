// A fresh UI variable store with empty settings, menu frames, the game log
// and the lobby login store (Lobby.dat) in a temporary folder.
#pragma once
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/LobbyLogin.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/IniMap.h"
#include "platform/protect/DataProtection.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

// Gives each test a clean set of globals whose files lie under its own TempDir. A derived fixture
// calls this SetUp first and this TearDown last, since its own paths build on the ones set here.
class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSettings.clear();
        App = GameApp{};
        OpenGameLog(dir.path() + "/game.log");
        UserDataFolder = dir.path() + "/User/";
        std::filesystem::create_directories(UserDataFolder);
        plat::SetProtectionKeyFile(dir.path() + "/key/user.key");
    }
    // Runs while dir still exists, as members are destroyed after TearDown, so the log is closed
    // before its folder object goes.
    void TearDown() override {
        plat::SetProtectionKeyFile("");
        UserDataFolder.clear();
        GameLogFile.Close();
        GameSettings.clear();
        App = GameApp{};
    }
    // Binary mode keeps "\r\n" as written. A missing file gives an empty string, not an error.
    std::string FileText(const std::string& relative) const {
        std::ifstream in(dir.path() + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string LogText() const { return FileText("game.log"); }
    // Counts line ends, so a last line without one is not counted.
    long LogLines() const {
        const std::string text = LogText();
        return std::count(text.begin(), text.end(), '\n');
    }
    // The preset text comes back if the call leaves it untouched, which tells a missing file from
    // an empty password.
    static std::string RememberedPassword() {
        std::string text = "(no file)";
        AccessLobbyDat(true, text);
        return text;
    }
    // The settings entry of a variable, or "(none)".
    static std::string Setting(const std::string& name) {
        std::string out;
        return IniGetString(GameSettings, "Variables", name.c_str(), "(none)", out);
    }

    VariableStore store;
    TempDir dir;
};
