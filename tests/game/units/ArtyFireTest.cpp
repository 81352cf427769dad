/*
 * Checks how a gun picks its munition and what a round then does to infantry, cavalry and
 * batteries, canister included. The fixture writes small CSV tables and loads the munitions before
 * the weapons that name them, so expected results follow from the rows written there. The casualty
 * tests seed the generator with 1 and compare the number, order and tags of the draws as well as
 * the losses. Calls that must see the same rolls again therefore reseed first.
 */
#include "game/units/ArtyFire.h"
#include "game/map/ArtyTables.h"
#include "game/map/MapRuleTables.h"
#include "tests/game/units/RulesFixture.h"

namespace {

// A gun with the four munitions in their slots and a rifle without any.
class ArtyFireTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // The ranges overlap on purpose. At 500 yards canister is out of reach and the other three
        // compete; at 200 only canister and solid qualify, since shell and shrapnel start at 300;
        // at 1700 only solid is left.
        Write("munitions.csv", "Name,Sprite,Puff,Explodes,Min,Max,Effect,MaxCas,Morale\n"
                               "Canister,x,0,0,0,400,0.9,20,15\n"
                               "Shell,x,0,0,300,1600,0.5,12,10\n"
                               "Shrapnel,x,0,0,300,1200,0.45,12,10\n"
                               "Solid,x,0,0,100,1800,0.3,8,5\n");
        Write("artytables.csv", "Id,Name,Entry,A,B,Value\n1,Gun,0,0,0,1\n1,Wide,0,0,0,100\n");
        Write("rifles.csv", "h\n1,Rifle,x,1,2,3,4,5,6,7,8\n");
        Write("artillery.csv", "h\n1,Gun,x,0,1,2,3,4,5,6,7,25,25,25,25,Gun,Canister,Shell,"
                               "Shrapnel,Solid\n");
        LoadArtyTables();
        LoadArsenal();
    }
    // The slot chosen at 500 yards with ten rounds in each slot.
    int Choose(int arm, int experience, int previous = -1, int fixedSlot = -1, double yards = 500,
               bool canister = false) {
        const int32_t stocks[4] = {10, 10, 10, 10};
        int slot = previous;
        // Goes in as the slot used last and comes back as the slot chosen, or -1 when there is no
        // munition.
        const Munition* m =
            ChooseArtyMunition(stocks, Yards(yards), arm, canister, slot, 1, fixedSlot, experience);
        // Comparing an index with a slot works because munitions.csv lists the rounds in the same
        // order as the gun's slots.
        EXPECT_EQ(m ? m->index : -1, slot);
        return slot;
    }
    // Filled in by hand for the cone tests. Inside Choose the parameter of the same name hides it.
    Munition canister;
};

// A weapon without munitions, a weapon of -1 and a slot past the last all fall back to munition 0,
// here canister. Once the munitions are freed there is nothing to fall back to and the result is
// null.
TEST_F(ArtyFireTest, MunitionsOfTheWeaponsSlots) {
    EXPECT_EQ(ArtyMunitionFor(1, 2)->name, "SHRAPNEL");
    EXPECT_EQ(ArtyMunitionFor(0, 2)->name, "CANISTER");
    EXPECT_EQ(ArtyMunitionFor(-1, 0)->name, "CANISTER");
    EXPECT_EQ(ArtyMunitionFor(1, 4)->name, "CANISTER");
    EXPECT_EQ(WeaponSlotOfMunition(1, 3), 3);
    EXPECT_EQ(WeaponSlotOfMunition(1, 9), 0);
    FreeMunitions();
    EXPECT_EQ(ArtyMunitionFor(1, 2), nullptr);
}

TEST_F(ArtyFireTest, TheBestScoreInRangeWins) {
    // Shell 200 + 6.25 + 50 beats shrapnel 200 + 6.25 + 45 and solid.
    EXPECT_EQ(Choose(kArmInfantry, 3), kShell);
    EXPECT_EQ(Choose(kArmInfantry, 3, -1, -1, 1700), kSolid);
    EXPECT_EQ(Choose(kArmInfantry, 3, -1, -1, 200, true), kCanister);
    // Canister is in range here too, but without the flag it is not considered.
    EXPECT_EQ(Choose(kArmInfantry, 3, -1, -1, 200, false), kSolid);
}

// One step of experience turns the infantry choice: level 3 takes shell at this range, level 4
// shrapnel.
TEST_F(ArtyFireTest, ExperienceFavoursTheSlotThatSuitsTheArm) {
    EXPECT_EQ(Choose(kArmInfantry, 4), kShrapnel);
    EXPECT_EQ(Choose(kArmCavalry, 4), kShell);
    EXPECT_EQ(Choose(kArmArtillery, 4), kShell);
}

TEST_F(ArtyFireTest, AGreenCrewKeepsToItsLastSlot) {
    EXPECT_EQ(Choose(kArmInfantry, 2, kShrapnel), kShrapnel);
    EXPECT_EQ(Choose(kArmInfantry, 3, kShrapnel), kShell);
    EXPECT_EQ(Choose(kArmInfantry, 2, kShell), kShell);
}

TEST_F(ArtyFireTest, TheFixedSlotWinsOnlyInRange) {
    EXPECT_EQ(Choose(kArmInfantry, 3, -1, kSolid), kSolid);
    // Canister ends at 400 yards, so at 500 the fixed slot is passed over and the usual scoring
    // picks shell.
    EXPECT_EQ(Choose(kArmInfantry, 3, -1, kCanister, 500, true), kShell);
}

// "Loaded" means that the slot has a munition assigned, not that rounds are left: every stock is
// zero here. Without the canister flag the search passes slot 0 and ends at shell.
TEST_F(ArtyFireTest, EmptyStocksOrNoneInRangeTakeTheFirstLoadedSlot) {
    const int32_t empty[4] = {0, 0, 0, 0};
    int slot = kSolid;
    EXPECT_EQ(ChooseArtyMunition(empty, Yards(500), kArmInfantry, false, slot, 1, -1, 3)->name,
              "SHELL");
    EXPECT_EQ(slot, kShell);
    EXPECT_EQ(ChooseArtyMunition(empty, Yards(500), kArmInfantry, true, slot, 1, -1, 3)->name,
              "CANISTER");
    EXPECT_EQ(slot, kCanister);
    EXPECT_EQ(Choose(kArmInfantry, 3, -1, -1, 5000), kShell);
    // Given a valid value again so that the -1 below must come from the call.
    slot = kShell;
    EXPECT_EQ(ChooseArtyMunition(empty, Yards(500), kArmInfantry, true, slot, 0, -1, 3), nullptr);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(ChooseArtyMunition(empty, Yards(500), kArmInfantry, true, slot, 7, -1, 3), nullptr);
}

TEST_F(ArtyFireTest, MenPerFigureBelowOneCountsAsOne) {
    App.cavalryMenPerFigure = 1;
    const int withOne = Choose(kArmCavalry, 4);
    for (const int men : {0, -5}) {
        App.cavalryMenPerFigure = men;
        EXPECT_EQ(Choose(kArmCavalry, 4), withOne);
    }
}

// Seed 1: draws 41 and 449 over 0-1000, then 11 over 1-12.
TEST_F(ArtyFireTest, RoundsDrawHitEffectAndMenWithTheirTags) {
    StartTrail();
    const Munition shell = *App.artyTables->MunitionAt(kShell);
    int32_t morale = -1;
    EXPECT_EQ(ArtyCasualtiesInfantry(FixedPos::FromDouble(2.07), shell, 0, Yards(100), 0, morale),
              11);
    EXPECT_EQ(morale, 0);
    const std::string trail = Trail();
    // Each line holds the tag, the draw's number, the result, the bounds and the raw value. The
    // raw 18467 over 0-1000 gives 18467 mod 1001 = 449, which is within shell's effect of 500, so
    // a third draw follows: 6334 mod 12 + 1 = 11 men.
    EXPECT_NE(trail.find("0,RAND,12,0,41,0,1000,41\n0,RAND,13,1,449,0,1000,18467\n"
                         "0,RAND,14,2,11,1,12,6334\n"),
              std::string::npos)
        << trail;
}

TEST_F(ArtyFireTest, RoundsWithoutEffectHitMorale) {
    Munition m = *App.artyTables->MunitionAt(kShell);
    // Below the second draw of 449, so the round hits without effect and costs morale instead of
    // men.
    m.effectChance = 400;
    int32_t morale = -1;
    plat::srand(1);
    RandDrawCount = 0;
    EXPECT_EQ(ArtyCasualtiesCavalry(FixedPos::FromDouble(4.55), m, 0, Yards(100), 0, morale), 0);
    EXPECT_EQ(morale, 10);
    EXPECT_EQ(RandDrawCount.load(), 2u);
    // A wide spread far away: q x 1000 is 2, below the first draw.
    plat::srand(1);
    RandDrawCount = 0;
    EXPECT_EQ(ArtyCasualtiesInfantry(FixedPos::FromDouble(2.07), m, 0, Yards(1000), 1, morale), 0);
    EXPECT_EQ(RandDrawCount.load(), 1u);
    // Spacing so wide that p turns negative: q stays at its floor.
    plat::srand(1);
    EXPECT_EQ(ArtyCasualtiesInfantry(FixedPos::FromInt(100), m, 0, Yards(100), 0, morale), 0);
    EXPECT_EQ(morale, 10);
}

TEST_F(ArtyFireTest, BatteryRoundsUseTheirOwnTags) {
    StartTrail();
    const Munition solid = *App.artyTables->MunitionAt(kSolid);
    int32_t morale = -1;
    EXPECT_EQ(ArtyCasualtiesBattery(solid, 0, Yards(100), 0, morale), 0);
    EXPECT_EQ(morale, 5);
    EXPECT_NE(Trail().find("0,RAND,18,0,41,0,1000,41\n0,RAND,19,1,449,0,1000,18467\n"),
              std::string::npos);
    plat::srand(1);
    EXPECT_EQ(ArtyCasualtiesCavalry(FixedPos::FromDouble(4.55), solid, 0, Yards(100), 0, morale),
              0);
    EXPECT_NE(Trail().find("0,RAND,15,"), std::string::npos);
}

// The flag does far more than double the count: 260 against 33 at 20 yards, nearly eightfold.
// Losses rise as the range closes from 100 to 20 yards, then fall again and reach 0 at the muzzle.
TEST_F(ArtyFireTest, CanisterSpreadsOverItsCone) {
    canister.spreadAngle = FixedPos::FromInt(10);
    canister.canisterValue = FixedPos::FromInt(50);
    const struct {
        double yards;
        int32_t infantry, doubled, cavalry, cavalryDoubled;
    } cases[] = {{100, 7, 52, 4, 31}, {20, 33, 260, 19, 152}, {5, 6, 44, 2, 12}, {0, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CanisterCasualties(Yards(c.yards), canister, false), c.infantry) << c.yards;
        EXPECT_EQ(CanisterCasualties(Yards(c.yards), canister, true), c.doubled) << c.yards;
        EXPECT_EQ(CanisterCasualtiesCavalry(Yards(c.yards), canister, false), c.cavalry);
        EXPECT_EQ(CanisterCasualtiesCavalry(Yards(c.yards), canister, true), c.cavalryDoubled);
    }
}

TEST_F(ArtyFireTest, CanisterCountsNeverWrap) {
    canister.canisterValue = FixedPos::FromInt(1000000000);
    // Angles at and near a right angle, past it and below zero, combined with a value of a
    // billion, drive the count to its extremes; it must never come out negative.
    for (const int angle : {90, 89, 270, -10}) {
        canister.spreadAngle = FixedPos::FromInt(angle);
        for (const bool twice : {false, true}) {
            EXPECT_GE(CanisterCasualties(Yards(2000), canister, twice), 0) << angle;
            EXPECT_GE(CanisterCasualtiesCavalry(Yards(2000), canister, twice), 0) << angle;
        }
    }
    canister.spreadAngle = FixedPos::FromInt(-10);
    EXPECT_EQ(CanisterCasualties(Yards(100), canister, true), 0);
}

} // namespace
