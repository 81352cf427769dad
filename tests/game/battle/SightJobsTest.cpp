// The sight jobs one unit at a time: who sees whom, what is listed near and
// in fire, the support of friends and commanders, the line of fire past or
// through friends, couriers' riders, and the shared sight cache.
#include "engine/world/terrain/QVTerrain.h"
#include "game/map/MapTypes.h"
#include "game/units/StateTables.h"
#include "tests/game/battle/SightFixture.h"

namespace {

using namespace unittest;

// Each test places a few units of army 1 and army 2, runs the sight job of one unit with SightOf
// and reads the flags and lists the job leaves on it. Enemies near go into m_targets, those it can
// fire at into m_enemiesSeen and friends into m_friendsNear. Sight results between two units are
// shared through TheMap.losCache, so a test that changes the ground between two runs has to clear
// that cache first. Coordinates are map units, two to the yard, and distances run between
// footprints: regiments 70 units apart are 50 units, or 25 yards, from each other.
constexpr int kX = 4025;
constexpr int kY = 4025;

class SightJobsTest : public SightFixture {
protected:
    // The base fixture has to run first, because Make needs the battle it sets up; the viewing
    // unit is then the first one the tests add.
    void SetUp() override {
        SightFixture::SetUp();
        own = Make("1,1,1,1,1,1", "LINEINF", kX, kY);
    }
    static int64_t Whole(FixedPos x) { return FixedPos::ToInt(x); }
    // Looks the id up in all three lists, so one call shows that a unit was left out everywhere.
    static bool InAnyList(const CUnit& unit, int16_t id) {
        return unit.m_targets.entries.count(id) || unit.m_enemiesSeen.entries.count(id) ||
               unit.m_friendsNear.entries.count(id);
    }

    // Made anew for each test. It is no longer in the roster once a test calls
    // TheUnitList.Clear(), so it must not be used after that.
    CUnit* own = nullptr;
};

TEST_F(SightJobsTest, AnEnemyCloseBySeesTheUnitWithoutASightTest) {
    // 25 yards between the footprints.
    CUnit* enemy = Make("2,1,1,1,1,1", "LINEINF", kX, kY + 70);
    SightOf(*own);
    EXPECT_TRUE(own->m_seen);
    EXPECT_FALSE(own->m_seenAtPass) << "the pass-start record is the tick's";
    FixedPos d;
    ASSERT_TRUE(own->m_targets.DistanceTo(*enemy, d));
    // The centres are 70 apart and the footprints take up 20 of that, which leaves 50 units.
    EXPECT_EQ(Whole(d), 50);
    EXPECT_EQ(own->m_targets.closestId, enemy->m_id);
    EXPECT_TRUE(own->m_enemiesSeen.Contains(*enemy));
    EXPECT_EQ(TheMap.losCache.Size(), 0u) << "no sight test was asked";
}

TEST_F(SightJobsTest, ARidgeHidesTheEnemyButLeavesItNear) {
    CUnit* enemy = Make("2,1,1,1,1,1", "LINEINF", kX, kY + 300);
    struct Case {
        const char* what;
        int32_t ridge;
        bool seen;
        bool inFire;
    };
    const Case cases[] = {{"open ground", 0, true, true}, {"behind a ridge", 500, false, false}};
    for (const Case& c : cases) {
        // The raised cell lies halfway along the 300-unit line. The first case writes height 0, so
        // both cases take the same path.
        CellAt(kX, kY + 150).height = c.ridge;
        // Without this the second case could be answered by the result cached for open ground, and
        // the ridge would go unnoticed.
        ClearLosCache();
        SightOf(*own);
        EXPECT_TRUE(own->m_targets.Contains(*enemy)) << c.what;
        EXPECT_EQ(own->m_seen, c.seen) << c.what;
        EXPECT_EQ(own->m_enemiesSeen.Contains(*enemy), c.inFire) << c.what;
    }
}

TEST_F(SightJobsTest, RoutedUnitsAreSeenButDoNotSee) {
    CUnit* enemy = Make("2,1,1,1,1,1", "LINEINF", kX, kY + 300);
    struct Case {
        const char* what;
        int32_t ownMorale;
        int32_t enemyMorale;
        bool seen;
        bool listed;
    };
    // Morale level 0 is routed. In these rows both results follow the enemy's morale alone: a
    // routed viewer still lists a steady enemy, while a routed enemy neither sees nor is listed.
    const Case cases[] = {
        {"steady by steady", 5, 5, true, true},
        {"a routed unit by a steady enemy", 0, 5, true, true},
        {"a steady unit by routed enemies", 5, 0, false, false},
        {"routed by routed", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        own->m_moraleLevel = c.ownMorale;
        enemy->m_moraleLevel = c.enemyMorale;
        SightOf(*own);
        EXPECT_EQ(own->m_seen, c.seen) << c.what;
        EXPECT_EQ(own->m_targets.Contains(*enemy), c.listed) << c.what;
    }
    // A placeholder is never seen; it keeps where it was seen last.
    own->m_moraleLevel = 5;
    // The flag starts as true and the unit moves 5 units, so the pass has to clear the flag itself
    // and record the new place, x 4030, rather than keep older values.
    own->m_seen = true;
    own->m_unitFlags |= kUnitPlaceholder;
    Place(*own, kX + 5, kY);
    SightOf(*own);
    EXPECT_FALSE(own->m_seen);
    EXPECT_EQ(own->m_lastSeenPos, FixedVec2::FromInts(kX + 5, kY));
}

TEST_F(SightJobsTest, OwnTroopsBlockTheLineOfFireUnlessInAFort) {
    CUnit* enemy = Make("2,1,1,1,1,1", "LINEINF", kX + 300, kY);
    StandUnit(*own);
    StandUnit(*enemy);
    // The line to the enemy runs 300 units east, and own troops stand 100 and 150 units along it.
    Stand(90, 1, kX + 100, kY);
    Stand(91, 1, kX + 150, kY);
    SightOf(*own);
    EXPECT_TRUE(own->m_unitFlags & kUnitFireBlocked);
    EXPECT_TRUE(own->m_targets.Contains(*enemy));
    EXPECT_FALSE(own->m_enemiesSeen.Contains(*enemy));

    // The same troops still stand in the line and the blocked flag is still set from the first
    // pass, so the second pass has to drop it by itself.
    own->m_flags |= kWorkHoldingFort;
    SightOf(*own);
    EXPECT_FALSE(own->m_unitFlags & kUnitFireBlocked) << "cleared by the next pass";
    EXPECT_TRUE(own->m_enemiesSeen.Contains(*enemy)) << "a fort fires over its own";
}

TEST_F(SightJobsTest, FiringFromHighGroundOverFriendsInTheValley) {
    Quorvane::QVTerrain terrain;
    // The map now points at a local object, so the pointer must be set back to null before the
    // test returns.
    TheMap.terrain = &terrain;
    for (MapCell& cell : TheMap.cells)
        cell.height = 200;
    // Cuts a valley from x 4125 up to 4275 into ground of height 200. The friend at 4175 stands on
    // its floor, while both ends of the line, at 4025 and 4325, stay high.
    for (int x = kX + 100; x < kX + 250; x += kCell)
        CellAt(x, kY).height = 0;
    CUnit* enemy = Make("2,1,1,1,1,1", "LINEINF", kX + 300, kY);
    StandUnit(*own);
    StandUnit(*enemy);
    Stand(90, 1, kX + 150, kY);
    SightOf(*own);
    EXPECT_TRUE(own->m_flags & kWorkOverFriends);
    EXPECT_FALSE(own->m_unitFlags & kUnitFireBlocked);
    EXPECT_TRUE(own->m_enemiesSeen.Contains(*enemy));

    // Empties the grid of everyone standing on it, then puts back only the two opponents. The flag
    // from the first pass is still set, so the next pass must clear it.
    TheMap.aiGrid->ClearAll();
    StandUnit(*own);
    StandUnit(*enemy);
    SightOf(*own);
    EXPECT_FALSE(own->m_flags & kWorkOverFriends) << "cleared when no friend is passed";
    TheMap.terrain = nullptr;
}

TEST_F(SightJobsTest, FriendsAndCommandersLendSupport) {
    // The 7 set here is the value expected back in m_leaderBonus.
    SetColumn(6, 7);
    SetColumn(16, 100);
    auto* hq = static_cast<CUnitBrig*>(Make("1,1,1,1,1,0", "BRIGADEHQ", kX, kY + 100));
    // The radius is stored squared, so 150 units are written as 22500. With the centres 100 apart
    // this commander reaches the unit; the other one, 400 away, does not.
    hq->m_commandRadiusSq = FixedPos::FromInt(150 * 150);
    auto* farHq = static_cast<CUnitBrig*>(Make("1,1,1,1,2,0", "BRIGADEHQ", kX + 400, kY));
    farHq->m_commandRadiusSq = FixedPos::FromInt(150 * 150);
    CUnit* near = Make("1,1,1,1,1,2", "LINEINF", kX + 100, kY);
    CUnit* split = Make("1,1,1,1,1,3", "LINEINF", kX - 100, kY);
    // Naming another unit as its primary makes this one a split part. It is still listed as a
    // friend but adds no support.
    split->m_primaryId = near->m_id;
    // Beyond the 100-yard reach of massed friends.
    CUnit* far = Make("1,1,1,1,1,4", "LINEINF", kX, kY - 300);
    SightOf(*own);
    EXPECT_EQ(own->m_leaderBonus, 7) << "the commander in reach only";
    EXPECT_EQ(own->m_supportBonus,
              StateTables::RangeBandValue(near->m_menNow, near->AttributeLevel(kAttrExperience)))
        << "neither a split part nor a friend beyond reach";
    FixedPos v;
    ASSERT_TRUE(own->m_friendsNear.DistanceTo(*near, v));
    // The centres are 100 apart, which leaves 80 between the footprints and 6400 as the stored
    // value. m_targets differs: its distances are not squared.
    EXPECT_EQ(v, FixedPos::FromInt(80 * 80)) << "friends keep the squared distance";
    // Being listed reaches further than lending support: the split part and the friend 280 units
    // away are both in the list, though neither adds to the bonus.
    for (const CUnit* listed : {static_cast<CUnit*>(hq), split, far})
        EXPECT_TRUE(own->m_friendsNear.Contains(*listed)) << listed->m_name;
    EXPECT_FALSE(own->m_friendsNear.Contains(*farHq));
}

TEST_F(SightJobsTest, WhoCountsAsAFriendNear) {
    struct Case {
        const char* what;
        const char* viewer;
        const char* other;
        // Units between the footprints; -1 just beyond the viewer's fire range.
        int gap;
        bool listed;
    };
    // Command radius 100 units, commander reach 160, wagon reach 80.
    const Case cases[] = {
        {"a regiment by a regiment in fire range", "LINEINF", "LINEINF", 100, true},
        {"and out of it", "LINEINF", "LINEINF", -1, false},
        {"a regiment by its commander in the radius", "LINEINF", "BRIGADEHQ", 90, true},
        {"and outside it", "LINEINF", "BRIGADEHQ", 110, false},
        {"a regiment by a wagon", "LINEINF", "AMMOWAGON", 50, false},
        {"a commander by a regiment in its radius", "BRIGADEHQ", "LINEINF", 90, true},
        {"or in its reach", "BRIGADEHQ", "LINEINF", 150, true},
        {"but not beyond", "BRIGADEHQ", "LINEINF", 170, false},
        {"nor by a wagon", "BRIGADEHQ", "AMMOWAGON", 50, false},
        {"nor by another commander", "BRIGADEHQ", "BRIGADEHQ", 50, false},
        {"a wagon by a regiment in its reach", "AMMOWAGON", "LINEINF", 70, true},
        {"and beyond", "AMMOWAGON", "LINEINF", 90, false},
        {"a wagon by a commander", "AMMOWAGON", "BRIGADEHQ", 50, false},
    };
    // The last field is 0 for a commander and 1 for other units. The viewer is in brigade 1 and
    // the other unit in brigade 2, so the two keys never clash, even when both classes are the
    // same.
    const auto key = [](const std::string& unitClass, int brigade) {
        return "1,1,1,1," + std::to_string(brigade) + (unitClass == "BRIGADEHQ" ? ",0" : ",1");
    };
    for (const Case& c : cases) {
        // Each case starts with an empty roster, so units of earlier cases cannot get into the
        // lists. The visibility is set after clearing, wide enough not to limit any case.
        TheUnitList.Clear();
        TheUnitList.visibilitySq = FixedPos::FromInt(5000 * 5000);
        CUnit* viewer = Make(key(c.viewer, 1), c.viewer, kX, kY);
        FixedPos range;
        viewer->FireRange(range);
        // A gap of -1 becomes the viewer's own fire range plus 10 units, so the case keeps its
        // meaning if the range of the class changes.
        const int gap = c.gap >= 0 ? c.gap : static_cast<int>(Whole(range)) + 10;
        // The 20 makes up for the two footprints. With a gap of 90 the other unit stands at x 1135
        // and the viewer at 1025: 110 between centres, 90 between footprints.
        CUnit* other = Make(key(c.other, 2), c.other, kX - 3000 + 20 + gap, kY);
        Place(*viewer, kX - 3000, kY);
        for (CUnit* unit : {viewer, other})
            if (auto* hq = dynamic_cast<CUnitBrig*>(unit))
                hq->m_commandRadiusSq = FixedPos::FromInt(100 * 100);
        SightOf(*viewer);
        EXPECT_EQ(viewer->m_friendsNear.Contains(*other), c.listed) << c.what;
    }
}

TEST_F(SightJobsTest, EnemyRidersSeeTheUnitButAreNeverListed) {
    CUnit* hq = Make("2,1,1,1,1,0", "BRIGADEHQ", 500, 500);
    auto* courier = dynamic_cast<CSoldCour*>(Make("2,1,1,1,2,0", "COURIER", 500, 500, 10));
    ASSERT_NE(courier, nullptr);
    // The courier unit and its headquarters stay almost 5000 units away, so only this rider, 300
    // units off, can be the one that sees.
    AddRider(*courier, *hq, kX, kY + 300);
    SightOf(*own);
    EXPECT_TRUE(own->m_seen);
    EXPECT_FALSE(InAnyList(*own, courier->m_id));
    EXPECT_EQ(TheMap.losCache.Size(), 0u) << "a pair with a rider is not cached";
}

TEST_F(SightJobsTest, ACourierJudgesEachRiderAlone) {
    CUnit* hq = Make("2,1,1,1,1,0", "BRIGADEHQ", 500, 500);
    auto* courier = dynamic_cast<CSoldCour*>(Make("2,1,1,1,2,0", "COURIER", 500, 500, 10));
    CUnit* ownHq = Make("1,1,1,1,2,0", "BRIGADEHQ", 7500, 500);
    auto* ownCourier = dynamic_cast<CSoldCour*>(Make("1,1,1,1,3,0", "COURIER", 7500, 500, 10));
    ASSERT_TRUE(courier && ownCourier);
    // The references are used after more riders are added, so AddRider must not move existing
    // riders in memory.
    CSoldCour1& nearOwn = AddRider(*courier, *hq, kX, kY + 300);
    CSoldCour1& alone = AddRider(*courier, *hq, 1000, 7000);
    CSoldCour1& byRider = AddRider(*courier, *hq, 7000, 7000);
    AddRider(*ownCourier, *ownHq, 7000, 7100);
    // Left-over values from an earlier pass: the job has to clear the seen flag of the lone rider
    // and empty the friends list of the first one.
    alone.m_seen = true;
    nearOwn.m_friendsNear.Add(hq->m_id, FixedPos{});
    SightOf(*courier);
    EXPECT_TRUE(nearOwn.m_seen);
    EXPECT_TRUE(nearOwn.m_targets.Contains(*own));
    // The regiment is a target of this rider, yet the list of enemies in fire stays empty.
    EXPECT_TRUE(nearOwn.m_enemiesSeen.entries.empty());
    EXPECT_TRUE(nearOwn.m_friendsNear.entries.empty()) << "riders keep no friends list";
    EXPECT_FALSE(alone.m_seen);
    EXPECT_EQ(alone.m_lastSeenPos, FixedVec2::FromInts(1000, 7000));
    EXPECT_TRUE(byRider.m_seen) << "an enemy rider sees it";
    EXPECT_TRUE(byRider.m_targets.entries.empty()) << "but is not listed";
}

TEST_F(SightJobsTest, BothDirectionsOfAPairShareOneCacheEntry) {
    // These regiments take the ids between the pair and stand some 5000 units away, so they add no
    // cache entries of their own.
    for (int i = 0; i < 6; ++i)
        Make("1,1,1,1,2," + std::to_string(i + 1), "LINEINF", 500 + 40 * i, 500);
    CUnit* enemy = Make("2,1,1,1,1,1", "LINEINF", kX, kY + 300);
    // The look-up below names the enemy first, which is only the right order while its id is the
    // higher one.
    ASSERT_GT(enemy->m_id, own->m_id);
    SightOf(*own);
    SightOf(*enemy);
    // If each direction stored its own key, the two jobs would leave two entries here.
    EXPECT_EQ(TheMap.losCache.Size(), 1u);
    LosCacheEntry entry;
    EXPECT_TRUE(TheMap.losCache.Find(enemy->m_id, own->m_id, entry)) << "higher id first";
}

} // namespace
