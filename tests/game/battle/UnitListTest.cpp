// The battle unit list's roster: ids are roster indices, names are found in
// any case, and clearing deletes the units and resets the counters.
#include "game/battle/UnitList.h"
#include "game/units/CUnit.h"

#include <gtest/gtest.h>

namespace {

TEST(UnitList, RosterNamesAndClear) {
    UnitList list;
    CUnit* first = list.AddUnit(std::make_unique<CUnit>());
    CUnit* second = list.AddUnit(std::make_unique<CUnit>());
    EXPECT_EQ(first->m_id, 0);
    EXPECT_EQ(second->m_id, 1);
    EXPECT_EQ(list.GetUnit(1), second);
    EXPECT_EQ(list.GetUnit(2), nullptr);
    EXPECT_EQ(list.GetUnit(-1), nullptr);
    list.NameUnit("First", 0);
    list.NameUnit("FIRST", 1);
    int32_t index = -1;
    EXPECT_EQ(list.FindUnitByName("first", &index), second) << "the later entry wins";
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.FindUnitByName("none"), nullptr);
    list.aiCallCount = 4;
    list.fatigueCountdown = 0;
    list.Clear();
    EXPECT_TRUE(list.roster.empty());
    EXPECT_EQ(list.FindUnitByName("first"), nullptr);
    EXPECT_EQ(list.aiCallCount, 0);
    EXPECT_EQ(list.fatigueCountdown, 1800);
}

} // namespace
