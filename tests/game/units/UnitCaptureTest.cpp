// Taking a battery: without a copy of the battery nothing beyond the stop
// happens; a taker whose figures hold fewer men than the guns' crews gives
// only the men it has.
#include "game/units/CArty.h"
#include "game/units/UnitClone.h"
#include "tests/game/units/CombatFixture.h"

namespace unittest {
namespace {

// Both tests start from a side 1 artillery headquarters, a taker hung under it by hand and a side
// 2 battery of 60 men. Two service hooks are replaced so that whichever unit asks gets that
// headquarters and sub index 7, the values the second test looks for in the copy. The cloneUnit
// hook is left to each test, since it decides how far the capture goes.
class UnitCaptureTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        OobRow hq;
        hq.key = "1,1,1,1,2,0";
        hq.id = "ARTYHQ1";
        hq.unitClass = "ARTYHQ";
        hq.men = 10;
        artilleryHq = Build({hq.Text()});
        taker = Regiment(1, 1, 12, 2000, 2000);
        taker->m_superior = artilleryHq;
        OobRow gun;
        gun.key = "2,1,1,1,1,1";
        gun.id = "GUNS";
        gun.unitClass = "BATTERY";
        gun.flag = "FLAG_SIDE2";
        // Sixty men at thirty to a figure give the two live figures asserted before the capture.
        gun.men = 60;
        battery = Build({gun.Text()});
        ASSERT_NE(dynamic_cast<CArty*>(battery), nullptr);
        CombatServices.findArtyOffUpChain = [this](CUnit&) { return artilleryHq; };
        CombatServices.nextSubIndex = [](CUnit&) { return 7; };
    }
    void InstallCopying() {
        CombatServices.cloneUnit = [](CUnit& source) { return CloneUnit(source, true, nullptr); };
    }

    CUnit* artilleryHq = nullptr;
    CUnit* taker = nullptr;
    CUnit* battery = nullptr;
};

TEST_F(UnitCaptureTest, WithoutACopyTheCaptureStopsAfterTheStop) {
    CombatServices.cloneUnit = [](CUnit&) -> CUnit* { return nullptr; };
    taker->m_menNow = 100;
    // The return value is left unchecked; what counts is that neither side has changed: the
    // battery stays in play, the taker keeps its 100 men and no offshoot is recorded.
    CUnit::CaptureBattery(battery, taker);
    EXPECT_FALSE(battery->m_outOfPlay);
    EXPECT_EQ(taker->m_menNow, 100);
    EXPECT_EQ(taker->m_offshootId, -1);
}

TEST_F(UnitCaptureTest, ATakerGivesOnlyTheMenItsFiguresHold) {
    InstallCopying();
    // The copy is found as the last roster entry, so the growth by exactly one is asserted before
    // back() is used.
    const size_t before = TheUnitList.roster.size();
    taker->m_menNow = 100;
    ASSERT_EQ(battery->LiveFigureCount(), 2);
    EXPECT_TRUE(CUnit::CaptureBattery(battery, taker));
    ASSERT_EQ(TheUnitList.roster.size(), before + 1);
    CUnit* copy = TheUnitList.roster.back();
    EXPECT_TRUE(battery->m_outOfPlay);
    EXPECT_EQ(taker->m_offshootId, copy->m_id);
    // The taker's two figures hold 2 x 6 = 12 men, fewer than the guns' crews want, so 12 go over
    // and 100 - 12 = 88 remain. The figures end up empty although m_menNow is still 88.
    EXPECT_EQ(taker->m_menTransferred, 12) << "two figures of six, not a crew of thirty";
    EXPECT_EQ(taker->m_menNow, 88);
    EXPECT_EQ(MenIn(*taker), 0);
    EXPECT_EQ(copy->m_menNow, 12);
    EXPECT_EQ(copy->m_menStart, 12);
    EXPECT_EQ(copy->m_men[1].men, 12);
    // The first key level changes from the battery's side 2 to the taker's side 1, and the last
    // level is the 7 given by the nextSubIndex hook.
    EXPECT_EQ(copy->m_key.levels[0], 1);
    EXPECT_EQ(copy->m_key.levels[5], 7);
    EXPECT_EQ(copy->m_superior, artilleryHq);
    EXPECT_TRUE(copy->m_unitFlags & kUnitCaptured);
    EXPECT_EQ(copy->AttributeLevel(kAttrExperience), 0);
    EXPECT_EQ(copy->m_state, 0);
    EXPECT_EQ(dynamic_cast<CArty*>(copy)->m_limberState, 2);
    EXPECT_FLOAT_EQ(taker->m_points, 30.0f);
}

} // namespace
} // namespace unittest
