// Cutting the two sides of a sandbox battle from a master order of battle
// and renumbering them.
#include "game/scenario/SandboxOob.h"
#include "game/app/shared/GameApp.h"
#include "tests/game/scenario/SandboxFixture.h"

namespace {

using SandboxOobTest = SandboxTest;
using Ids = std::vector<std::string>;

// An officer at brigade level with size 2 is raised to the division above it, so the player's side
// is cut at D1. The check of the first eight rows fixes the order: the commander comes first, then
// the brigade, then each regiment with its companies, and the wagon last.
TEST_F(SandboxOobTest, BalancedEnemyOfOnePickHasNoArmyRow) {
    UseSmallMaster("B1");
    setup.size = 2;
    ASSERT_TRUE(GenerateSandboxOob(App, setup, false));
    EXPECT_FALSE(App.generatingSandbox);
    EXPECT_EQ(setup.playerOfficer, "B1");
    EXPECT_EQ(setup.playerCommander, "D1");
    EXPECT_EQ(setup.enemyCommander, "C2") << "the army entry made the only pick";
    // The cut rows carry seven numbers ahead of the identifier instead of the master's six, so the
    // identifier is read from field 8 and not from the default 7.
    const Ids ids = IdsOf(setup.store.rows, 8);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "A2"), 0);
    EXPECT_EQ(Ids(ids.begin(), ids.begin() + 8),
              (Ids{"D1", "B1", "R1", "K1", "K2", "R2", "K3", "W1"}));
    EXPECT_EQ(KeyText(App.playerKey), "1,1,1,1,0,0,");
}

TEST_F(SandboxOobTest, RefusedCuts) {
    UseSmallMaster("R2"); // a battery of 15 men: the balance budget buys nothing
    setup.size = 1;
    EXPECT_FALSE(GenerateSandboxOob(App, setup, false));
    EXPECT_TRUE(Logged("the cut leaves army 2 without units"));
    EXPECT_FALSE(App.generatingSandbox);

    UseSmallMaster("B1");
    // The army number is spoiled after UseSmallMaster, because that call sets the player key to
    // the officer's own, here 1,1,1,1,0,0.
    App.playerKey.levels[0] = 3;
    EXPECT_FALSE(GenerateSandboxOob(App, setup, false));
    EXPECT_TRUE(Logged("the player's army 3 is neither 1 nor 2"));
}

TEST_F(SandboxOobTest, WholeArmiesOnlyOutsideAnAttackOrInACampaign) {
    // The last column is the size expected back: types 1 and 2 lower a requested 4 to 3, types 3
    // and 4 keep it, and type 1 keeps it in a campaign.
    const struct {
        int32_t type;
        bool campaign;
        int32_t size;
    } cases[] = {{1, false, 3}, {2, false, 3}, {3, false, 4}, {4, false, 4}, {1, true, 4}};
    for (const auto& c : cases) {
        // The generator writes the reduced size and the cut rows back into the setup, so each case
        // needs a new one. The 24 rows checked below are the 22 of the master plus one added
        // courier for each side.
        setup = SandboxSetup{};
        UseSmallMaster("B1");
        setup.size = 4;
        setup.balance = 0;
        App.sandBox = c.type;
        ASSERT_TRUE(GenerateSandboxOob(App, setup, c.campaign));
        EXPECT_EQ(setup.size, c.size) << c.type << c.campaign;
        // Whole armies: every row of both, couriers included, and one more
        // courier per side.
        EXPECT_EQ(setup.store.rows.size() == 24, c.size == 4) << c.type << c.campaign;
    }
}

TEST_F(SandboxOobTest, ARegimentOnThePathStillDrawsAndBringsAllItsCompanies) {
    UseSmallMaster("R1");
    std::vector<std::string> out;
    // The men returned are those of both companies, 200 + 100 = 300. SetUp restarts the random
    // table, so finding its value 1 next proves that just value 0 was used up.
    EXPECT_EQ(PickSide(setup, out, 0, 4, OobKey::Level(App.playerKey)), 300);
    EXPECT_EQ(IdsOf(out), (Ids{"D1", "B1", "R1", "K1", "K2"}));
    EXPECT_EQ(QV.math.GetRand(), Table(1)) << "one draw among the regiment's two companies";
}

TEST_F(SandboxOobTest, ABatteryCountsTheMenOfOnePiece) {
    UseSmallMaster("R2");
    setup.menPerArty = 40;
    std::vector<std::string> out;
    // The battery's row has 120 men, yet the side is counted at 40, the figure set in menPerArty.
    EXPECT_EQ(PickSide(setup, out, 0, 4, 4), 40);
    EXPECT_EQ(IdsOf(out), (Ids{"D1", "B1", "R2", "K3"}));
}

TEST_F(SandboxOobTest, TargetLevelOneTakesACorpsWithTwoDivisions) {
    UseSmallMaster("B1");
    std::vector<std::string> out;
    // The total is K4 with 300 men plus K5 with 250. The corps must lead the rows, which is
    // checked before the sort; sorting then leaves the order of the two divisions open.
    EXPECT_EQ(PickSide(setup, out, 1, 1, 6), 550);
    Ids ids = IdsOf(out);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), "C2");
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (Ids{"B2", "B3", "C2", "D2", "D3", "K4", "K5", "R3", "R4"}));
}

TEST_F(SandboxOobTest, RowsAreRenumberedCompactlyWithTheCourierLast) {
    UseSmallMaster("B1");
    std::vector<std::string> rows = {
        MasterForm("D", "2,1,2,0,0,0", "BRIG"), MasterForm("Ba", "2,1,2,5,0,0", "BRIG"),
        MasterForm("Bb", "2,1,2,9,0,0", "BRIG"), MasterForm("Kc", "2,1,2,9,4,7", "LINE")};
    OobKey player;
    // The player's row is passed in upper case with its old key and still has to be found. Gaps
    // close at each level: brigades 5 and 9 become 1 and 2, the company at 9,4,7 becomes 2,1,1,
    // and the courier takes the next free brigade number, 3.
    ASSERT_TRUE(RenumberSideRows(rows, UpperAscii(rows[2]), setup.store, 1, player));
    std::vector<std::string> keys;
    for (const std::string& row : rows)
        keys.push_back(KeyText(row));
    EXPECT_EQ(keys, (std::vector<std::string>{"2,2,1,0,0,0,", "2,2,1,1,0,0,", "2,2,1,2,0,0,",
                                              "2,2,1,2,1,1,", "2,2,1,3,0,0,"}));
    EXPECT_EQ(rows[0], "2,2,1,0,0,0,0," + RowTextAfter(MasterForm("D", "2,1,2,0,0,0", "BRIG"), 6));
    EXPECT_EQ(RowField(rows[4], 8), "CR2");
    EXPECT_EQ(KeyText(player), "2,2,1,2,0,0,");

    // A side that starts at its army keeps the army's number; its courier
    // starts one level below and is renumbered after the last row.
    rows = {MasterForm("A", "1,0,0,0,0,0", "BRIG"), MasterForm("C", "1,1,0,0,0,0", "BRIG")};
    // A player row that isn't found gives false, but the rows are renumbered and the courier is
    // added all the same.
    EXPECT_FALSE(RenumberSideRows(rows, "no such row", setup.store, 0, player));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(KeyText(rows[0]), "1,0,0,0,0,0,");
    EXPECT_EQ(KeyText(rows[2]), "1,2,0,0,0,0,");
    EXPECT_EQ(RowField(rows[2], 8), "CR1");
}

TEST_F(SandboxOobTest, ASideWithoutCouriersIsReportedOffTheCampaignMap) {
    setup.store.rows = {MasterForm("A", "1,0,0,0,0,0", "BRIG")};
    setup.store.BuildArmyTree(App.playerKey, "A", false);
    // A side without a courier still succeeds; the campaign map merely silences the message. The
    // silent pass runs first, so its check holds even if logged lines are kept from one pass to
    // the next.
    for (int32_t campaignMap : {1, 0}) {
        IsCampaignMap = campaignMap;
        std::vector<std::string> rows = setup.store.rows;
        OobKey player;
        EXPECT_TRUE(RenumberSideRows(rows, rows[0], setup.store, 0, player));
        EXPECT_EQ(rows.size(), 1u);
        EXPECT_EQ(Logged("Sandbox OOB Error, Army:1 - No Couriers!"), campaignMap == 0);
    }
}

} // namespace
