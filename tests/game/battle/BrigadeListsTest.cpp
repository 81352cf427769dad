// The lists a headquarters keeps of the units under it, with the men under
// command they carry up the chain.
#include "game/units/CArty.h"
#include "game/units/CCav.h"
#include "game/units/CSoldAmmo.h"
#include "game/units/CUnitBrig.h"
#include "game/units/Couriers.h"
#include "game/units/HqClasses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a small division by hand and checks which list of a headquarters each kind of unit
// enters, leaves or returns to. Every test starts with empty lists and fills them through the
// static calls of CUnitBrig. The brigade is linked to the division, so men added below show in
// both head counts. Later checks build on the lists left by earlier steps, so the order of calls
// within a test matters.
void Key(CUnit& unit, const std::string& text) {
    std::string line = text;
    OobKey::Parse(line, unit.m_key);
}

class BrigadeLists : public ::testing::Test {
protected:
    void SetUp() override {
        Key(division, "1,1,1,2,0,0");
        Key(brigade, "1,1,1,2,3,0");
        // This is the one link set here. Head counts and the search for an artillery officer climb
        // through it from brigade to division.
        brigade.m_superior = &division;
        regiment.m_menNow = 500;
        Key(regiment, "1,1,1,2,3,4");
        battery.m_menNow = 90;
        Key(battery, "1,1,1,2,3,7");
        Key(artyOff, "1,1,1,2,5,0");
        wagon.m_menNow = 12;
        courier.m_menNow = 1;
    }

    CUnitDiv division;
    CUnitBrig brigade;
    CUnit regiment;
    CArty battery;
    CArtyOff artyOff;
    CSoldAmmo wagon;
    CSoldCour courier;
};

TEST_F(BrigadeLists, UnitsGoToTheirListsAndCarryTheirMenUpTheChain) {
    CUnitBrig::AddSub(brigade, &regiment, true);
    CUnitBrig::AddSub(brigade, &battery, true);
    CUnitBrig::AddSub(brigade, &wagon, true);
    CUnitBrig::AddSub(brigade, &courier, true);
    CUnitBrig::AddSub(division, &artyOff, true);
    EXPECT_EQ(brigade.m_subordinates, (std::vector<CUnit*>{&regiment, &battery}));
    EXPECT_EQ(brigade.m_supportUnits, (std::vector<CUnit*>{&wagon, &courier}));
    EXPECT_EQ(division.m_artillery, (std::vector<CUnit*>{&artyOff}));
    // The regiment's 500 and the battery's 90 make 590. The wagon's 12 and the courier's 1 stay
    // out.
    EXPECT_EQ(brigade.m_headCount, 590);
    EXPECT_EQ(division.m_headCount, 590) << "wagons, couriers and commanders add no men";
    CUnitBrig::RemoveSub(brigade, &wagon, true);
    CUnitBrig::RemoveSub(brigade, &battery, true);
    EXPECT_EQ(division.m_headCount, 500);
    EXPECT_TRUE(brigade.m_supportUnits.size() == 1 && brigade.m_supportUnits[0] == &courier);
    // The battery has already left, so its 90 men must not be taken off twice, which would give
    // 410.
    CUnitBrig::RemoveSub(brigade, &battery, true);
    EXPECT_EQ(division.m_headCount, 500) << "a unit not listed changes nothing";
}

TEST_F(BrigadeLists, DetachedHiddenAndRoutedUnits) {
    CUnitBrig::AddHidden(brigade, &regiment);
    CUnitBrig::AddHidden(brigade, &regiment);
    EXPECT_EQ(brigade.m_hiddenUnits.size(), 1u);
    // Joining the subordinates also takes the unit off the hidden list.
    CUnitBrig::AddSub(brigade, &regiment, false);
    EXPECT_TRUE(brigade.m_hiddenUnits.empty());
    // With false the unit moves to the detached list, and with true, further down, it comes back
    // to the subordinates.
    CUnitBrig::DetachUnit(brigade, &regiment, false);
    EXPECT_TRUE(brigade.m_subordinates.empty());
    EXPECT_EQ(brigade.m_detachedUnits, (std::vector<CUnit*>{&regiment}));
    CUnitBrig::DetachUnit(brigade, &regiment, false);
    EXPECT_EQ(brigade.m_detachedUnits.size(), 1u) << "not in the list it leaves";
    CUnitBrig::DetachUnit(brigade, &regiment, true);
    EXPECT_EQ(brigade.m_subordinates, (std::vector<CUnit*>{&regiment}));
    // An artillery commander leaves and rejoins the artillery list.
    CUnitBrig::AddSub(division, &artyOff, false);
    CUnitBrig::DetachUnit(division, &artyOff, false);
    EXPECT_TRUE(division.m_artillery.empty());
    // The brigade's own subordinate is returned first, here a regiment. The search goes on to the
    // superior once that list is empty, and then finds the artillery officer although he is
    // detached and the division's artillery list is empty.
    EXPECT_EQ(CUnitBrig::FindArtyOffUpChain(brigade), &regiment);
    brigade.m_subordinates.clear();
    EXPECT_EQ(CUnitBrig::FindArtyOffUpChain(brigade), &artyOff) << "up the chain";
    // A detached unit goes straight to the detached list.
    battery.m_unitFlags |= kUnitDetached;
    CUnitBrig::AddSub(brigade, &battery, true);
    EXPECT_EQ(brigade.m_detachedUnits.back(), &battery);
    CUnitBrig::AddRouted(brigade, &battery);
    CUnitBrig::AddRouted(brigade, &battery);
    EXPECT_EQ(brigade.m_routedUnits.size(), 1u);
}

TEST_F(BrigadeLists, NextIndexAndSafePlace) {
    EXPECT_EQ(CUnitBrig::NextSubIndex(brigade), 1);
    CUnitBrig::AddSub(brigade, &regiment, false);
    CUnitBrig::AddRouted(brigade, &battery);
    // The next index is one above the highest last number in the keys, and routed units count too.
    // The regiment has 4 and the routed battery 7, so the result is 8 and not 5.
    EXPECT_EQ(CUnitBrig::NextSubIndex(brigade), 8);
    FixedVec2 out;
    // A place never set is refused, and so is one with a negative coordinate. The caller has to
    // check the result before using the output.
    EXPECT_FALSE(CUnitBrig::GetSafePlace(brigade, out));
    brigade.m_safePlace = FixedVec2::FromInts(300, -1);
    EXPECT_FALSE(CUnitBrig::GetSafePlace(brigade, out));
    brigade.m_safePlace = FixedVec2::FromInts(300, 400);
    ASSERT_TRUE(CUnitBrig::GetSafePlace(brigade, out));
    EXPECT_EQ(out, FixedVec2::FromInts(300, 400));
}

} // namespace
