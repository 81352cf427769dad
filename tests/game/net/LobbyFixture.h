// The lobby's screens recorded, on top of the session's recorder; the lobby
// is closed again after each test.
#pragma once

#include "MpSessionFixture.h"
#include "game/app/shared/GameApp.h"
#include "game/net/LobbyClient.h"

#include <gtest/gtest.h>

// The recorder keeps what the lobby writes to its screens in plain lists and maps, and the fixture
// installs a new one for each test. Commands to be run at once are held apart from queued ones, so
// a test can tell the two ways of changing screens apart.
struct LobbyScreens : RecordedScreens {
    std::vector<std::string> ranNow, openedDefines;

    void RemoveWidgetItem(const std::string& name, const std::string& key) override {
        auto& list = items[name];
        std::erase_if(list, [&](const auto& item) { return item.first == key; });
    }
    void SetVariable(const std::string& name, const std::string& value) override {
        variables[name] = value;
    }
    void RunCommandNow(const std::string& text) override { ranNow.push_back(text); }
    void OpenDefinedScreen(const std::string& define) override { openedDefines.push_back(define); }

    // Asking for an unknown list gives no texts but adds an empty entry to items, so check
    // items.empty() before calling this.
    std::vector<std::string> Texts(const std::string& list) {
        std::vector<std::string> texts;
        for (const auto& item : items[list])
            texts.push_back(item.second);
        return texts;
    }
};

class LobbyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<LobbyScreens>();
        // The plain pointer is taken before the move, which leaves owned empty.
        screens = owned.get();
        InstallMpScreens(std::move(owned));
        App.battleRunning = false;
    }
    void TearDown() override {
        // The lobby closes while the recorder is still installed, so what it writes on closing has
        // somewhere to go.
        LobbyShutdown(false);
        LobbySdkFolder.clear();
        InstallMpScreens(nullptr);
        App.battleRunning = false;
    }

    LobbyScreens* screens = nullptr;
};
