// What a headquarters answers the AI plug-in about the enemy and its line:
// the sighting it keeps, the enemy to turn to, and a unit's place beside
// the engaged one.
#include "game/app/shared/GameApp.h"
#include "game/units/FormationTable.h"
#include "game/units/ManoeuvreOps.h"
#include "tests/game/battle/CommandFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

// Checks how a headquarters remembers a sighted enemy, weighs one enemy against another and finds
// a unit's place in line. The tests plant sightings in target lists or move whole units by hand,
// then question Brigade1 directly instead of running game steps. Enemy distances pass through the
// target lists, while places in line come from the men's poses and the stored destination. StandAt
// keeps those poses and the destination in step.
class BrigServices : public CommandFixture {
protected:
    static FixedPos Units(int n) { return FixedPos::FromInt(n); }
    // The shift is taken once, before any man moves, so the men keep their spacing. The
    // destination is set as well, leaving the unit with nowhere further to go.
    static void StandAt(CUnit& unit, const FixedPose& pose) {
        const FixedVec2 shift = pose.position - unit.Location();
        for (ManRecord& figure : unit.m_men) {
            figure.pose.position = figure.pose.position + shift;
            figure.pose.facing = pose.facing;
        }
        unit.m_destination = pose;
    }
};

TEST_F(BrigServices, ASightingIsKeptThirtySecondsUnlessANearerEnemyComes) {
    CUnitBrig* hq = Brigade1();
    CUnit* farther = Named("B2R1");
    CUnit* nearer = Named("B2R2");
    const GameTick start = CurrentGameTime;
    FixedPos distance;
    Target(*hq, *Enemy(), Units(100));
    EXPECT_EQ(hq->EnemyInSight(distance), Enemy());
    hq->m_targets.Clear();
    Target(*hq, *farther, Units(200));
    // The first call stored the sighting, so it outlives the cleared list. 10800 ticks is 30
    // seconds at 360 ticks a second and still counts; one tick more lets the farther enemy in.
    for (const GameTick age : {9000, 10800}) {
        CurrentGameTime = start + age;
        EXPECT_EQ(hq->EnemyInSight(distance), Enemy()) << age;
        EXPECT_EQ(distance, Units(100));
    }
    CurrentGameTime = start + 10801;
    EXPECT_EQ(hq->EnemyInSight(distance), farther);
    EXPECT_EQ(distance, Units(200));
    Target(*hq, *nearer, Units(50));
    EXPECT_EQ(hq->EnemyInSight(distance), nearer) << "a nearer enemy at once";
}

TEST_F(BrigServices, TheEnemyAheadKeepsTheCommandFacingUnlessAnotherQuarterScores2000More) {
    CUnitBrig* hq = Brigade1();
    CUnit* ahead = Enemy();
    CUnit* behind = Named("B2R1");
    StandAt(*behind, {FixedVec2::FromInts(3000, 500), FixedVec2::FromInts(0, 1)});
    CUnit* watcher = Named("B1R1");
    const int faced = watcher->CompassQuarterOf(nullptr);
    // The score cases only mean something if the two enemies lie in different quarters and the 400
    // men stand in the one already faced.
    ASSERT_EQ(hq->CompassQuarterOf(ahead), faced);
    ASSERT_NE(hq->CompassQuarterOf(behind), faced);
    // Score: men - 2 x distance; 400 men ahead, 350 behind.
    const struct {
        int ahead;
        int behind;
        CUnit* expected;
    } cases[] = {
        {1500, 476, nullptr}, // behind scores 1998 more
        {1500, 475, behind},  // 2000 more
        {0, 3000, behind},    // nothing ahead
        {1500, 0, nullptr},
    };
    for (const auto& c : cases) {
        hq->m_targets.Clear();
        watcher->m_targets.Clear();
        // Zero means no sighting on that side. The sightings go into the regiment's list, so
        // PickEnemy has to gather them from below the headquarters.
        if (c.ahead)
            watcher->m_targets.Add(ahead->m_id, Units(c.ahead));
        if (c.behind)
            watcher->m_targets.Add(behind->m_id, Units(c.behind));
        EXPECT_EQ(hq->PickEnemy(), c.expected) << c.ahead << " ahead, " << c.behind << " behind";
    }
}

TEST_F(BrigServices, AUnitsPlaceInLineIsItsSlotBesideTheEngagedUnit) {
    CUnitBrig* hq = Brigade1();
    const int32_t id = hq->PreferredFormationId();
    ASSERT_GE(id, 0);
    hq->m_formation = App.drills->ById(id);
    hq->PlaceFormationNow();
    std::vector<FixedVec2> slots;
    for (CUnit* unit : hq->m_subordinates) {
        StandAt(*unit, unit->m_destination);
        slots.push_back(unit->Location());
    }
    CUnit* first = hq->m_subordinates[0];
    CUnit* engaged = hq->m_subordinates[1];
    // With equal slots the later check could not tell the unit's own place from the engaged
    // unit's.
    ASSERT_NE(slots[0], slots[1]);
    FixedVec2 out, facing;
    EXPECT_FALSE(hq->SpotInLine(*first, out, facing)) << "nobody engaged";
    engaged->m_state = 4;
    engaged->m_meleeTarget = Enemy();
    EXPECT_FALSE(hq->SpotInLine(*first, out, facing)) << "already in its place";
    // The line moved with the engaged unit; the first unit is called to its
    // place beside it.
    const FixedVec2 shift = FixedVec2::FromInts(300, 200);
    StandAt(*engaged, {slots[1] + shift, engaged->FormationAnchor().facing});
    ASSERT_TRUE(hq->SpotInLine(*first, out, facing));
    EXPECT_EQ(out, slots[0] + shift);
    EXPECT_EQ(facing, engaged->FormationAnchor().facing);
    EXPECT_FALSE(hq->SpotInLine(*Named("B2R1"), out, facing)) << "not under this command";
}

} // namespace
} // namespace unittest
