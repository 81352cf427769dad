// The division commander's rally: a shaken, rested unit by him keeps him
// where he is; otherwise he rides to the post ahead of the unit his
// brigades' search picks, and runs unless his nature says otherwise.
#include "game/foundation/fixed/FixedPose.h"
#include "game/map/UnitAttributeTable.h"
#include "tests/game/battle/BrigOrdersFixture.h"

#include <gtest/gtest.h>

namespace brigtest {
namespace {

constexpr GameTick kRested = 64800;

class DivisionRally : public BrigOrdersTest {
protected:
    void SetUp() override {
        BrigOrdersTest::SetUp();
        // Morale in ten levels of 100; level 2 and below sets column 13 to -1.
        App.unitAttributes->attributes.resize(9);
        UnitAttribute& morale = App.unitAttributes->attributes[kAttrMorale];
        for (int level = 0; level < 10; ++level) {
            AttributeLevel row;
            row.threshold = static_cast<int16_t>(100 * (level + 1));
            row.modifiers[13] = level <= 2 ? -1 : 0;
            morale.levels.push_back(row);
        }
        morale.topValue = 1000;
        morale.usesColumn[13] = true;
        CurrentGameTime = 100000;
        division->m_attrLevel.assign(9, 5);
        for (CUnit* unit : AllRegiments())
            Steady(*unit);
        start = division->Destination().position;
        StartTrail();
    }
    std::vector<CUnit*> AllRegiments() const {
        std::vector<CUnit*> units(regiments.begin(), regiments.end());
        units.insert(units.end(), others.begin(), others.end());
        return units;
    }
    static void Steady(CUnit& unit) {
        unit.m_attrValue.assign(9, 0);
        unit.m_attrValue[kAttrMorale] = 1000;
        unit.m_state = 1;
        unit.m_lastShockTime = 0;
    }
    // Shaken and rested.
    static void Shake(CUnit& unit) { unit.m_attrValue[kAttrMorale] = 300; }
    void Near(CUnit& unit) {
        division->m_friendsNear.Add(unit.m_id, FixedPos::FromInt(1));
        division->m_friendsNear.UpdateClosest();
    }
    FixedVec2 PostAhead(const CUnit& unit) const {
        return FixedPose::PointAhead({unit.Location(), unit.Facing()},
                                     division->CommandPostDistance());
    }
    bool Ran() { return Trail().find(",run,") != std::string::npos; }

    FixedVec2 start;
};

TEST_F(DivisionRally, RidesToTheShakenUnitAndRuns) {
    Shake(*others[1]);
    division->Rally();
    EXPECT_EQ(division->Destination().position, PostAhead(*others[1]));
    EXPECT_TRUE(Ran());
}

TEST_F(DivisionRally, AShakenRestedUnitNearByKeepsHim) {
    Shake(*regiments[1]);
    Shake(*others[1]);
    Near(*regiments[1]);
    division->Rally();
    EXPECT_EQ(division->Destination().position, start);
    // Shocked two minutes ago: it neither keeps him nor is it rallied.
    regiments[1]->m_lastShockTime = CurrentGameTime - kRested + 1;
    division->Rally();
    EXPECT_EQ(division->Destination().position, PostAhead(*others[1]));
}

TEST_F(DivisionRally, NobodyToRallyNoMove) {
    // Shaken, but on the move.
    Shake(*others[1]);
    others[1]->m_state = 2;
    division->Rally();
    EXPECT_EQ(division->Destination().position, start);
    EXPECT_FALSE(Ran());
}

TEST_F(DivisionRally, ACautiousCommanderOnlyWalks) {
    division->m_attrLevel[kAttrMorale] = 1;
    Shake(*regiments[2]);
    division->Rally();
    EXPECT_EQ(division->Destination().position, PostAhead(*regiments[2]));
    EXPECT_FALSE(Ran());
}

} // namespace
} // namespace brigtest
