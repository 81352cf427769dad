// The demo's master order of battle, a scenario over it and the sandbox
// templates, read as the game reads them.
#include "game/app/shared/GameApp.h"
#include "game/battle/OobFiles.h"
#include "game/scenario/OobRows.h"
#include "game/scenario/ScenarioFolder.h"
#include "tests/game/scenario/OobFixture.h"

#include <filesystem>

namespace {

// Copies the shipped demo content into the test's own game folder, so the tests read the real
// files through the usual content search and a change to those files can break the counts below.
class DemoOobTest : public OobTest {
protected:
    void SetUp() override {
        OobTest::SetUp();
        for (const char* folder : {"Logistics", "OOBs", "Scenarios/SandBox", "Scenarios/Demo"}) {
            const std::filesystem::path from =
                std::filesystem::path(VUX_FIXTURES_DIR "/../../content/Base") / folder;
            for (const auto& entry : std::filesystem::directory_iterator(from))
                dir.Write(std::string("Game/Base/") + folder + "/" +
                              entry.path().filename().string(),
                          FileText(entry.path().string()));
        }
        // Must follow the copying, so that the scan finds the files.
        ScanContentSources(false, true);
    }
};

TEST_F(DemoOobTest, TheMasterReadsInOrderAndBuildsBothArmies) {
    OrderOfBattle store = OrderOfBattle::OrderOfBattleFromFile("OOBs\\", "OOB_SB_Demo.csv", "");
    ASSERT_EQ(store.rows.size(), 32u);
    EXPECT_EQ(LogText(), "");
    // A global that is set for the build alone and cleared straight after it, so that later tests
    // do not inherit the formation.
    App.mainFormation = "Brigade Line";
    OobKey key;
    // Gives the row index of the named unit, found here from a lower-case name though the row
    // holds SOUTH_BDE2. The check for a negative result has to come before the index is used.
    const int32_t row = store.BuildArmyTree(key, "south_bde2", true);
    App.mainFormation.clear();
    ASSERT_GE(row, 0);
    EXPECT_EQ(RowField(store.rows[row], 7), "SOUTH_BDE2");
    EXPECT_FALSE(Logged("Can't find unit class type"));
    EXPECT_FALSE(Logged("Order of battle row"));
    EXPECT_EQ(store.CourierRows(1).size(), 1u);
    EXPECT_EQ(store.CourierRows(2).size(), 1u);
    // Each side: 14 entries, a chain from the side down to the division; the
    // wagon hangs on the first brigade.
    EXPECT_EQ(store.Entries().size(), 28u);
    const OobEntry* side = store.ArmyEntry(2);
    const OobEntry* division = side;
    // Three steps down from the side: to the army, the corps and then the division. Each level
    // must have exactly one child, or following children[0] would miss a branch.
    for (int depth = 0; depth < 3; ++depth) { // side, army and corps: one command each
        ASSERT_TRUE(division && division->children.size() == 1);
        division = division->children[0];
    }
    EXPECT_TRUE(division->attachedRows.empty());
    ASSERT_EQ(division->children.size(), 4u);
    EXPECT_EQ(division->children[0]->attachedRows.size(), 1u);
    EXPECT_EQ(division->children[0]->children.size(), 2u);
    // The regiments sit at company depth: each brigade takes its branch.
    std::vector<int32_t> kinds;
    for (const OobEntry* child : division->children)
        kinds.push_back(child->kind);
    // Compared in child order, so this also fixes the order of the division's four commands.
    EXPECT_EQ(kinds, (std::vector<int32_t>{1, 1, 3, 2}));
    EXPECT_EQ(side->kind, 1);
}

TEST_F(DemoOobTest, AScenarioOverTheMasterMergesWithoutAnErrorLine) {
    const OrderOfBattle master =
        OrderOfBattle::OrderOfBattleFromFile("OOBs\\", "OOB_SB_Demo.csv", "");
    const OrderOfBattle scenario =
        OrderOfBattle::OrderOfBattleFromFile("Scenarios\\", "scenario.csv", "Demo");
    ASSERT_EQ(scenario.rows.size(), master.rows.size());
    EXPECT_EQ(LogText(), "");
    // A scenario row has one more column in front than a master row, so master field 7 is scenario
    // field 8, and likewise 10 becomes 11 and 21 becomes 22. The equal row counts asserted above
    // let both lists share one index.
    for (size_t i = 0; i < scenario.rows.size(); ++i) {
        const std::string& row = scenario.rows[i];
        EXPECT_EQ(SplitRowFields(row).size(), 38u) << row;
        EXPECT_EQ(RowField(row, 8), RowField(master.rows[i], 7));
        EXPECT_EQ(RowField(row, 11), RowField(master.rows[i], 10));
        EXPECT_EQ(RowField(row, 22), RowField(master.rows[i], 21));
    }
}

TEST_F(DemoOobTest, TheTemplatesCarryTheirKeysIntoScenarioIni) {
    SandboxIniValues values;
    values.map = "demo";
    // Level index 0 appears in the file as cmdlvl1, so the keys there count from 1.
    values.playerKey.levels[0] = 2;
    ASSERT_TRUE(WriteSandboxScenarioIni(values));
    const std::string text = FileText(dir.path() + "/User/Scenarios/SandBox/scenario.ini");
    // The search text begins and ends with line breaks, so the key must stand whole on its line,
    // directly below its section heading.
    EXPECT_NE(text.find("\n[defines]\nmainformation=Brigade Line\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n[rank]\ncmdlvl1=2\n"), std::string::npos);
    EXPECT_NE(text.find("type=sandbox\n"), std::string::npos);
}

} // namespace
