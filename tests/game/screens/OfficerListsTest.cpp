/*
 * Checks the list providers that fill list boxes with officers and orders of battle, run through
 * App.variables->BuildList on the headless demo content. SetUp writes two sandbox orders of battle
 * to the user folder, and WriteScenario assembles scenarios there from rows of the demo. The tests
 * set local variables, name them in the parameters and compare the texts and keys that Build
 * returns. A random pick is left in "$setrandomofficer" or "$setrandomoob" as a side effect of the
 * build, so Variable must read it before the next list replaces it.
 */
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/oob/OobKey.h"
#include "game/screens/lists/ListProviders.h"
#include "platform/win32/Random.h"
#include "tests/game/battle/HeadlessGameFixture.h"

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// The column order is what MasterRow has to match: ARMY to CMP are six separate cells, which a row
// fills from a single comma-joined key.
constexpr const char* kMasterHeader =
    "Label,ID,NAME1,NAME2,ARMY,CORPS,DIV,BGDE,REG,CMP,CLASS,PICT,WEAP,AMMO,FLAGS,FLAG2,"
    "Formation,Head Count,Ability,Command,Control,Leadership,Style,Experience,Fatigue,Morale,"
    "Close,Open,Edged,Firearm,Marksmanship,Horsemanship,Surgeon,Calisthenics\n";

// `key` holds its own commas and must have six numbers: "1,1,1,1,2,0" spreads over ARMY, CORPS,
// DIV, BGDE, REG and CMP. Each row carries FLAG_SIDE1, army 2 included, so a list limited to army
// 2 cannot be working from that flag.
std::string MasterRow(const std::string& id, const std::string& key, const std::string& unitClass) {
    return "Unit," + id + "," + id + " name,," + key + "," + unitClass +
           ",(0-0),,0,FLAG_SIDE1,,Line,100,4,4,4,4,3,6,9,9,3,3,0,0,0,0\n";
}

// The demo content with sandbox orders of battle and a scenario of its own
// in the user folder; no battle runs.
class OfficerListsTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        // Three rows are there to be left out of the officer list: A1_GUNS has a sixth level,
        // A1_ODD names a class that doesn't exist, and A1_WAGON is an ammunition wagon at the same
        // depth as the battery, which is listed.
        dir.Write("user/OOBs/OOB_SB_Dornvale_Campaign.csv",
                  std::string(kMasterHeader) + MasterRow("A1_SIDE", "1,0,0,0,0,0", "SIDEHQ") +
                      MasterRow("A1_CORPS", "1,1,0,0,0,0", "CORPSHQ") +
                      MasterRow("A1_DIV", "1,1,1,0,0,0", "DIVISIONHQ") +
                      MasterRow("A1_BDE", "1,1,1,1,0,0", "BRIGADEHQ") +
                      MasterRow("A1_BAT", "1,1,1,1,1,0", "BATTERY") +
                      MasterRow("A1_GUNS", "1,1,1,1,1,1", "LINEINF") +
                      MasterRow("A1_ODD", "1,1,1,1,2,0", "NOSUCH") +
                      MasterRow("A1_WAGON", "1,1,1,1,3,0", "AMMOWAGON") +
                      MasterRow("A2_SIDE", "2,0,0,0,0,0", "SIDEHQ") +
                      MasterRow("A2_CORPS", "2,1,0,0,0,0", "CORPSHQ") +
                      MasterRow("A2_DIV", "2,1,1,0,0,0", "DIVISIONHQ") +
                      MasterRow("A2_BDE", "2,1,1,1,0,0", "CAVBRIGADEHQ") +
                      MasterRow("A2_CAV", "2,1,1,1,1,0", "CAVMOUNTED"));
        dir.Write("user/OOBs/OOB_SB_Small.csv",
                  std::string(kMasterHeader) + MasterRow("S_SIDE", "1,0,0,0,0,0", "SIDEHQ"));
        // Build expects this flag to be false after each list, so it has to start out false.
        App.quietLoading = false;
    }
    // BuildList must return true even where the list comes out empty, as several tests expect. The
    // keys run parallel to the texts and are copied out only when the caller passes `values`.
    Texts Build(const std::string& name, const std::vector<std::string>& params, Texts* values) {
        Texts texts;
        Texts keys;
        EXPECT_TRUE(App.variables->BuildList(name, params, texts, keys, -1));
        if (values)
            *values = keys;
        EXPECT_FALSE(App.quietLoading);
        return texts;
    }
    // FindText's result is ignored and `text` starts empty, so an unset name and an empty text
    // look the same to the caller.
    std::string Variable(const std::string& name) const {
        std::string text;
        App.variables->FindText(name, text);
        return text;
    }
    // A scenario in the user folder from the demo scenario's rows (by
    // identifier, in the given order) and a "Rank" section.
    void WriteScenario(const std::string& name, const std::vector<std::string>& ids,
                       const std::string& rank) {
        const std::string demo =
            logcount::FileText(std::string(VUX_CONTENT_DIR) + "/Base/Scenarios/Demo/scenario.csv");
        // Keeps the demo file from its start through the end of the first line that contains
        // MASTER, newline included; the chosen rows follow it.
        std::string csv = demo.substr(0, demo.find('\n', demo.find("MASTER")) + 1);
        for (const std::string& id : ids) {
            // The comma after the identifier keeps NORTH_BDE1 from matching the row of
            // NORTH_BDE1_REG1. An identifier the demo doesn't have gives npos, and substr then
            // throws.
            const size_t at = demo.find("Scen," + id + ",");
            csv += demo.substr(at, demo.find('\n', at) + 1 - at);
        }
        dir.Write("user/Scenarios/" + name + "/scenario.csv", csv);
        // [Rank] comes last, so the lines in `rank` fall into that section without further markup.
        dir.Write("user/Scenarios/" + name + "/scenario.ini", "[Init]\nMap=demo\n[Rank]\n" + rank);
    }
};

TEST_F(OfficerListsTest, SandboxLeadersByDepthKindAndArmy) {
    Texts ids;
    // The number of dashes is the number of filled key levels: A1_SIDE with 1,0,0,0,0,0 gets one,
    // A1_BAT with 1,1,1,1,1,0 gets five. A digit in front appears on the side rows (4), the
    // battery (3) and the cavalry (2), while corps, division and brigade rows have none.
    EXPECT_EQ(Build("&listallofficers", {}, &ids),
              (Texts{"4-#{A1_SIDE}", "--#{A1_CORPS}", "---#{A1_DIV}", "----#{A1_BDE}",
                     "3-----#{A1_BAT}", "4-#{A2_SIDE}", "--#{A2_CORPS}", "---#{A2_DIV}",
                     "----#{A2_BDE}", "2-----#{A2_CAV}"}));
    // The value behind a sandbox entry is the bare identifier, without the dashes and the #{ }
    // wrapping of its text.
    EXPECT_EQ(ids[0], "A1_SIDE");
    EXPECT_NE(LogText().find("Can't find unit class type NOSUCH"), std::string::npos);

    // "$oob" is set here but not passed to the next build, which still lists the campaign file: a
    // variable counts only when the parameters name it. The empty first parameter is passed over.
    App.variables->SetNumberLocal("#side", 2);
    App.variables->SetLocal("$oob", "OOB_SB_Small");
    EXPECT_EQ(Build("&listallofficers", {"", "#side"}, nullptr),
              (Texts{"4-#{A2_SIDE}", "--#{A2_CORPS}", "---#{A2_DIV}", "----#{A2_BDE}",
                     "2-----#{A2_CAV}"}));
    // OOB_SB_Small has one row, for army 1, so army 2 finds nothing in it. With "#side" at 0 no
    // army is filtered out and S_SIDE appears. With one entry the random pick can only be S_SIDE.
    EXPECT_EQ(Build("&listallofficers", {"#side", "$oob", "x"}, &ids), (Texts{}));
    App.variables->SetNumberLocal("#side", 0);
    EXPECT_EQ(Build("&listallofficers", {"#side", "$oob"}, &ids), (Texts{"4-#{S_SIDE}"}));
    EXPECT_EQ(Variable("$setrandomofficer"), "S_SIDE");

    // The path would lead back to the same file, yet a name with folders in it is refused and
    // logged. The empty list also clears the pick left by the build before.
    App.variables->SetLocal("$oob", "..\\OOBs\\OOB_SB_Small");
    EXPECT_EQ(Build("&listallofficers", {"$oob"}, &ids), (Texts{}));
    EXPECT_EQ(Variable("$setrandomofficer"), "");
    EXPECT_NE(LogText().find("is not a plain file name"), std::string::npos);
}

TEST_F(OfficerListsTest, OpenOrdersOfBattleAndPicksLeaveTheSimulationGeneratorAlone) {
    // Both the generator's state and the count of logged draws are taken before the first list.
    // Building a list picks a random entry, and had that pick used the simulation's generator, one
    // of the two would have moved.
    const uint32_t state = plat::randState();
    const uint32_t draws = RandDrawCount;
    Texts values;
    // The demo's own order of battle and the two of the user folder.
    const Texts open = {"OOB_SB_Demo", "OOB_SB_Dornvale_Campaign", "OOB_SB_Small"};
    EXPECT_EQ(Build("&listallopenoob", {}, &values), open);
    EXPECT_EQ(values, open);
    Build("&listallofficers", {}, nullptr);
    EXPECT_EQ(plat::randState(), state);
    EXPECT_EQ(RandDrawCount, draws);

    for (const char* token : {"&listallopenoob", "&listallofficers"}) {
        // std::string makes this a comparison of the text; two const char pointers would compare
        // addresses.
        const char* variable =
            token == std::string("&listallopenoob") ? "$setrandomoob" : "$setrandomofficer";
        std::vector<std::string> picks;
        for (int run = 0; run < 2; ++run) {
            // Reseeding before each of the two builds makes the picks repeat. The check for a
            // non-empty pick is needed as well, since two empty strings would also be equal.
            SeedListPicks(42);
            Build(token, {}, nullptr);
            picks.push_back(Variable(variable));
        }
        EXPECT_EQ(picks[0], picks[1]) << token;
        EXPECT_FALSE(picks[0].empty()) << token;
    }
}

TEST_F(OfficerListsTest, ScenarioOfficersWithAndWithoutTheCommandKey) {
    App.variables->SetLocal("$scen", "Demo");
    Texts keys;
    // The demo's player commands the first northern brigade.
    EXPECT_EQ(Build("&listscenofficers", {"$scen"}, &keys), (Texts{"1-----#{NORTH_BDE1}"}));
    // For a scenario the value behind an entry is a map key, not an identifier. Turning it back
    // into levels shows five filled ones, which agrees with the five dashes of the text.
    OobKey key;
    OobKey::FromMapKey(keys.at(0), key);
    EXPECT_EQ(std::vector<int>(key.levels, key.levels + 6), (std::vector<int>{1, 1, 1, 1, 1, 0}));

    // A regiment-level row first; no command key (a level outside a byte).
    WriteScenario(
        "Fix",
        {"SOUTH_BDE1", "NORTH_SIDE", "NORTH_BDE1_REG1", "NORTH_WAGON", "NORTH_ARTY", "SOUTH_SIDE"},
        "CmdLvl1=300\nCmdLvl2=1\n");
    App.variables->SetLocal("$scen", "Fix");
    // NORTH_BDE1_REG1 and NORTH_WAGON are in the file but not in the list. The entries keep the
    // order of the rows, with a southern brigade ahead of the northern side. Since 300 doesn't fit
    // a key level, "&listscenofficers" has no commander to narrow to and gives the same list as
    // "&listallscenofficers" below.
    EXPECT_EQ(Build("&listscenofficers", {"$scen"}, nullptr),
              (Texts{"1-----#{SOUTH_BDE1}", "4-#{NORTH_SIDE}", "3-----#{NORTH_ARTY}",
                     "4-#{SOUTH_SIDE}"}));
    EXPECT_EQ(Build("&listallscenofficers", {"$scen"}, nullptr),
              (Texts{"1-----#{SOUTH_BDE1}", "4-#{NORTH_SIDE}", "3-----#{NORTH_ARTY}",
                     "4-#{SOUTH_SIDE}"}));
    WriteScenario("Fix2", {"NORTH_SIDE", "NORTH_ARMY", "SOUTH_SIDE"}, "");
    App.variables->SetLocal("$scen", "Fix2");
    // The two tokens differ in one place here: "&listallscenofficers" drops the leading 4 from
    // NORTH_SIDE, which has an officer listed beneath it, while "&listscenofficers" keeps it.
    // SOUTH_SIDE, with nobody beneath it, has the 4 in both.
    EXPECT_EQ(Build("&listallscenofficers", {"$scen"}, nullptr),
              (Texts{"-#{NORTH_SIDE}", "--#{NORTH_ARMY}", "4-#{SOUTH_SIDE}"}));
    EXPECT_EQ(Build("&listscenofficers", {"$scen"}, nullptr),
              (Texts{"4-#{NORTH_SIDE}", "--#{NORTH_ARMY}", "4-#{SOUTH_SIDE}"}));

    // A scenario name with a folder in it gives an empty list. So does leaving the parameter out,
    // even though "$scen" is set.
    App.variables->SetLocal("$scen", "..\\Demo");
    EXPECT_EQ(Build("&listallscenofficers", {"$scen"}, nullptr), (Texts{}));
    EXPECT_EQ(Build("&listscenofficers", {}, nullptr), (Texts{}));
}

} // namespace
