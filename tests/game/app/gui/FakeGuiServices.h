/*
 * Stands in for the game behind the GUI: most queries return a public field that a test sets
 * beforehand, and unit selections and user commands are appended to lists that the test reads
 * afterwards. Commands are kept as text, so they can be compared with the words written in a
 * layout.
 */
#pragma once

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GuiServices.h"

#include <string>
#include <vector>

// The battle, session and campaign answers the tests choose; commands that
// widgets hand on are recorded by name.
struct FakeGuiServices : GuiServices {
    bool HitTestCurrentUnit(int32_t, int32_t, bool) override { return unitHit; }
    // A negative screenMode means no choice was made, and the base class answers instead.
    int32_t CurrentInputMode(bool consult) override {
        return screenMode >= 0 ? screenMode : GuiServices::CurrentInputMode(consult);
    }
    bool InMultiplayerSession() override { return multiplayer; }
    bool BattleTerrainLoaded() override { return terrain; }
    bool IsCampaignMap() override { return campaignMap; }
    int32_t CommandableUnitId(int32_t) override { return commandable; }
    int32_t CurrentUnitAllegiance() override { return allegiance; }
    // Levels repeat every six units, so unit 8 has level 2. A negative unit has none and gives -1.
    int32_t CommandLevelOf(int32_t unit) override { return unit < 0 ? -1 : unit % 6; }
    void SelectUnitById(int32_t unit) override { selected.push_back(unit); }
    void HandleUserCommand(const GameCommand& command) override {
        commands.push_back(CommandToString(command));
    }
    bool unitHit = false;
    int32_t screenMode = -1;
    bool multiplayer = false;
    bool terrain = false;
    bool campaignMap = false;
    int32_t commandable = -1;
    int32_t allegiance = 3;
    std::vector<std::string> commands;
    std::vector<int32_t> selected;
};
