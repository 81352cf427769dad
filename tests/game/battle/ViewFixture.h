// The command fixture's side with the player commanding its division, a game
// camera, and a screen interpreter that records what it is offered (and
// takes it when told to).
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/shared/CommandMap.h"
#include "game/app/shared/CommandQueue.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/MpSession.h"
#include "game/map/MapDecor.h"
#include "game/units/UnitDraw.h"
#include "platform/win32/VirtualKeys.h"
#include "tests/game/battle/CommandFixture.h"

#include <vector>

namespace unittest {

// Prepares the global application, map and unit list for tests of user commands and cleans up
// after them. SetUp connects two recorders: the screen double keeps what the screens are offered,
// and the map opener keeps orders that still need a point. Tests send commands through Handle and
// then read those records. Globals point at members of the fixture object, so TearDown has to
// unhook them before the object goes.
struct ScreenDouble : CommandConsumers {
    bool takes = false;
    int32_t inputMode = 0;
    std::vector<GameCommand> offered;
    bool ScreenExecute(const GameCommand& command) override {
        offered.push_back(command);
        return takes;
    }
    bool BattleExecute(const GameCommand&) override { return false; }
    int32_t CurrentInputMode() override { return inputMode; }
};

class ViewFixture : public CommandFixture {
protected:
    void SetUp() override {
        // The base comes first because Named looks for units that must already exist.
        CommandFixture::SetUp();
        App.playerKey = Named("DIV")->m_key;
        // Leftover records are run off before the double is connected, so they cannot turn up in
        // screen.offered.
        App.commandQueue.RunCommandQueue(false, true, 0);
        App.commandQueue.SetConsumers(&screen);
        camera.SetActive();
        TheMap.camera = &camera;
        TheUnitList.SelectUnit(*Named("B1R1"));
        // The true result makes Handle report the order as handled. The lambda holds this, so it
        // must not outlive the test.
        InstallCommandMapOpener([this](const GameCommand& command) {
            mapped.push_back(command);
            return true;
        });
    }
    void TearDown() override {
        // A left Ctrl still held would turn the next test's quicksel from recalling into storing.
        for (int key = 0; key < 256; ++key)
            plat::TrackKey(static_cast<BYTE>(key), false, true);
        InstallCommandMapOpener(nullptr);
        MpSession = nullptr;
        DebugLevel = 0;
        TreeDisplayMode = 0;
        ResetUnitDrawHooks();
        TheUnitList.commQueue.clear();
        TheUnitList.currentUnitId = -1;
        App.commandQueue.SetConsumers(nullptr);
        QV.activeCamera = nullptr;
        CommandFixture::TearDown();
    }

    static GameCommand Cmd(const char* name, int32_t arg = 0) {
        GameCommand command = FreshGameCommand();
        command.code = CommandCodeFromName(name);
        command.arg = arg;
        return command;
    }
    // Tests that need false as the second argument call HandleUserCommand themselves.
    static bool Handle(const GameCommand& command) {
        return TheUnitList.HandleUserCommand(command, true);
    }
    static CUnit* Current() { return TheUnitList.CurrentUnit(); }
    static void Press(BYTE key) { plat::TrackKey(key, true, true); }
    // The names of the records waiting in the application's queue.
    static std::vector<std::string> Queued() {
        std::vector<std::string> names;
        for (const auto& record : App.commandQueue.Records())
            names.emplace_back(CommandName(record->code));
        return names;
    }
    std::vector<std::string> OfferedNames() const {
        std::vector<std::string> names;
        for (const GameCommand& command : screen.offered)
            names.emplace_back(CommandName(command.code));
        return names;
    }

    ScreenDouble screen;
    Quorvane::QVCamera camera;
    std::vector<GameCommand> mapped;
    // Tests point MpSession at this object to act as in multiplayer.
    MultiplayerSession session;
};

} // namespace unittest
