// Whole sandbox battles generated from the menu's choices (or a campaign
// battle) into the user folder's Scenarios\SandBox\.
#include "game/scenario/SandboxScenario.h"
#include "game/app/shared/GameApp.h"
#include "game/foundation/system/GameGlobals.h"
#include "tests/game/scenario/SandboxFixture.h"
#include "tests/support/TestLanguage.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Both the menu's map and KTGen1 use this text, so a campaign battle finds the same level and
// objectives as a menu battle.
const char* const kMapIni = "[Files]\nVDLFile=m.lvl\nCSVFile=m.csv\n[Settings]\nUnitPerYard=2\n";

class SandboxScenarioTest : public SandboxTest {
protected:
    // Lays out a complete game folder and valid menu choices, so that a test has to state just the
    // values it changes.
    void SetUp() override {
        SandboxTest::SetUp();
        Content("Logistics/defines.ini", "[Defines]\nMainFormation=Column\nAnyMaj=AM\nBlueMaj=BM\n"
                                         "RedMaj=RM\nAnyMin=Am\nBlueMin=Bm\nRedMin=Rm\n");
        Content("OOBs/small.csv", SmallMasterFile());
        Content("Maps/m.ini", kMapIni);
        Content("Maps/KTGen1.ini", kMapIni);
        // Between the named points lie a row without a name and an empty line, and the table ends
        // where the next TERRAIN TABLE starts. Edge stands 200 units from the map's side.
        Content("Maps/m.csv", "TERRAIN TABLE OBJECTIVES\nName,X,Y\nNorth,4000,12000\n"
                              "East,12000,8000\n,skipped\n\nEdge,200,8000\nSouth,8000,4000\n"
                              "TERRAIN TABLE FORTS\n");
        // The two templates differ in their weather alone, so the number in the written
        // scenario.ini tells which army's template was taken.
        Content("Scenarios/SandBox/scen_Army1.ini", "[Init]\nWeather=3\n");
        Content("Scenarios/SandBox/scen_Army2.ini", "[Init]\nWeather=4\n");
        // Each text file contains its own name, so the text of the copied briefing shows which
        // battle type it came from.
        for (const char* name : {"Attack", "Defend", "LOS", "Strat"})
            Content(std::string("Scenarios/SandBox/") + name, std::string(name) + " text");
        Menu({{"$ranoobID", "small"},
              {"$ranmapID", "m"},
              {"$ranofficerID", "R1"},
              {"#rantype", "4"},
              {"#ransize", "1"},
              {"#ranscore", "3000"},
              {"#ranobjnumber", "2"},
              {"#ranobjpoint", "500"},
              {"#ranobjtime", "0"},
              {"#rantime", "0"},
              {"#balance", "1"},
              {"#ranstart", "8"}});
    }
    // Sets just the values named and leaves the others as they were, so a second call in a test
    // refines what SetUp chose.
    void Menu(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values)
            store.SetLocal(name, value);
    }
    std::string File(const std::string& name) const {
        return FileText(dir.path() + "/User/Scenarios/SandBox/" + name);
    }
    // The data rows of a written CSV file (after its header and empty line).
    std::vector<std::string> Rows(const std::string& name) const {
        // The walk begins at the empty line that closes the header. Empty lines are passed over,
        // and a last line without a line break isn't returned.
        std::vector<std::string> rows;
        const std::string text = File(name);
        size_t at = text.find("\n\n");
        while (at != std::string::npos && at + 2 <= text.size()) {
            const size_t end = text.find('\n', at + 2);
            if (end == std::string::npos)
                break;
            if (end > at + 2)
                rows.push_back(text.substr(at + 2, end - at - 2));
            // The loop reads each row from at + 2, so one less than the row's end leads to the
            // character after its line break. In "h\n\nab\n" the row ab starts at 3 and ends at 5;
            // at becomes 4, and the next read starts at 6.
            at = end - 1;
        }
        return rows;
    }
    bool Has(const std::string& name, const std::string& part) const {
        return File(name).find(part) != std::string::npos;
    }

    // These names have to match the text files written in SetUp, since the generator finds a
    // battle type's text through its language key. The intro key names the copy, which the tests
    // read as Briefing.
    TestLanguage language{{"IDS_SCEN_INTRO", "Briefing"}, {"IDS_SAND_ATTACK", "Attack"},
                          {"IDS_SAND_DEFEND", "Defend"},  {"IDS_SAND_LOS", "LOS"},
                          {"IDS_SAND_STRAT", "Strat"},    {"IDS_SCEN_SCREEN", "Screen"}};
};

TEST_F(SandboxScenarioTest, MenuValuesOutsideTheirRangesTakeTheirDefaults) {
    // Each value lies outside its range: type 7 turns into 4, size 0 into 1, score 50 into 3000,
    // 60 objectives into 2 and hour 4 into 8.
    Menu({{"#rantype", "7"},
          {"#ransize", "0"},
          {"#ranscore", "50"},
          {"#ranobjnumber", "60"},
          {"#ranstart", "4"}});
    ASSERT_TRUE(GenerateSandboxScenario(App));
    const std::string ini = File("scenario.ini");
    // The other grades follow from the score of 3000: the major win needs a fifth more, 3600, and
    // the fail grade is minus twice the score, -6000.
    for (const char* part :
         {"\nsandbox=4\n", "\nsandboxsize=1\n", "\nstarttime=08:00:00\n",
          "\n[endwin]\ngrade=3000\n", "\n[endmajwin]\ngrade=3600\n", "\nfailgrade=-6000\n",
          "\nweather=3\n", "\nstrategicai=1\n", "\nmap=m\n"})
        EXPECT_NE(ini.find(part), std::string::npos) << part << "\n" << ini;
    EXPECT_EQ(ini.find("campaign"), std::string::npos);
    EXPECT_EQ(ini.find("gametime"), std::string::npos);
    EXPECT_EQ(Rows("maplocations.csv").size(), 2u);
    EXPECT_EQ(File("Briefing"), "Strat text");
    EXPECT_EQ(App.sandBox, 4);
    EXPECT_EQ(App.mainFormation, "Column");
    EXPECT_TRUE(Has("battlescript.csv", "\nevtgiveup,R1,endscenario:EndGiveUp\n\n"));
    EXPECT_TRUE(Has("battlescript.csv", "\nevtdeath,R1,endscenario:EndPlayerDie\n\n"));
}

TEST_F(SandboxScenarioTest, APlayerDefendingOnArmy2MakesArmy1TheAttacker) {
    // B3 belongs to army 2. The battle type is stored as army 1 sees it, so a defending player on
    // army 2 turns type 2 into 1, while the briefing keeps the player's own view, Defend.
    Menu({{"#rantype", "2"}, {"$ranofficerID", "B3"}, {"#ransize", "2"}, {"#rantime", "90"}});
    ASSERT_TRUE(GenerateSandboxScenario(App));
    EXPECT_EQ(App.sandBox, 1);
    EXPECT_TRUE(Has("scenario.ini", "\nsandbox=1\n"));
    EXPECT_TRUE(Has("scenario.ini", "\nweather=4\n"));
    EXPECT_EQ(File("Briefing"), "Defend text");
    // The battle starts at 8:00 and lasts 90 minutes, so the timed rows stand at 09:30: the
    // defender first receives the score of 3000, then the battle ends as a major win. The two
    // sides' commanders, D3 and C1, share the grade of 3000 with opposite endings.
    EXPECT_EQ(File("battlescript.csv"), "Event,ToID,Command,FromID,X Coord,Z Coord,timevar\n\n"
                                        "09:30:00,B3,addpoints:3000,\n"
                                        "09:30:00,,endscenario:EndMajWin\n\n"
                                        "evtdeath,B3,endscenario:EndPlayerDie\n\n"
                                        "evtgrade,D3,endscenario:EndMajWin,,3000\n\n"
                                        "evtgrade,C1,endscenario:EndFail,,3000\n\n"
                                        "evtfailcheck,D3,endscenario:EndRouted\n\n"
                                        "evtfailcheck,C1,endscenario:EndRoutedEnemy\n\n");
    const std::vector<std::string> objectives = Rows("maplocations.csv");
    ASSERT_EQ(objectives.size(), 1u) << "an attack has one objective whatever the count";
    EXPECT_NE(objectives[0].find(",SANDBOX0,major,hold,1,"), std::string::npos);
    EXPECT_NE(objectives[0].find(",1,8:00,23:55,00:00,AM,BM,RM"), std::string::npos);
}

TEST_F(SandboxScenarioTest, LineOfSightObjectivesAreAllMajor) {
    // The holding time is given in minutes, so 75 is written as 01:15.
    Menu({{"#rantype", "3"}, {"#ranobjtime", "75"}});
    ASSERT_TRUE(GenerateSandboxScenario(App));
    const std::vector<std::string> objectives = Rows("maplocations.csv");
    ASSERT_EQ(objectives.size(), 2u);
    for (size_t i = 0; i < objectives.size(); ++i) {
        // Searching backwards from position 0 can match just at the start of the row, so this
        // tests a prefix.
        EXPECT_EQ(objectives[i].rfind("IDS_Line_of_Sight_", 0), 0u) << objectives[i];
        EXPECT_NE(objectives[i].find(",SANDBOX" + std::to_string(i) + ",major,hold,100,"),
                  std::string::npos);
        EXPECT_NE(objectives[i].find(",01:15,AM,BM,RM"), std::string::npos);
    }
}

TEST_F(SandboxScenarioTest, NoGiveUpOrDeathRowsOnTheCampaignMap) {
    // The base TearDown sets this global back to 0, so it doesn't reach the next test.
    IsCampaignMap = 1;
    ASSERT_TRUE(GenerateSandboxScenario(App));
    EXPECT_FALSE(Has("battlescript.csv", "evtgiveup"));
    EXPECT_FALSE(Has("battlescript.csv", "evtdeath"));
    EXPECT_TRUE(Has("battlescript.csv", "evtgrade"));
}

TEST_F(SandboxScenarioTest, LargeMapsAndLargeBattlesUseSixteenCells) {
    std::string big = SmallMasterFile();
    // Adds 4 x 250 = 1000 companies under a second brigade of D1. With size 4 and no balancing the
    // whole armies are used, so these rows enter the battle.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 250; ++c)
            big += MasterLine("X" + std::to_string(r) + "_" + std::to_string(c),
                              "1,1,1,2," + std::to_string(r) + "," + std::to_string(c), "LINE");
    Content("OOBs/big.csv", big);
    // The cell is the level size divided by 16 or 8: 200000 / 16 = 12500 for a large map, 150000 /
    // 8 = 18750 for one below the limit, and 16384 / 16 = 1024 when the battle itself is large.
    const struct {
        int32_t levelSize;
        const char* master;
        int32_t cell;
    } cases[] = {{200000, "small", 12500}, {150000, "small", 18750}, {16384, "big", 1024}};
    Menu({{"#rantype", "3"}, {"#ranobjnumber", "3"}, {"#ransize", "4"}, {"#balance", "0"}});
    for (const auto& c : cases) {
        link.levelSize = c.levelSize;
        Menu({{"$ranoobID", c.master}});
        ASSERT_TRUE(GenerateSandboxScenario(App)) << c.master;
        // The first brigade stands one cell off the line's middle objective.
        const std::vector<std::string> objectives = Rows("maplocations.csv");
        const std::vector<std::string> units = Rows("scenario.csv");
        ASSERT_EQ(objectives.size(), 3u);
        const auto brigade = std::find_if(units.begin(), units.end(), [](const std::string& row) {
            return RowField(row, 8) == "B1";
        });
        ASSERT_NE(brigade, units.end());
        // Positions are fields 17 and 18 of a unit row but 6 and 7 of an objective row.
        const double dx = std::atof(RowField(*brigade, 17).c_str()) -
                          std::atof(RowField(objectives[0], 6).c_str());
        const double dz = std::atof(RowField(*brigade, 18).c_str()) -
                          std::atof(RowField(objectives[0], 7).c_str());
        // The brigade is shifted along one axis, so the two distances add up to exactly one cell
        // whichever axis it is.
        EXPECT_NEAR(std::abs(dx) + std::abs(dz), c.cell, 0.01) << c.levelSize;
    }
}

TEST_F(SandboxScenarioTest, AMeetingOnALargeMapStepsBrigadesBySixteenthsOfIt) {
    link.levelSize = 200000;
    Menu({{"#ransize", "4"}, {"#balance", "0"}});
    ASSERT_TRUE(GenerateSandboxScenario(App));
    // The regiment after the first brigade stands at the spiral's next step.
    const std::vector<std::string> units = Rows("scenario.csv");
    // A unit that isn't found gives -1, -1. If both were missing the differences below would be 0
    // and not 12500, so the test can't pass by accident.
    const auto at = [&](const char* id) {
        const auto row = std::find_if(units.begin(), units.end(),
                                      [&](const std::string& r) { return RowField(r, 8) == id; });
        return row == units.end() ? std::pair{-1.0, -1.0}
                                  : std::pair{std::atof(RowField(*row, 17).c_str()),
                                              std::atof(RowField(*row, 18).c_str())};
    };
    // The first spiral step goes one cell along both axes, and a cell is 200000 / 16 = 12500
    // units.
    EXPECT_EQ(at("R1").first - at("B1").first, 12500.0);
    EXPECT_EQ(at("R1").second - at("B1").second, 12500.0);
}

TEST_F(SandboxScenarioTest, RefusedGenerationsWriteNothingAndKeepTheGameState) {
    // Each case spoils one input: an order of battle or map name containing a path, a master that
    // doesn't exist, a battery too small to buy an enemy, and a level of 7 units, which can't give
    // eight cells a whole unit each.
    const struct {
        const char* name;
        const char* value;
        int32_t levelSize;
        const char* logged;
    } cases[] = {{"$ranoobID", "..\\small", 16384, "order of battle \"..\\small.csv\""},
                 {"$ranmapID", "sub\\m", 16384, "map name \"sub\\m\""},
                 {"$ranoobID", "missing", 16384, "missing.csv has no rows"},
                 {"$ranofficerID", "R2", 16384, "without units"},
                 {"$ranmapID", "m", 7, "too small for its grid"}};
    for (const auto& c : cases) {
        // Every case starts from a new folder and menu; otherwise the bad value of one case would
        // still be set in the next.
        SetUp();
        // These marker values differ from anything the cases would produce, so a generation that
        // changed the game state before it was refused would show.
        CurrentMapName = "before";
        CurrentScenarioName = "scenario before";
        App.playerKey.levels[0] = 9;
        App.sandBox = 7;
        link.levelSize = c.levelSize;
        Menu({{c.name, c.value}});
        EXPECT_FALSE(GenerateSandboxScenario(App)) << c.logged;
        EXPECT_TRUE(Logged(c.logged)) << c.logged;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/User/Scenarios/SandBox/scenario.ini"));
        EXPECT_EQ(CurrentMapName, "before");
        EXPECT_EQ(CurrentScenarioName, "scenario before");
        EXPECT_EQ(App.playerKey.levels[0], 9);
        EXPECT_EQ(App.sandBox, 7);
        EXPECT_FALSE(App.generatingSandbox);
        TearDown();
    }
}

// A campaign battle double: the small master with the player at B1.
class TestCampaignBattle : public SandboxCampaignBattle {
public:
    int32_t KindFlags() const override { return flags; }
    int32_t GameTime() const override { return 1296000; }
    int32_t ArmyANumber() const override { return 1; }
    int32_t ArmyBNumber() const override { return 2; }
    std::string CampaignName() const override { return "Spring"; }
    int32_t BattleIndex() const override { return 3; }
    // Fills the generator's own store and returns 3, the position of B1 in the small master. The
    // key built here is dropped, so the test sets App.playerKey itself from the same row.
    int32_t BuildBattleOob(OrderOfBattle& store) override {
        store.rows = SmallMaster();
        OobKey key;
        store.BuildArmyTree(key, "B1", false);
        return 3;
    }
    int32_t flags = 0;
};

TEST_F(SandboxScenarioTest, ACampaignBattleTakesItsFixedValuesAndTypeFromItsFlags) {
    // Bit 0x8 outranks 0x2, so both together give type 4. Alone, 0x2 gives type 2, 0x4 type 1 and
    // 0x1 type 3.
    const struct {
        int32_t flags;
        int32_t type;
    } cases[] = {{0x8 | 0x2, 4}, {0x2, 2}, {0x4, 1}, {0x1, 3}};
    for (const auto& c : cases) {
        TestCampaignBattle battle;
        battle.flags = c.flags;
        App.campaignBattle = &battle;
        App.playerKey = RowKey(SmallMaster()[3]);
        // The empty map name makes the generator fall back to KTGen1, and the five objectives
        // asked for are ignored in favour of one. The menu's score of 3000 and size of 1 likewise
        // give way to 10000 and 4.
        Menu({{"$ranmapID", ""}, {"#ranobjnumber", "5"}});
        ASSERT_TRUE(GenerateSandboxScenario(App)) << c.flags;
        EXPECT_EQ(App.sandBox, c.type) << c.flags;
        const std::string ini = File("scenario.ini");
        for (const char* part :
             {"\nsandboxsize=4\n", "\ncampaign=Spring\n", "\ngametime=1296000\n", "\nbattindex=3\n",
              "\nstarttime=1296000\n", "\nmap=KTGen1\n", "\n[endwin]\ngrade=10000\n"})
            EXPECT_NE(ini.find(part), std::string::npos) << part << "\n" << ini;
        const std::vector<std::string> objectives = Rows("maplocations.csv");
        ASSERT_EQ(objectives.size(), 1u);
        EXPECT_NE(objectives[0].find(",10000,"), std::string::npos);
        EXPECT_NE(objectives[0].find(",1,1296000,7776000,00:30,"), std::string::npos);
        // Campaign times are written as plain numbers, such as 1296000 for the start, so no clock
        // time may appear in the script.
        EXPECT_FALSE(Has("battlescript.csv", ":00:00"));
        // The battle is a local of this pass, so the pointer must be cleared before the object is
        // destroyed.
        App.campaignBattle = nullptr;
    }
}

} // namespace
