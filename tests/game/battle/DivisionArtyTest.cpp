// The division's artillery points: which candidates the filter keeps, which
// a battery of a given boldness may have, how the best is chosen and spaced,
// and the re-evaluation a battery's order to better ground asks for.
#include "game/map/UnitAttributeTable.h"
#include "game/units/UnitPlacement.h"
#include "tests/game/battle/DivisionFixturePlay.h"

#include <gtest/gtest.h>

namespace divplay {
namespace {

// Whether this unit counts as deployed is set by the test. The filter tells deployed foot and
// horse from the same troops not deployed, so both states have to be on the field at once.
struct Deployable : PlayUnit {
    bool IsDeployed() const override { return deployed; }
    bool deployed = false;
};

class DivisionArty : public DivisionPlayTest {
protected:
    void SetUp() override {
        DivisionPlayTest::SetUp();
        // Attribute 5 in five levels: the top level is 4, half is 2.
        App.unitAttributes->attributes.resize(9);
        // The thresholds run 200, 400, 600, 800 and 1000, so the last one equals the top value set
        // below.
        for (int level = 0; level < 5; ++level) {
            AttributeLevel row;
            row.threshold = static_cast<int16_t>(200 * (level + 1));
            App.unitAttributes->attributes[5].levels.push_back(row);
        }
        App.unitAttributes->attributes[5].topValue = 1000;
        // Half of the top level lets a battery take kinds 0, 1 and 2 alike, so a test that is not
        // about boldness never loses a point for its kind.
        SetBoldness(*arty, 2);
        // The clock must not stand at 0: a last filter time of 0 lets the next filter run at once,
        // and the tests tell a filter that ran (1000) from one that did not (0) by that stamp.
        CurrentGameTime = 1000;
    }
    // Clears all nine levels before setting the fifth, so it can be called again for the same unit
    // and leaves nothing from the call before.
    static void SetBoldness(CUnit& unit, int level) {
        unit.m_attrLevel.assign(9, 0);
        unit.m_attrLevel[5] = static_cast<int16_t>(level);
    }
    // The pose faces +y, towards the enemy brigade of the fixture. The defaults make a point that
    // a battery of middle boldness may have and that scores above zero, so a test names only what
    // it varies.
    static ArtyPoint Point(double x, double y, int32_t kind = 1, double value = 10,
                           int32_t targets = 1) {
        ArtyPoint point;
        point.pose = {At(x, y), FixedVec2::FromInts(0, 1)};
        point.kind = kind;
        point.targets = targets;
        point.value = FixedPos::FromDouble(value);
        return point;
    }
    // The stored distances are all zero. The reach expected in the filter cases therefore has to
    // come from where the units stand, not from this list.
    static NearUnitList Targets(std::initializer_list<const CUnit*> units) {
        NearUnitList list;
        for (const CUnit* unit : units)
            list.Add(unit->m_id, FixedPos{});
        return list;
    }
    // Every point the battery is handed until none is left, in order.
    std::vector<FixedVec2> HandOut(CUnit& battery) {
        std::vector<FixedVec2> handed;
        FixedPose pose;
        // The loop ends only because a point once handed out is marked taken and not offered
        // again.
        while (div->GetArtyPt(battery, pose))
            handed.push_back(pose.position);
        return handed;
    }
};

TEST_F(DivisionArty, FilterKeepsPointsInReachAndAwayFromTheEnemy) {
    auto* deployedFoot = Add<Deployable>("2,1,1,1,2,1", At(3000, 3000));
    deployedFoot->deployed = true;
    auto* foot = Add<Deployable>("2,1,1,1,2,2", At(5000, 5000));
    auto* horse = Add<Deployable>("2,1,1,1,2,3", At(7000, 5000));
    horse->deployed = true;
    struct Case {
        double x, y;
        int32_t taken, targets;
        const char* why;
    };
    // Each point lies straight along y from the unit it is about, so the distance can be read off:
    // the enemy brigade is at y 1800, which puts 1501 at 299 yards and 1300 at 500. The last three
    // are each 500 yards from one of the added units, where only deployment and branch make the
    // difference.
    const Case cases[] = {
        {1000, 1501, 1, 0, "299 yards from the enemy"},
        {1000, 1300, 0, 1, "500 yards: in reach"},
        {1000, 100, 1, 0, "1700 yards: nothing in reach"},
        {3000, 2500, 1, 0, "only deployed infantry in reach"},
        {7000, 5500, 1, 0, "only deployed cavalry in reach"},
        {5000, 4500, 0, 1, "infantry in reach, not deployed"},
    };
    // The points start with seven targets, a number no case expects, so a count the filter failed
    // to write would show.
    for (const Case& c : cases)
        div->m_artyPoints.push_back(Point(c.x, c.y, 1, 10, 7));
    // This point starts out taken and is expected free: filtering decides the mark anew and does
    // not just add to it.
    div->m_artyPoints[1].taken = 1;
    NearUnitList targets = Targets({foe, deployedFoot, foot, horse});
    deployedFoot->branch = foot->branch = kBranchInfantry;
    horse->branch = kBranchCavalry;
    div->FilterArty(targets, false);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(div->m_artyPoints[i].taken, cases[i].taken) << cases[i].why;
        EXPECT_EQ(div->m_artyPoints[i].targets, cases[i].targets) << cases[i].why;
    }
    EXPECT_EQ(div->m_lastArtyFilterTime, CurrentGameTime);
}

TEST_F(DivisionArty, OwnGunsCountOnlyWhenAskedAndFilteringWaitsTenMinutes) {
    // 50 yards ahead of the artillery commander, 850 yards from the enemy.
    div->m_artyPoints = {Point(850, 1000)};
    NearUnitList targets = Targets({foe});
    div->FilterArty(targets, false);
    EXPECT_EQ(div->m_artyPoints[0].taken, 0);
    // Without this reset the second filter would fall within the ten minutes of the first and do
    // nothing.
    div->m_lastArtyFilterTime = 0;
    div->FilterArty(targets, true);
    EXPECT_EQ(div->m_artyPoints[0].taken, 1) << "own guns within 125 yards";
    // One tick short of the wait. The call without own guns would free the point if it ran, so a
    // mark still at 1 proves it was skipped; one tick later, at exactly 216000, it runs.
    CurrentGameTime += 216000 - 1;
    div->FilterArty(targets, false);
    EXPECT_EQ(div->m_artyPoints[0].taken, 1) << "filtered less than ten minutes ago";
    CurrentGameTime += 1;
    div->FilterArty(targets, false);
    EXPECT_EQ(div->m_artyPoints[0].taken, 0);
    // The point is free at this moment and the own guns are asked for, so a filter that ran would
    // either mark it or at least stamp the time. Neither may happen without an artillery
    // commander.
    div->m_artillery.clear();
    div->m_lastArtyFilterTime = 0;
    div->FilterArty(targets, true);
    EXPECT_EQ(div->m_artyPoints[0].taken, 0) << "no artillery commander: nothing filtered";
    EXPECT_EQ(div->m_lastArtyFilterTime, 0);
}

TEST_F(DivisionArty, BoldnessDecidesWhichKindsABatteryMayHave) {
    struct Case {
        int level;
        std::vector<int32_t> kinds;
    };
    // The top level 4 takes only kind 2 and level 0 only kind 0. Half, which is 2, takes all
    // three; below half drops kind 2, and above half drops kind 0.
    const Case cases[] = {{4, {2}}, {0, {0}}, {2, {0, 1, 2}}, {1, {0, 1}}, {3, {1, 2}}};
    for (const Case& c : cases) {
        // Kinds 0, 1, 2 in a row 500 yards apart, nearest first.
        div->m_artyPoints = {Point(850, 1450, 0), Point(850, 1950, 1), Point(850, 2450, 2)};
        SetBoldness(*arty, c.level);
        std::vector<int32_t> kinds;
        FixedPose pose;
        while (div->GetArtyPt(*arty, pose)) {
            // Only a pose is handed out, so the kind is found again by position, which works
            // because the three points stand at different places.
            for (const ArtyPoint& point : div->m_artyPoints)
                if (point.pose.position == pose.position)
                    kinds.push_back(point.kind);
        }
        // Points come in order of score, not of kind, so they are sorted before the comparison.
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, c.kinds) << "level " << c.level;
    }
}

TEST_F(DivisionArty, NearestRichestPointFirstAndBatteriesStandApart) {
    FixedPose pose;
    EXPECT_FALSE(div->GetArtyPt(*arty, pose)) << "no points";
    // In a row from the battery: 100, 200 (beside the first) and 400 yards.
    div->m_artyPoints = {Point(850, 1350), Point(850, 1150), Point(850, 1050)};
    // The battery's commander is at y 950. The point at 1050 goes first; 1150 is only 100 yards
    // from it and is struck off, while 1350 is 300 yards from it and still goes out.
    const std::vector<FixedVec2> handed = HandOut(*arty);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], At(850, 1050)) << "the nearest";
    EXPECT_EQ(handed[1], At(850, 1350)) << "the one 100 yards off was too close";
    EXPECT_EQ(div->m_artyPoints[1].taken, 1);
    // Equal distances: higher ground, then more targets, then the first.
    div->m_artyPoints = {Point(750, 950, 1, 10), Point(950, 950, 1, 20)};
    EXPECT_EQ(HandOut(*arty).front(), At(950, 950));
    div->m_artyPoints = {Point(750, 950, 1, 10, 1), Point(950, 950, 1, 10, 3)};
    EXPECT_EQ(HandOut(*arty).front(), At(950, 950));
    div->m_artyPoints = {Point(750, 950), Point(950, 950)};
    EXPECT_EQ(HandOut(*arty).front(), At(750, 950));
}

TEST_F(DivisionArty, AZeroDivisorTermAddsNothing) {
    // One allowed point: no spread of distances, and no valued ground.
    div->m_artyPoints = {Point(850, 1450, 1, 0, 2)};
    FixedPose pose;
    ASSERT_TRUE(div->GetArtyPt(*arty, pose));
    EXPECT_EQ(pose.position, At(850, 1450));
    EXPECT_EQ(div->m_artyPoints[0].score, FixedPos::FromInt(2)) << "the targets alone";
    // Without a target as well the best score is 0: nothing is handed out.
    div->m_artyPoints = {Point(850, 1450, 1, 0, 0)};
    EXPECT_FALSE(div->GetArtyPt(*arty, pose));
    EXPECT_EQ(div->m_artyPoints[0].taken, 0);
}

TEST_F(DivisionArty, ReEvaluationNeedsAPlayAndChecksOwnGuns) {
    StartTrail();
    // The commander is at y 950, so the first point is 50 yards from the guns and the second 350.
    // Without the check of own guns the first would win as the nearest.
    div->m_artyPoints = {Point(850, 1000), Point(850, 1300)};
    FixedPose pose;
    EXPECT_FALSE(div->ReEvalArtyPt(*arty, pose));
    EXPECT_EQ(div->m_lastArtyFilterTime, 0) << "no play: no filter";
    const VuxPlayRecord play = BlankPlay(100);
    div->m_play = &play;
    // The filter needs a target in reach; with none, both points would be marked taken and nothing
    // handed out.
    div->m_targets.Add(foe->m_id, FixedPos{});
    ASSERT_TRUE(div->ReEvalArtyPt(*arty, pose));
    EXPECT_EQ(pose.position, At(850, 1300)) << "the nearer point stands by the own guns";
    EXPECT_NE(Trail().find(",REEVALARTY," + std::to_string(div->m_id)), std::string::npos);
}

TEST_F(DivisionArty, BuildQuadGathersBehindTheTargetAndAlwaysFilters) {
    div->m_targets.Add(foe->m_id, FixedPos{});
    // Ten ticks ago is well inside the ten-minute wait, so only a filter that ignores the wait can
    // move the stamp to now.
    div->m_lastArtyFilterTime = CurrentGameTime - 10;
    div->BuildQuad(*div, *foe);
    ASSERT_FALSE(div->m_artyPoints.empty());
    EXPECT_EQ(div->m_lastArtyFilterTime, CurrentGameTime) << "filtered despite the recent filter";
    // Between 500 and 1000 yards short of the enemy, three frontages (130
    // yards each) to either side.
    const ArtyPoint* byTheGuns = nullptr;
    for (const ArtyPoint& point : div->m_artyPoints) {
        // The enemy is at (1000, 1800): 1000 and 500 yards short give y 800 to 1300, and three
        // times 130 yards to each side gives x 610 to 1390. One unit of slack allows for
        // fixed-point rounding.
        EXPECT_GE(point.pose.position.y, Yards(800) - FixedPos::FromInt(1));
        EXPECT_LE(point.pose.position.y, Yards(1300) + FixedPos::FromInt(1));
        EXPECT_GE(point.pose.position.x, Yards(610) - FixedPos::FromInt(1));
        EXPECT_LE(point.pose.position.x, Yards(1390) + FixedPos::FromInt(1));
        // This keeps a pointer into the division's list, valid only while the list is not rebuilt.
        // The re-evaluation below has to mark the points in place.
        if (FixedVec2::Distance(point.pose.position, arty->Location()) < Yards(125))
            byTheGuns = &point;
    }
    ASSERT_NE(byTheGuns, nullptr);
    EXPECT_EQ(byTheGuns->taken, 0) << "own guns are not checked here";
    const VuxPlayRecord play = BlankPlay(100);
    div->m_play = &play;
    // Building the points has just stamped the time, so the stamp is cleared to let the
    // re-evaluation filter again, this time with the own guns.
    div->m_lastArtyFilterTime = 0;
    FixedPose pose;
    div->ReEvalArtyPt(*arty, pose);
    EXPECT_NE(byTheGuns->taken, 0);
}

TEST_F(DivisionArty, BestGroundTakesTheDivisionsPointFirst) {
    // Runs off what is already queued, so that the two orders found below come from the move to
    // better ground alone.
    App.commandQueue.RunCommandQueue(false, true, 0);
    div->m_artyPoints = {Point(850, 1300)};
    ASSERT_TRUE(MoveToBestGround(*arty, 8, false));
    const std::vector<SentOrder> sent = SentTo(*arty);
    ASSERT_EQ(sent.size(), 2u);
    // The move must come before the forming up, and it carries both the point and its facing.
    EXPECT_EQ(sent[0].code, CmdMoveDir);
    EXPECT_EQ(sent[0].point, At(850, 1300));
    EXPECT_EQ(sent[0].point2, FixedVec2::FromInts(0, 1));
    EXPECT_EQ(sent[1].code, CmdForm);
}

} // namespace
} // namespace divplay
