// Noting units in a near-unit list, in battle and on the campaign map.
#include "game/units/SightList.h"
#include "game/app/shared/MapSettings.h"
#include "tests/game/units/BattleFixture.h"

namespace {

using namespace unittest;

// Feeds distances for two regiments of the small battle into one near-unit list and checks both
// the stored entry and the closest unit. Each test starts with an empty list, and the order of its
// AddUnit calls matters because every expectation builds on the earlier ones.
class SightListTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        BuildSmallBattle();
        first = TheUnitList.FindUnitByName("R1");
        second = TheUnitList.FindUnitByName("R2");
        // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
        // both pointers.
        ASSERT_TRUE(first && second);
    }
    static FixedPos At(int d) { return FixedPos::FromInt(d); }
    static int64_t Stored(const NearUnitList& list, const CUnit& unit) {
        // at() throws for a unit that was never listed, so a missing entry fails the test instead
        // of reading as zero.
        return FixedPos::ToInt(list.entries.at(unit.m_id));
    }

    NearUnitList list;
    CUnit* first = nullptr;
    CUnit* second = nullptr;
};

TEST_F(SightListTest, InBattleTheNearerDistanceStays) {
    SightList::AddUnit(list, *first, At(4));
    SightList::AddUnit(list, *first, At(9));
    EXPECT_EQ(Stored(list, *first), 4);
    EXPECT_EQ(list.closestDistance, At(4));
    SightList::AddUnit(list, *second, At(6));
    EXPECT_EQ(list.closestId, first->m_id) << "not nearer";
    SightList::AddUnit(list, *second, At(2));
    EXPECT_EQ(list.closestId, second->m_id);
    EXPECT_EQ(Stored(list, *second), 2);
}

TEST_F(SightListTest, InBattleAUnitOutOfTheFightIsListedButNeverClosest) {
    first->m_menNow = 0;
    SightList::AddUnit(list, *first, At(1));
    EXPECT_EQ(list.closestId, -1);
    EXPECT_EQ(Stored(list, *first), 1);
    // The second regiment becomes closest at 5 although the first is listed at 1, because a unit
    // without men does not compete.
    SightList::AddUnit(list, *second, At(5));
    EXPECT_EQ(list.closestId, second->m_id);
}

TEST_F(SightListTest, OnTheCampaignMapTheLastDistanceStands) {
    IsCampaignMap = 1;
    first->m_menNow = 0;
    SightList::AddUnit(list, *first, At(4));
    EXPECT_EQ(list.closestId, first->m_id) << "any listed unit may be closest";
    SightList::AddUnit(list, *first, At(9));
    EXPECT_EQ(Stored(list, *first), 9);
    EXPECT_EQ(list.closestDistance, At(9)) << "the closest unit moved away";
    // The first unit now stands at 9, so 6 is nearer; had its old 4 been kept, the second could
    // not take over.
    SightList::AddUnit(list, *second, At(6));
    EXPECT_EQ(list.closestId, second->m_id);
    SightList::AddUnit(list, *first, At(-1));
    EXPECT_EQ(list.closestId, first->m_id) << "signed comparison";
}

} // namespace
