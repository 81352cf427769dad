// Sandbox battles of every type from the demo's master order of battle on the
// demo map, with the random table fixed: the files match their kept copies
// and the scenario rows read back whole.
#include "game/app/shared/GameApp.h"
#include "game/battle/OobFiles.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/scenario/SandboxScenario.h"
#include "platform/win32/Random.h"
#include "tests/game/scenario/SandboxFixture.h"
#include "tests/support/DemoContentCopy.h"
#include "tests/support/TestLanguage.h"

#include <array>
#include <filesystem>

namespace {

class SandboxDemoTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The demo content has to be in the test folder before the scan, which would otherwise not
        // find it.
        CopyDemoContent(dir, {"Logistics", "OOBs", "Scenarios/SandBox", "Maps"});
        ScanContentSources(false, true);
        link.levelSize = 16384;
    }

    TestLanguage language{
        {"IDS_SCEN_INTRO", "Scenario Briefing"}, {"IDS_SAND_ATTACK", "Attack"},
        {"IDS_SAND_DEFEND", "Defend"},           {"IDS_SAND_LOS", "Line of Sight"},
        {"IDS_SAND_STRAT", "Strategic Points"},  {"IDS_SCEN_SCREEN", "Scenario"}};
};

// The folder names the kept copies to compare with and labels failures; the menu holds the choices
// that differ from the common ones.
struct DemoBattle {
    const char* folder;
    std::vector<std::pair<const char*, const char*>> menu;
};

const std::pair<const char*, const char*> kCommonMenu[] = {
    {"$ranoobID", "OOB_SB_Demo"}, {"$ranmapID", "demo"},   {"#ranscore", "3000"},
    {"#ranobjnumber", "2"},      {"#ranobjpoint", "500"}, {"#ranobjtime", "0"},
    {"#rantime", "0"},           {"#balance", "1"},       {"#ranstart", "8"}};

// Folder names number the battles and not the value of #rantype: type1 and type2 both use 1, with
// different officers and sizes.
const DemoBattle kBattles[] = {
    {"type1", {{"#rantype", "1"}, {"$ranofficerID", "NORTH_BDE1"}, {"#ransize", "2"}}},
    {"type2", {{"#rantype", "1"}, {"$ranofficerID", "SOUTH_BDE2"}, {"#ransize", "1"}}},
    {"type3",
     {{"#rantype", "3"}, {"$ranofficerID", "NORTH_DIV"}, {"#ransize", "3"}, {"#balance", "0"}}},
    {"type4",
     {{"#rantype", "4"}, {"$ranofficerID", "SOUTH_ARMY"}, {"#ransize", "4"}, {"#rantime", "90"}}},
};

const char* const kFiles[] = {"scenario.ini", "maplocations.csv", "scenario.csv",
                              "battlescript.csv"};

TEST_F(SandboxDemoTest, EveryTypeWritesItsKeptFiles) {
    uint32_t seed = 0;
    // Without a fixed seed the battles differ from run to run and cannot match kept files, so the
    // test is skipped.
    if (!plat::FixedRandomSeed(seed))
        GTEST_SKIP() << "the kept files need VUX_RANDOM_SEED=1 (set by ctest)";
    ASSERT_EQ(seed, 1u);
    std::array<int32_t, Quorvane::QVMath::kRandomCount> table{};
    Quorvane::QVMath::FillRandomTable(seed, table.data());
    // Comparing a freshly filled table with the one in use shows that the global table still comes
    // from seed 1.
    ASSERT_TRUE(std::equal(table.begin(), table.end(), Quorvane::QVMath::RandomTable()));
    for (const DemoBattle& battle : kBattles) {
        // The common choices are set again for every battle, before its own. Otherwise the
        // #balance of 0 from type3 would carry over into type4.
        for (const auto& [name, value] : kCommonMenu)
            store.SetLocal(name, value);
        for (const auto& [name, value] : battle.menu)
            store.SetLocal(name, value);
        // Restarting the random sequence makes each battle independent of those generated before
        // it.
        QV.math.RestartRandom();
        ASSERT_TRUE(GenerateSandboxScenario(App)) << battle.folder;
        EXPECT_FALSE(Logged("Sandbox")) << battle.folder;
        // Every battle writes to this same folder, so its files must be compared before the next
        // one is generated.
        const std::string written = dir.path() + "/User/Scenarios/SandBox/";
        for (const char* file : kFiles)
            EXPECT_EQ(FileText(written + file), FileText(std::string(VUX_FIXTURES_DIR "/sandbox/") +
                                                         battle.folder + "/" + file))
                << battle.folder << " " << file;
        // The scenario rows read back whole, the player's among them.
        const long lines = LogLines();
        OrderOfBattle units;
        LoadOOB("SandBox", "scenario.csv", units, "Scenarios\\");
        const std::string csv = FileText(written + "scenario.csv");
        // The file has one line end per row and two more for the header and the blank line after
        // it, so ten rows would give twelve.
        EXPECT_EQ(units.rows.size() + 2,
                  static_cast<size_t>(std::count(csv.begin(), csv.end(), '\n')));
        EXPECT_GE(units.RowIndexOfKey(App.playerKey), 0) << battle.folder;
        // An unchanged line count shows that reading the rows back logged nothing.
        EXPECT_EQ(LogLines(), lines) << battle.folder;
    }
}

} // namespace
