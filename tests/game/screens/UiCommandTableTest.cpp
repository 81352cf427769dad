// Every code of the interface command tables as a command string and what it
// leaves behind: a variable, a file, the open screen, a queued or recorded
// command, a log line. Scenario, game, replay and campaign loads are given
// names they refuse, so the row shows the name reached the loader without a
// battle being started.
#include "tests/game/screens/ScreenManagerFixture.h"

#include "engine/core/CBench.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/net/LobbyClient.h"
#include "game/scenario/BuiltinScenarios.h"
#include "game/screens/UiCommands.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace {

namespace fs = std::filesystem;

// Adds to the screen manager fixture what the command rows need: folders for saves, replays and
// campaigns, two screens and a player unit. The small helpers below read back the traces a command
// leaves.
class UiCommandTableTest : public ScreenManagerTest {
protected:
    void SetUp() override {
        ScreenManagerTest::SetUp();
        // EndScreen is the name that the "endscenario", "winbattle" and "resign" rows expect to
        // see loaded as "loadlayout:endlayout".
        Write("Logistics/defines.ini", "[Defines]\nDefaultFont=default\nEndScreen=endlayout\n");
        // Defines left by an earlier test would otherwise still be in this global table next to
        // the file just written.
        RuleDefines.clear();
        // These paths build on UserDataFolder, so they are set after the base SetUp. Creating the
        // replay folder also creates the saved games folder above it.
        SavedGamesFolder = UserDataFolder + "Saved Games/";
        ReplayFolder = SavedGamesFolder + "Replay/";
        CampaignFolder = UserDataFolder + "Campaign/";
        for (const std::string& folder : {ReplayFolder, CampaignFolder})
            fs::create_directories(folder);
        // "S" is the screen that rows open, close and look up; "Mods" is the one that "savemods"
        // must lead to.
        Load({NewRow("S"), NewRow("Mods")});
        // The number 3 is what the "setleaders" row expects to find in #lead1.
        leader.m_id = 3;
        leader.m_key.levels[0] = 1;
        // The roster holds a plain pointer to a member of this fixture, so TearDown must empty the
        // list before the unit is destroyed.
        TheUnitList.roster.push_back(&leader);
        TheUnitList.playerUnit = &leader;
        // A headless battle run before may leave its clock and selection.
        TheUnitList.currentUnitId = -1;
        // The "setcourvars" row expects a start time of "00:00:00", which needs the clock at zero.
        CurrentGameTime = 0;
    }
    void TearDown() override {
        TheScreens.UnloadScreens(); // "closelevel" brought the menu screens back
        TheUnitList.roster.clear();
        TheUnitList.playerUnit = nullptr;
        SavedGamesFolder.clear();
        ReplayFolder.clear();
        CampaignFolder.clear();
        // The "unitsonly" and "benchmark" rows switch these globals on, and later tests must not
        // inherit them.
        TheMap.plainView = 0;
        gbBench = 0;
        ScreenManagerTest::TearDown();
    }
    std::string Var(const std::string& name) {
        std::string out;
        return store.GetText(name, out);
    }
    // Searches the whole log of the test, not just the lines of the current row. Each refused name
    // is therefore different, such as "a/b" and "k/t", so that an earlier row cannot satisfy a
    // later one.
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }
    // A file under the user folder whose path holds the text.
    bool FileMade(const std::string& part) const {
        // Looks through subfolders too and compares part of the full path, so a row can check a
        // file by the fixed part of its name, such as "startlocs_".
        for (const auto& entry : fs::recursive_directory_iterator(UserDataFolder)) {
            if (entry.path().string().find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    // Sees only records still in the queue, so it has to be asked before the queue is run.
    bool Queued(int32_t code) const {
        for (const auto& record : App.commandQueue.Records()) {
            if (record->code == code)
                return true;
        }
        return false;
    }
    // Makes the parent folders as needed and tells whether the write worked. The stream is a
    // temporary and is closed before the caller goes on, so the file can be deleted at once.
    bool Touch(const std::string& path) const {
        fs::create_directories(fs::path(path).parent_path());
        return static_cast<bool>(std::ofstream(path) << "x");
    }

    CUnit leader;
};

// One command with the state it needs and the check of its result. The functions are called later,
// in the loop, so what they capture by reference must outlive the table.
struct Row {
    const char* command;
    std::function<void()> before;
    std::function<bool()> effect;
};

// Runs the rows one by one against the same store, manager and log, then compares the codes they
// used with the two command tables. A new command therefore needs a row here.
TEST_F(UiCommandTableTest, EveryCodeIsTakenAndDoesItsWork) {
    // The "loadkt:0" row overwrites this global entry, so its text is kept and put back at the
    // end.
    const std::string firstBuiltin = BuiltinScenarios[0];
    const auto none = [] {};
    // Rows that expect a closed screen open "S" first; without that, the check would hold before
    // the command ran. The refused "quickload" and "savegame" rows open it for the opposite
    // reason, to show that it stays.
    const auto openS = [&] { manager->OpenScreen("S", -1); };
    const auto closed = [&] { return manager->Current() == nullptr; };
    // Rows whose check just returns true, such as "stopmp3", show only that the command is taken.
    // "loadkt:21" gets its name from $scenfileID, while "loadkt:0" uses the built-in table.
    // "setvars" reads with a fallback of -5, so the expected -1 must really have been stored.
    const std::vector<Row> rows = {
        // Scenarios, games and campaigns.
        {"loadlevel:a/b", none, [&] { return Logged("refused: \"a/b\""); }},
        {"loadkt:21", [&] { store.SetText("$scenfileID", "k/t"); },
         [&] { return Logged("refused: \"k/t\""); }},
        {"loadkt:0", [&] { BuiltinScenarios[0] = "b/0"; },
         [&] { return Logged("refused: \"b/0\""); }},
        {"loadscen:s/x", none, [&] { return Logged("refused: \"s/x\""); }},
        {"begrandom", none, [&] { return Logged("Sandbox battle not generated"); }},
        {"loadgame:../g", none, [&] { return Logged("../g is not a plain"); }},
        {"quickload:../q", openS, [&] { return Logged("../q is not a plain") && !closed(); }},
        {"savegame:../s", openS, [&] { return Logged("../s is not a plain") && !closed(); }},
        {"loadspec:../x.sav", none, [&] { return Logged("Not loaded: ../x.sav"); }},
        {"delsave:gone.sav", [&] { Touch(SavedGamesFolder + "gone.sav"); },
         [&] { return !fs::exists(SavedGamesFolder + "gone.sav"); }},
        {"delcampaign:c.camp",
         [&] {
             // Deleting a campaign also removes saves named after it with an underscore. The save
             // of campaign "d" is there to show that others are left alone.
             Touch(UserDataFolder + "Campaign/c.camp");
             Touch(UserDataFolder + "Campaign/c_2.sav");
             Touch(UserDataFolder + "Campaign/d_2.sav");
         },
         [&] { return !FileMade("c.camp") && !FileMade("c_2.sav") && FileMade("d_2.sav"); }},
        {"delreplay:r.rep", [&] { Touch(ReplayFolder + "r.rep"); },
         [&] { return !FileMade("r.rep"); }},
        {"loadreplay:../r", none, [&] { return Logged("Replay ../r is not a plain"); }},
        {"savereplay", none, [&] { return Var("$msgtxt") == "#{IDS_MP_MSG_00046}"; }},
        {"begcampaign:../c", none, [&] { return Logged("Campaign: ../c is not a plain"); }},
        {"loadcampaign:../d", none, [&] { return Logged("Campaign: ../d is not a plain"); }},
        {"savecampaign", none, [&] { return Var("$msgtxt") == "#{IDS_SBC_GAME_SAVED}"; }},
        {"closelevel", none, [&] { return App.cursorShown && !App.unloading; }},
        {"gatherhigh", none, [&] { return Var("$high00score") == " "; }},
        {"gathercarry", none, [&] { return store.GetNumber("#carry00enable") == 1; }},
        {"endscenario:EndNone", none,
         [&] { return !gui.ran.empty() && gui.ran.back() == "loadlayout:endlayout"; }},
        {"winbattle:1", none,
         [&] { return !gui.ran.empty() && gui.ran.back() == "loadlayout:endlayout"; }},
        {"resign", none,
         [&] { return !gui.ran.empty() && gui.ran.back() == "loadlayout:endlayout"; }},
        {"surrender", none, [&] { return gui.ran.empty(); }},
        // Screens, layouts, messages and the program.
        {"loadscreen:S", none, [&] { return manager->Current() == manager->Find("S"); }},
        {"close", openS, closed},
        {"loadlayout:main", openS, closed},
        {"popscreen:S", none, closed},
        {"poplayout:S", none, closed},
        {"loadbar:toolbar", openS, [&] { return !closed(); }},
        {"closebar", none, [&] { return gui.ran.empty(); }},
        {"loadcour:S", none, [&] { return Queued(CmdLogMsg); }},
        {"loadbarcour:S", none, [&] { return Queued(CmdLogMsg); }},
        {"msgbox:hello", none, [&] { return Var("$msgtxt") == "hello"; }},
        {"parsecmd:$typed", [&] { store.SetText("$typed", "setvar:$z:1"); },
         [&] { return gui.ran == std::vector<std::string>{"setvar:$z:1 forced"}; }},
        {"newsel:77", none, [&] { return TheUnitList.currentUnitId == -1; }},
        {"gotounit:77", openS, closed},
        {"setvars", openS, [&] { return store.GetNumberByIndex(104, -5) == -1; }},
        {"setleaders:#lead1:#lead2", [&] { TheUnitList.roster = {&leader}; },
         [&] { return store.GetNumber("#lead1") == 3; }},
        {"setvar:$a:hello", none, [&] { return Var("$a") == "hello"; }},
        {"flushvars:#f", [&] { store.SetNumber("#f0", 4); },
         [&] { return store.GetNumber("#f0") == 0; }},
        {"lobbysend:$chat", [&] { store.SetText("$chat", "hi"); },
         [&] { return Var("$chat").empty(); }},
        {"lobbysendroom:$chat", [&] { store.SetText("$chat", "hi"); },
         [&] { return Var("$chat").empty(); }},
        {"multisendchat:$chat", [&] { store.SetText("$chat", "hi"); },
         [&] { return Var("$chat").empty(); }},
        {"fillmpserver:$server",
         [&] {
             // The server text is split at its colon, the first part going to $serverip and the
             // second to $gameport. The open screen must close as well.
             store.SetText("$server", "10.0.0.1:2300");
             manager->OpenScreen("S", -1);
         },
         [&] { return Var("$serverip") == "10.0.0.1" && Var("$gameport") == "2300" && closed(); }},
        {"exit", none, [&] { return App.quitRequested; }},
        {"deactivate", none, [&] { return App.quitRequested; }},
        {"benchmark", none, [&] { return gbBench == 1; }},
        {"unitsonly", none, [&] { return TheMap.plainView == 1; }},
        // Music, sound, options and the sky.
        {"playmp3:none.mp3", none, [&] { return true; }},
        {"stopmp3", none, [&] { return true; }},
        {"closenomusic", openS, closed},
        {"stopsfx", none, [&] { return true; }},
        {"applyoptions:msgbox:kept", none, [&] { return Var("$msgtxt") == "kept"; }},
        {"loadoptions:msgbox:back", none, [&] { return Var("$msgtxt") == "back"; }},
        {"defaultoptions:msgbox:reset", none, [&] { return Var("$msgtxt") == "reset"; }},
        {"savemods:mods:Mods", none, [&] { return manager->Current() == manager->Find("Mods"); }},
        {"movemodup:&mods:x", none, [&] { return true; }},
        {"movemoddn:&mods:x", none, [&] { return true; }},
        {"sunrise", none, [&] { return TheMap.skyEnd == 0; }},
        {"sunset", none, [&] { return TheMap.skyEnd == 0; }},
        {"night", none, [&] { return TheMap.skyEnd == 0; }},
        // Courier messages and dumps.
        {"setcourvars", none, [&] { return Var("$msgstart") == "00:00:00"; }},
        {"addcourtxt:abc", none, [&] { return store.PendingNames().size() == 1; }},
        {"popcourmsg", [&] { store.QueueAssignment("a", "b"); },
         [&] { return store.PendingNames().empty(); }},
        {"clearcourmsg", [&] { store.QueueAssignment("a", "b"); },
         [&] { return store.PendingNames().empty(); }},
        {"sendcourmsg", none, [&] { return gui.ran.empty(); }},
        {"dumplocs", none, [&] { return FileMade("startlocs_"); }},
        {"dumpdead", none, [&] { return FileMade("casfx.csv"); }},
        {"dumpunused", none, [&] { return FileMade("unusedsprites.txt"); }},
        {"dumpgamedb", none, [&] { return FileMade("VuxKT_gamedb_"); }},
        {"dumpscen", none, [&] { return FileMade("ScenSave"); }},
        {"dumpoobscen", none, [&] { return FileMade("ScenSave"); }},
    };
    std::set<int32_t> covered;
    for (const Row& row : rows) {
        // "exit" and "deactivate" both check this flag, so the second would pass on the first
        // one's result if it were not reset.
        App.quitRequested = false;
        // Runs what earlier rows queued. "loadcour" and "loadbarcour" look for the same code, and
        // each must find a record of its own.
        App.commandQueue.RunCommandQueue(false, false, 0);
        // The "addcourtxt" row expects exactly one pending name, so assignments left from other
        // rows have to go.
        store.ClearAssignments();
        gui.ran.clear();
        row.before();
        // Cleared again because the preparation may run commands too, and the checks compare what
        // the command itself ran.
        gui.ran.clear();
        const GameCommand command = Parse(row.command);
        // Records the parsed code, not the text, so two spellings of one command count once in the
        // comparison at the end.
        covered.insert(command.code);
        EXPECT_TRUE(manager->ExecuteCommand(command)) << row.command;
        // Checked before the screen is popped below, since many effects ask which screen is open.
        EXPECT_TRUE(row.effect()) << row.command;
        // Takes away a screen the row left open, so that the next row does not begin with it.
        manager->PopScreen();
    }
    std::set<int32_t> codes;
    // Both tables go into one set, where a code present in both counts once.
    for (const UiCommandTable* table : {&GameCommandTable(), &InterfaceCommandTable()}) {
        for (const auto& [code, run] : *table)
            codes.insert(code);
    }
    // The equality works both ways: it fails for a table code without a row and for a row whose
    // code is in neither table.
    EXPECT_EQ(covered, codes);
    BuiltinScenarios[0] = firstBuiltin;
}

// Codes 105 to 193 go to the lobby before the table; the chat codes come back.
TEST_F(UiCommandTableTest, LobbyCodesReachTheLobbyFirst) {
    // The client is held by a plain global pointer. Nothing here deletes it directly: the
    // "lobbyfree" command below does, and must leave the pointer null.
    TheLobby = new LobbyClient();
    // The variable holds a whole command, not a screen name, so a harmless message box can stand
    // for the main screen.
    store.SetText("$mainscreen", "msgbox:back");
    EXPECT_TRUE(manager->ExecuteCommand(Parse("lobbyleaveroom")));
    // Leaving a room keeps the client, so "lobbyfree" still has one to release. The two commands
    // cannot change places.
    EXPECT_NE(TheLobby, nullptr);
    EXPECT_TRUE(manager->ExecuteCommand(Parse("lobbyfree")));
    EXPECT_EQ(TheLobby, nullptr);
    EXPECT_TRUE(Queued(227)); // "$mainscreen" runs in a later frame
    // Runs the queued command now, so that it is not left in the global queue for a later test.
    App.commandQueue.RunCommandQueue(false, false, 0);
}

} // namespace
