// A screen manager of its own over the game-fonts content tree, with the
// battle view's command handler recording what widgets ran, and screen
// tables written row by row.
#pragma once

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GuiServices.h"
#include "game/screens/ScreenManager.h"
#include "tests/game/screens/GameFontsFixture.h"

#include <memory>
#include <string>
#include <vector>

// Stands in for the battle view and carries nothing out: a command ends as a line in `ran`. A test
// that expects an effect must run the command through the manager itself.
class RecordingGui : public GuiServices {
public:
    // The forced flag isn't part of the command's text, so it is added as " forced"; widgets run
    // by a click or a key show it, opening commands don't.
    void HandleUserCommand(const GameCommand& command) override {
        ran.push_back(CommandToString(command) +
                      ((command.flags & CommandFlagForced) ? " forced" : ""));
    }
    bool InMultiplayerSession() override { return session; }
    bool BattleTerrainLoaded() override { return false; }
    bool IsCampaignMap() override { return campaignMap; }
    int32_t CommandableUnitId(int32_t owner) override { return owner; }

    std::vector<std::string> ran;
    bool session = false;
    bool campaignMap = false;
};

// `gui` is declared before `manager`, so it is destroyed after it, and TearDown uninstalls it
// before it goes.
class ScreenManagerTest : public GameFontsTest {
protected:
    void SetUp() override {
        GameFontsTest::SetUp();
        previousGui = InstallGuiServices(&gui);
        manager = std::make_unique<ScreenManager>();
    }
    // Reverse order of SetUp: the manager goes while `gui` is still installed, then the earlier
    // services return.
    void TearDown() override {
        manager->UnloadScreens();
        manager.reset();
        InstallGuiServices(previousGui);
        GameFontsTest::TearDown();
    }
    // A table of one screen per entry: its "NEW" row (name, type) and rows.
    static std::string Table(const std::vector<std::string>& rows) {
        std::string text = "Keyword,Name\n";
        for (const std::string& row : rows)
            text += row + "\n";
        return text;
    }
    // The sixth cell is the screen's type, 0 for a plain one. The screen covers 1024 by 768.
    static std::string NewRow(const std::string& name, int32_t type = 0) {
        return "NEW," + name + ",,,," + std::to_string(type) + ",0,0,1024,768,0,0,,,";
    }
    static std::string ButtonRow(const std::string& keyword, int32_t x, const std::string& cmd) {
        return keyword + ",b,,,," + "0," + std::to_string(x) + ",0,10,10,0,0,,," + cmd;
    }
    static std::string CommandRow(const std::string& cmd) {
        return "COMMAND,c,,,,0,0,0,0,0,0,0,,," + cmd;
    }
    // Screens add up over several calls on the same manager.
    void Load(const std::vector<std::string>& rows) {
        manager->fonts = std::make_unique<GameFonts>();
        manager->ReadScreenTable(Table(rows), "mscreens.csv");
    }
    // ParseCommand's result is ignored; a text it can't parse shows up only in the command
    // returned.
    GameCommand Parse(const std::string& text) const {
        GameCommand command = FreshGameCommand();
        ParseCommand(command, text, -1, -1);
        return command;
    }

    RecordingGui gui;
    GuiServices* previousGui = nullptr;
    std::unique_ptr<ScreenManager> manager;
};
