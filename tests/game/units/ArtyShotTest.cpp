// The battery's fire step with scripted draws: the target preference of
// each fire mode, the reach in hold, canister's double shot, cover against
// elevation, hits on guns and caissons, and the spread of casualties over
// the impact zone.
#include "game/map/ArtyTables.h"
#include "game/units/ArtyFire.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "tests/game/units/ArmsFixture.h"

namespace unittest {
namespace {

// A low roll hits, so these two stand near the ends of the scale.
constexpr int kHit = 1;
constexpr int kMiss = 1000;

class ArtyShotTest : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        // Every munition reaches from 0 to 1000 yards in this battle's units.
        for (Munition& m : App.artyTables->munitions) {
            // The plain and squared ranges are separate fields and have to be set together.
            m.minRange = m.minRangeSq = FixedPos{};
            m.maxRange = FixedPos::MulInt(UnitsPerYard, 1000);
            m.maxRangeSq = FixedMul(m.maxRange, m.maxRange);
        }
        // State and formation are set directly as a pair, which spares the test the limber
        // countdown.
        battery->m_limberState = kUnlimbered;
        battery->m_formation = App.drills->ById(battery->m_classType->formations[0]);
        // The rows stand 600 and 800 units from the battery, the same distances that the tests
        // hand to InSight. Two units make one yard here.
        PlaceRow(*battery, 2000, 2000, 10);
        PlaceRow(*enemy, 2000, 2600, 10);
        PlaceRow(*enemyGuns, 2000, 2800, 10);
        // Reads the member at each call, so a test changes the cover by assigning to it.
        CombatServices.manCover = [this](const CUnit&, int) { return cover; };
    }
    // Both enemies in sight at their list distances.
    void InSight(int infantry, int guns) {
        // A distance of zero or less keeps that enemy off the list.
        if (infantry > 0)
            battery->m_enemiesSeen.Add(enemy->m_id, FixedPos::FromInt(infantry));
        if (guns > 0)
            battery->m_enemiesSeen.Add(enemyGuns->m_id, FixedPos::FromInt(guns));
        battery->m_enemiesSeen.UpdateClosest();
    }
    // Which enemy lost men in one shot of gun figure 1.
    const CUnit* ShotTarget() {
        // The target is told from its losses, so a shot that kills nobody gives null. Both counts
        // must be read before the shot.
        const int32_t infantry = enemy->m_menNow;
        const int32_t guns = enemyGuns->m_menNow;
        EXPECT_TRUE(battery->Shoot(1));
        return enemy->m_menNow < infantry   ? enemy
               : enemyGuns->m_menNow < guns ? enemyGuns
                                            : nullptr;
    }

    int cover = 0;
};

TEST_F(ArtyShotTest, TheFireModeChoosesTheArm) {
    const struct {
        const char* name;
        int mode;
        int infantryDistance;
        int roll;
        bool battery;
    } cases[] = {
        {"troops", kFireTroops, 600, -1, false},
        {"batteries", kFireBatteries, 600, -1, true},
        {"AI, roll within three times the batteries", kFireAiChoice, 600, 3, true},
        {"AI, roll above", kFireAiChoice, 600, 4, false},
        {"troops but an enemy within close defence: the nearest", kFireTroops, -1, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        battery->m_enemiesSeen.Clear();
        battery->m_fireMode = c.mode;
        // A negative distance marks the close defence case, where the guns move up to 300 units
        // and are hit although the mode prefers troops.
        if (c.infantryDistance > 0) {
            InSight(c.infantryDistance, 800);
        } else {
            // The guns come close: close defence takes whatever is nearest.
            PlaceRow(*enemyGuns, 2000, 2300, 10);
            InSight(600, 300);
        }
        if (c.roll >= 0)
            draws.rolls[1] = {c.roll};
        // Cleared so that the count and the first entry below belong to this shot alone.
        draws.drawn.clear();
        const CUnit* hit = ShotTarget();
        const CUnit* wanted = c.infantryDistance < 0 ? enemyGuns : c.battery ? enemyGuns : enemy;
        EXPECT_EQ(hit, wanted);
        EXPECT_EQ(draws.Count(1), c.roll >= 0 ? 1 : 0);
        if (c.roll >= 0) {
            // One infantry unit and one battery in sight give a roll from 1 to 1 + 3 x 1 = 4.
            // Rolls 1 to 3 go to the batteries and 4 to the troops, which is why the cases use 3
            // and 4.
            EXPECT_EQ(draws.drawn.front().high, 1 + 3 * 1) << "t + 3b";
        }
        PlaceRow(*enemyGuns, 2000, 2800, 10);
        // A hit may have emptied the first gun, so its crew and the total are put back for the
        // next case.
        enemyGuns->m_men[1].men = 30;
        enemyGuns->m_menNow = 90;
    }
}

TEST_F(ArtyShotTest, HoldFiresOnlyWithinTheCommandersReach) {
    battery->m_fireMode = kFireHold;
    InSight(600, 0);
    SetColumn(28, 250);
    EXPECT_FALSE(battery->Shoot(1)) << "600 units are 300 yards, beyond 250";
    EXPECT_EQ(battery->m_ammo, 3600) << "nothing spent";
    // Column 28 holds the reach in yards, and 310 just covers the 300 yards to the enemy.
    SetColumn(28, 310);
    EXPECT_TRUE(battery->Shoot(1));
    EXPECT_EQ(battery->m_ammo, 3599);
}

TEST_F(ArtyShotTest, CanisterCloseInFiresTwoRoundsWhileItHasThem) {
    PlaceRow(*enemy, 2000, 2140, 10);
    InSight(140, 0);
    battery->m_munition = kCanister;
    // The order of the pairs matters: the second leaves the slot at 1 - 1 = 0, which the last
    // check relies on. The total falls by the same number as the slot.
    for (auto [stock, spent] : {std::pair{5, 2}, std::pair{1, 1}}) {
        battery->m_ammoStock[kCanister] = stock;
        const int32_t before = battery->m_ammo;
        EXPECT_TRUE(battery->Shoot(1));
        EXPECT_EQ(battery->m_ammoStock[kCanister], stock - spent);
        EXPECT_EQ(battery->m_ammo, before - spent);
    }
    EXPECT_FALSE(battery->Shoot(1)) << "an empty slot does not fire";
}

TEST_F(ArtyShotTest, ElevationOffsetsCover) {
    InSight(600, 0);
    cover = 50;
    for (auto& row : App.stateTables->elevation)
        for (size_t c = 1; c < row.size(); ++c)
            row[c] = 20;
    for (auto [height, stopped] : {std::pair{0, true}, std::pair{100, false}}) {
        battery->m_height = FixedPos::FromInt(height);
        // Against cover of 50 a roll of 41 stops the shot. From a height the 20 of the elevation
        // table comes off, leaving 30, and the same roll lets it through.
        draws.rolls[3] = {41};
        const int32_t before = enemy->m_menNow;
        // Cleared on each pass; only a shot fired from a height sets it to the current time.
        battery->m_lastHeightFireTime = 0;
        EXPECT_TRUE(battery->Shoot(1));
        EXPECT_EQ(enemy->m_menNow < before, !stopped) << height;
        EXPECT_EQ(battery->m_lastHeightFireTime, height > 0 ? CurrentGameTime : 0);
    }
}

TEST_F(ArtyShotTest, AMissKillsNobodyButSpendsTheRound) {
    InSight(600, 0);
    // Tag 2 is the roll to hit. Tag 3, for cover, is drawn only after a hit.
    draws.rolls[2] = {kMiss};
    const int32_t before = enemy->m_menNow;
    EXPECT_TRUE(battery->Shoot(1));
    EXPECT_EQ(enemy->m_menNow, before);
    EXPECT_EQ(battery->m_ammo, 3599);
    EXPECT_EQ(draws.Count(3), 0) << "no cover roll after a miss";
}

TEST_F(ArtyShotTest, AHitOnABatterySilencesItsFirstGun) {
    battery->m_fireMode = kFireBatteries;
    InSight(0, 800);
    draws.rolls[2] = {kHit};
    // Read before the shot: the hit takes the whole crew of the figure, and the kills are compared
    // with this number.
    const int32_t crew = enemyGuns->m_men[1].men;
    ASSERT_GT(crew, 0);
    EXPECT_TRUE(battery->Shoot(1));
    EXPECT_EQ(enemyGuns->m_men[1].men, 0);
    EXPECT_EQ(battery->m_kills, crew);
    EXPECT_EQ(artyHq->m_kills, crew) << "credited up the chain";
    EXPECT_EQ(enemyGuns->m_ammoStock, (std::array<int32_t, 4>{360, 1440, 720, 1080}));
}

TEST_F(ArtyShotTest, ACaissonHitCutsEveryStockToTwoThirds) {
    battery->m_fireMode = kFireBatteries;
    InSight(0, 800);
    // Two rolls under one tag, taken in this order: the first spares the gun, the second strikes
    // the caisson. Each stock then drops to two thirds, as in 360 to 240, and the total from 3600
    // to 2400.
    draws.rolls[216] = {kMiss, 0};
    EXPECT_TRUE(battery->Shoot(1));
    EXPECT_EQ(enemyGuns->m_ammoStock, (std::array<int32_t, 4>{240, 960, 480, 720}));
    EXPECT_EQ(enemyGuns->m_ammo, 2400);
    EXPECT_GT(enemyGuns->m_men[1].men, 0) << "the gun itself was spared";
}

TEST_F(ArtyShotTest, CasualtiesSpreadOverTheSlotsImpactZone) {
    // Figure 1 is struck; figure 2 stands 1.5 yards aside and 2 ahead of the
    // zone's start, figure 3 7.5 yards beyond the impact on the line of fire.
    enemy->m_men[0].pose.position = FixedVec2::FromInts(2000, 2420);
    enemy->m_men[1].pose.position = FixedVec2::FromInts(2000, 2400);
    enemy->m_men[2].pose.position = FixedVec2::FromInts(2003, 2400);
    enemy->m_men[3].pose.position = FixedVec2::FromInts(2000, 2415);
    // The remaining figures are moved far off so that no zone can reach them.
    for (size_t i = 4; i < enemy->m_men.size(); ++i)
        enemy->m_men[i].pose.position = FixedVec2::FromInts(3000, 3000);
    InSight(400, 0);
    // The zones differ in shape. Shell touches the struck figure alone, canister and shrapnel also
    // reach to the side, and solid reaches both to the side and further along the line of fire.
    const struct {
        int slot;
        bool aside;
        bool beyond;
    } cases[] = {{kCanister, true, false},
                 {kShell, false, false},
                 {kShrapnel, true, false},
                 {kSolid, true, true}};
    for (const auto& c : cases) {
        battery->m_munition = c.slot;
        std::array<int16_t, 4> before{0, 10, 10, 10};
        for (size_t i = 1; i < 4; ++i)
            enemy->m_men[i].men = before[i];
        draws.rolls[439] = {1};
        // Two men for each figure hit. Three rolls are queued because solid reaches three figures.
        draws.rolls[245] = {2, 2, 2};
        int figure = -1;
        battery->ApplyHits(5, *enemy, figure);
        EXPECT_EQ(figure, 1);
        EXPECT_EQ(before[1] - enemy->m_men[1].men, 2) << c.slot;
        EXPECT_EQ(before[2] - enemy->m_men[2].men, c.aside ? 2 : 0) << c.slot;
        EXPECT_EQ(before[3] - enemy->m_men[3].men, c.beyond ? 2 : 0) << c.slot;
    }
}

TEST_F(ArtyShotTest, TheImpactFigureIsTheNextOneWithMen) {
    for (size_t i = 1; i < enemy->m_men.size(); ++i)
        enemy->m_men[i].men = 0;
    const int last = static_cast<int>(enemy->m_figureCount) - 1;
    enemy->m_men[1].men = 4;
    // The draw picks the last figure, which is empty, so the search moves on and wraps. It comes
    // to figure 1, the only one given men.
    draws.rolls[439] = {last};
    int figure = -1;
    battery->ApplyHits(1, *enemy, figure);
    EXPECT_EQ(figure, 1) << "wraps from the last figure to the first";
    // With nobody left to hit, the call returns false and resets the figure to -1.
    enemy->m_men[1].men = 0;
    EXPECT_FALSE(battery->ApplyHits(1, *enemy, figure));
    EXPECT_EQ(figure, -1);
}

} // namespace
} // namespace unittest
