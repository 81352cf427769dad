// Sandbox battles generated from the demo's master order of battle start as
// a running scenario does: the chain of command builds with the player at
// the player's key, and the objectives and the battle script load cleanly.
#include "game/app/shared/GameCommand.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/net/MpNetSession.h"
#include "game/scenario/SandboxScenario.h"
#include "game/units/BattleScript.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"
#include "platform/win32/Files.h"
#include "tests/game/battle/DemoSandboxMenu.h"
#include "tests/game/units/BattleFixture.h"
#include "tests/support/DemoContentCopy.h"
#include "tests/support/TestLanguage.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace unittest {
namespace {

class DemoLevelSize : public MapLevelLink {
public:
    // Any map name gets the same size and success, so the tests need no real level behind the
    // name.
    bool GetLevelInfo(const std::string&, int32_t& size) override {
        size = 16384;
        return true;
    }
};

// Gives each test a private copy of the demo content, a map link with a fixed size and a filled
// sandbox menu. The tests then change single menu variables in the store and generate battles from
// them.
class SandboxBattleTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        CopyDemoContent(dir, {"OOBs", "Scenarios/SandBox", "Maps"});
        // The scan comes after the copy, so that it finds the copied files.
        ScanContentSources(false, true);
        for (const char* marker : {"ObjectiveNone", "ObjectiveSide1", "ObjectiveSide2"})
            AddFlag(marker);
        InstallMapLevelLink(&level);
        SetDemoSandboxMenu(store, {});
    }
    // The link points to a member of this fixture, so it is taken out before the fixture object
    // goes away.
    void TearDown() override {
        TheBattleScript.Clear();
        InstallMapLevelLink(nullptr);
        BattleFixture::TearDown();
    }

    DemoLevelSize level;
    TestLanguage language{{"IDS_SAND_ATTACK", "Attack"}};
};

// Each battle goes through the whole start: generate from the menu, build the units, load the
// objectives, load the script. The four cases pair each battle type with an officer of a different
// rank or side and with another size.
TEST_F(SandboxBattleTest, EveryTypeStartsWithThePlayerAtThePlayersKey) {
    const struct {
        const char* type;
        const char* officer;
        const char* size;
    } battles[] = {{"1", "NORTH_BDE1", "2"},
                   {"2", "SOUTH_BDE2", "1"},
                   {"3", "NORTH_DIV", "3"},
                   {"4", "SOUTH_ARMY", "4"}};
    for (const auto& battle : battles) {
        store.SetLocal("#rantype", battle.type);
        store.SetLocal("$ranofficerID", battle.officer);
        store.SetLocal("#ransize", battle.size);
        ASSERT_TRUE(GenerateSandboxScenario(App)) << battle.officer;
        // The scenario name and the row source must be set before BuildChainOfCommand, which
        // builds the units from the scenario just generated.
        CurrentScenarioName = "SandBox";
        ScenarioRowSource = ReadScenarioRows;
        App.quietLoading = true;
        TheUnitList.BuildChainOfCommand();
        const CUnit* player = TheUnitList.CurrentUnit();
        ASSERT_NE(player, nullptr) << battle.officer;
        // Generating the battle sets the player's key; the unit built as the current one must
        // carry that key and also the officer's id chosen in the menu.
        EXPECT_TRUE(OobKey::Equals(player->m_key, App.playerKey)) << battle.officer;
        EXPECT_EQ(player->m_idName, battle.officer);
        int32_t tops = 0;
        // Ids run from 0 without gaps, and GetUnit's null past the last one ends the loop. A unit
        // without a superior counts as a top commander.
        for (int32_t id = 0; const CUnit* unit = TheUnitList.GetUnit(id); ++id)
            tops += unit->m_superior == nullptr ? 1 : 0;
        EXPECT_EQ(tops, 2) << battle.officer << ": one top commander a side";
        MapLocationSet locations;
        LoadMapLocations(locations);
        EXPECT_GE(locations.Count(), 1) << battle.officer;
        LoadBattleScript();
        EXPECT_FALSE(Logged("ERROR")) << battle.officer;
        EXPECT_FALSE(Logged("not found.")) << battle.officer;
        // The script and the units are emptied here so that the next pass does not build over this
        // battle.
        TheBattleScript.Clear();
        TheUnitList.Clear();
    }
}

// "mpsandbox" on the host: the battle generated from the menu becomes the
// session's scenario, its files in the exchange folder and the host at the
// player's officer; a menu that generates nothing leaves the session as it was.
TEST_F(SandboxBattleTest, TheHostsSandboxBattleIsTheSessionsScenario) {
    NetRoleName = "NetServ";
    // The folder ends with a separator because file names are appended to it directly below.
    MpTransferFolder = UserDataFolder + "Scenarios\\NetServ\\";
    plat::CreateFolder(MpTransferFolder);
    MpSessionSetup setup;
    setup.name = "Nord";
    setup.serverAddress = setup.bindAddress = "127.0.0.1";
    setup.password = "sandbox-loopback";
    ASSERT_TRUE(MpOpenSessionWith(setup));
    store.SetLocal("#rantype", "1");
    store.SetLocal("$ranofficerID", "NORTH_BDE1");
    store.SetLocal("#ransize", "2");
    GameCommand command = FreshGameCommand();
    command.code = 135;
    // Type, officer and size are already valid, so the unknown army id alone stops the generation.
    store.SetLocal("$ranoobID", "NoSuchArmies");
    // The command returns true here as well as for the good menu below, so the session's scenario
    // name and the exchange folder have to show which of the two happened.
    EXPECT_TRUE(MpRunCommand("", "", command));
    EXPECT_EQ(TheMpSession->scenario, "");
    EXPECT_FALSE(plat::FileExists(MpTransferFolder + "scenario.csv"));

    store.SetLocal("$ranoobID", "OOB_SB_Demo");
    EXPECT_TRUE(MpRunCommand("", "", command));
    EXPECT_EQ(TheMpSession->scenario, "SandBox");
    EXPECT_TRUE(OobKey::Equals(TheMpSession->players[0].key, App.playerKey));
    // Two keys that were both still zero would also be equal, so this makes sure that a real key
    // was set.
    EXPECT_NE(App.playerKey.levels[0], 0);
    for (const char* name :
         {"scenario.csv", "scenario.ini", "maplocations.csv", "battlescript.csv"})
        EXPECT_TRUE(plat::FileExists(MpTransferFolder + name)) << name;
    // The session and these globals outlive the test object, so they are reset by hand for the
    // tests that follow.
    MpLeaveSession(false);
    MpTransferFolder.clear();
    NetRoleName.clear();
}

} // namespace
} // namespace unittest
