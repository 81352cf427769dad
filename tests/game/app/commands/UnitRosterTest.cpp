/*
 * Checks the free functions that search a unit roster: the leading side, the next free company
 * index, lookups by name and key, a distance comparison and the climb to an enemy's top commander.
 * Each test builds its own FakeRoster, where a unit's id is its position, so the order of the Add
 * calls decides the ids used as superiors and armies.
 */
#include "tests/game/app/commands/FakeRoster.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Only the side, the regiment and the split are set, as these are what the tests vary.
OobKey Key(uint8_t side, uint8_t regiment, uint8_t split = 0) {
    OobKey key;
    key.levels[0] = side;
    key.levels[4] = regiment;
    key.spare = split;
    return key;
}

// A top commander of a side with a standing.
FakeUnit& AddCommander(FakeRoster& roster, uint8_t side, float points) {
    // The superior id stays at its default of -1, which makes this a top commander until a test
    // changes it.
    FakeUnit& unit = roster.Add();
    unit.key = Key(side, 0);
    unit.commander = true;
    unit.points = points;
    return unit;
}

TEST(UnitRosterQueries, LeadingSideNeedsFiftyPoints) {
    // A lead of 40 isn't enough and one of exactly 50 is. 90.9 against 140.5 differs by only 49.6
    // yet counts, as 90 and 140 do once the fractions are cut. Huge and NaN points must also give
    // a definite answer.
    const struct {
        float side1, side2;
        int32_t leader;
    } cases[] = {{130, 90, 0},  {140, 90, 1},
                 {90, 140, 2},  {90.9f, 140.5f, 2},
                 {1e20f, 0, 1}, {std::numeric_limits<float>::quiet_NaN(), 60, 2}};
    for (const auto& c : cases) {
        FakeRoster roster;
        AddCommander(roster, 1, c.side1);
        AddCommander(roster, 2, c.side2);
        EXPECT_EQ(LeadingSide(roster), c.leader) << c.side1 << " " << c.side2;
    }
}

TEST(UnitRosterQueries, LeadingSideSkipsSubordinatesLosersAndOtherSides) {
    FakeRoster roster;
    AddCommander(roster, 1, 100);
    AddCommander(roster, 2, 100);
    AddCommander(roster, 2, 900).superiorId = 0;
    AddCommander(roster, 2, 900).eliminated = true;
    // Not a commander and without points: if it counted, it would replace side 2's 100 with 0 and
    // side 1 would lead.
    roster.Add().key = Key(2, 0);
    AddCommander(roster, 7, 900);
    AddCommander(roster, 255, 900);
    EXPECT_EQ(LeadingSide(roster), 0);
    // A later top commander of a side replaces the earlier one.
    AddCommander(roster, 1, 160);
    // Side 1 now stands at 160 against 100; had the earlier commander's 100 been kept, the sides
    // would be level.
    EXPECT_EQ(LeadingSide(roster), 1);
}

TEST(UnitRosterQueries, NextFreeCompanyIndexAmongUnitsOfTheSameLevels) {
    FakeRoster roster;
    for (uint8_t split : {0, 1, 2, 4})
        roster.Add().key = Key(1, 9, split);
    roster.Add().key = Key(1, 8, 3);
    // The split in the key asked for, 77, is ignored, and split 3 of regiment 8 doesn't block
    // split 3 of regiment 9.
    EXPECT_EQ(NextFreeCompanyIndex(roster, Key(1, 9, 77)), 3);
    // With no matching unit the answer is 1, not 0.
    EXPECT_EQ(NextFreeCompanyIndex(roster, Key(2, 9)), 1);
    // The counter is an int because a uint8_t would wrap before reaching 256. With every split
    // taken the result is 0.
    for (int split = 3; split < 256; ++split)
        roster.Add().key = Key(1, 9, static_cast<uint8_t>(split));
    EXPECT_EQ(NextFreeCompanyIndex(roster, Key(1, 9)), 0);
}

TEST(UnitRosterQueries, FindByNameKeyAndDistance) {
    FakeRoster roster;
    roster.Add("ADAMS").location.position = FixedVec2::FromInts(0, 0);
    roster.Add("BAKER").location.position = FixedVec2::FromInts(10, 0);
    roster.Add().location.position = FixedVec2::FromInts(0, -9);
    roster.units[2]->key = Key(1, 5);
    // A name whose id lies outside the roster: the lookup returns null but still writes the index.
    // An unknown name leaves the index alone.
    roster.names["GHOST"] = 40;

    int32_t index = -1;
    EXPECT_EQ(FindUnitByName(roster, "baker", &index), roster.units[1].get());
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FindUnitByName(roster, "ghost", &index), nullptr);
    EXPECT_EQ(index, 40);
    index = -7;
    EXPECT_EQ(FindUnitByName(roster, "nobody", &index), nullptr);
    EXPECT_EQ(index, -7);
    EXPECT_EQ(FindUnitByKey(roster, Key(1, 5)), roster.units[2].get());
    // The split is part of the key, so a different one doesn't match.
    EXPECT_EQ(FindUnitByKey(roster, Key(1, 5, 1)), nullptr);

    // From unit 0, unit 2 is 9 away and unit 1 is 10 away. Equal distances don't count as nearer,
    // and a missing unit gives false.
    EXPECT_TRUE(IsThirdNearer(roster, 0, 1, 2));
    EXPECT_FALSE(IsThirdNearer(roster, 0, 2, 1));
    EXPECT_FALSE(IsThirdNearer(roster, 0, 1, 1));
    EXPECT_FALSE(IsThirdNearer(roster, 0, 1, 3));
}

TEST(UnitRosterQueries, EnemyTopCommanderClimbsFromTheFirstOtherArmy) {
    FakeRoster roster;
    EXPECT_EQ(EnemyTopCommander(roster, 1), nullptr);
    roster.Add().key = Key(1, 0);
    FakeUnit& army = roster.Add();
    army.key = Key(2, 0);
    army.superiorId = 2;
    FakeUnit& top = roster.Add();
    top.key = Key(2, 0);
    roster.armies = {0, 1};
    // The first army not of side 1 is unit 1, whose superior, unit 2, has none above it.
    EXPECT_EQ(EnemyTopCommander(roster, 1), &top);
    EXPECT_EQ(EnemyTopCommander(roster, 2), roster.units[0].get());
    EXPECT_EQ(EnemyTopCommander(roster, 0), roster.units[0].get());

    // A superior id outside the roster ends the climb at the last unit found.
    top.superiorId = 30;
    EXPECT_EQ(EnemyTopCommander(roster, 1), &top);
    // Units 1 and 2 now name each other as superior. The climb must end; which of the two it ends
    // on is left open.
    top.superiorId = 1;
    const RosterUnit* inLoop = EnemyTopCommander(roster, 1);
    EXPECT_TRUE(inLoop == &top || inLoop == &army);
}

} // namespace
