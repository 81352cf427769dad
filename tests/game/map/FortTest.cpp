// Forts: who may use one, the nearest usable fort, and the cover and damage
// of the firing lines.
#include "game/map/Forts.h"
#include "game/map/PlantMapCells.h"
#include "game/units/CUnit.h"
#include "game/units/UnitForts.h"
#include "tests/support/MapFixture.h"

namespace {

using namespace maptest;

// Tests the fort rules on a small flat map that is loaded from text afresh for each test. TestUnit
// answers the questions about side, branch, command and place, so no full unit is needed. The
// slots in a brush's fortLines are indices into the global FortLines, and damage is kept there.
// That is why the tests change a fort through its brush and then read the result from either
// place.
class TestUnit : public CUnit {
public:
    TestUnit(int side, int branch, bool commander, FixedVec2 at = {})
        : branch_(branch), commander_(commander), at_(at) {
        // The side travels in the first level of the unit's key; the other traits come from the
        // overrides below.
        m_key.levels[0] = static_cast<uint8_t>(side);
    }
    FixedVec2 Location() const override { return at_; }
    int BranchType() const override { return branch_; }
    bool IsCommander() const override { return commander_; }

private:
    int branch_;
    bool commander_;
    FixedVec2 at_;
};

class FortTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        MakeTerrain(8, 128, [](int32_t, int32_t) { return uint16_t{0}; });
        LoadMapFromText(MapCsv({Brush("Grass", 0, "1.0")}, {},
                               {"Redoubt,40,0,30,300,500", "FIRING LINE,40,100,0,0,10,0,0,10,10",
                                "FIRING LINE,40,100,0,0,10,0,0,10,0", "Empty,41,0,20,700,700"}),
                        {"0000", "0000", "00F0", "0000"}, {{'0', 0}, {'F', 40}});
        fort = TheMap.Brush(40);
    }
    // Borrowed from TheMap, so it is good only while this map stays loaded.
    MapBrush* fort = nullptr;
};

TEST_F(FortTest, LineCoverFallsWithDamageAndReadsOnlyListedSlots) {
    AddFortDamage(5, 0, *fort);
    // Cover shrinks in proportion to damage: 5 of 10 leaves half of 30.
    EXPECT_EQ(FortLineCover(0, *fort), 15);
    AddFortDamage(100, 0, *fort);
    EXPECT_EQ(FortLines[0].damage, 10) << "held at the maximum";
    EXPECT_EQ(FortLineCover(0, *fort), 0);
    EXPECT_EQ(FortLineCover(1, *fort), 30) << "maximum damage 0 gives full cover";
    // Slots without a line, a negative one included, report the full cover and swallow damage, so
    // the total below is still 10.
    for (const int slot : {5, 2, -1}) {
        EXPECT_EQ(FortLineCover(slot, *fort), 30) << slot;
        AddFortDamage(3, slot, *fort);
    }
    EXPECT_EQ(FortDamage(*fort), 10);
    MapBrush& grass = *TheMap.Brush(0);
    // The slot now names a real line, which leaves the missing fort flag as the only thing that
    // can stop the damage.
    grass.fortLines[0] = 0;
    AddFortDamage(3, 0, grass);
    EXPECT_EQ(FortDamage(grass), 0) << "a brush that is no fort reaches no line";
    EXPECT_EQ(FortLines[0].damage, 10);
}

TEST_F(FortTest, WhoMayUseAFort) {
    fort->holdingSide = 1;
    fort->garrisonMen = 150;
    struct Case {
        const char* what;
        TestUnit unit;
        int garrison;
        bool expected;
    };
    // Side 1 holds the fort in all rows, so pairs of rows separate the rules. Side 2 is refused at
    // 150 men but let in at 0, and a commander passes the branch and capacity limits but not the
    // side limit.
    const Case cases[] = {
        {"infantry of the holding side", TestUnit(1, kBranchInfantry, false), 150, true},
        {"courier anywhere", TestUnit(2, kBranchCourier, false), 150, true},
        {"the other side", TestUnit(2, kBranchInfantry, false), 150, false},
        {"the other side, fort empty", TestUnit(2, kBranchInfantry, false), 0, true},
        {"over capacity", TestUnit(1, kBranchInfantry, false), 201, false},
        {"cavalry", TestUnit(1, kBranchCavalry, false), 150, false},
        {"commander over capacity", TestUnit(1, kBranchCavalry, true), 201, true},
        {"commander of the other side", TestUnit(2, kBranchInfantry, true), 150, false},
    };
    for (const Case& c : cases) {
        fort->garrisonMen = c.garrison;
        EXPECT_EQ(CanUseFort(c.unit, *fort), c.expected) << c.what;
    }
    EXPECT_FALSE(CanUseFort(TestUnit(1, kBranchInfantry, false), *TheMap.Brush(0)));
}

TEST_F(FortTest, NearestFortWithinTheRadius) {
    PlantMapCells();
    const TestUnit near(1, kBranchInfantry, false, FixedVec2::FromInts(10, 10));
    // Neither the fort's position nor zero, so the first check proves that the call wrote a
    // result.
    FixedVec2 out = FixedVec2::FromInts(1, 1);
    // The painted cell is two columns and two rows away, 2.83 cells of 256 units, so a radius of 3
    // cells reaches it and 2 do not. What comes back is the position from the fort's row, not the
    // middle of the cell.
    FindNearestFort(FixedPos::FromInt(256 * 3), out, near);
    EXPECT_EQ(out, FixedVec2::FromInts(300, 500));
    FindNearestFort(FixedPos::FromInt(256 * 2), out, near);
    EXPECT_EQ(out, FixedVec2{}) << "the fort lies sqrt(8) cells away";
    const TestUnit cavalry(1, kBranchCavalry, false, FixedVec2::FromInts(10, 10));
    FindNearestFort(FixedPos::FromInt(256 * 3), out, cavalry);
    EXPECT_EQ(out, FixedVec2{});
}

TEST_F(FortTest, FortOfAGarrisonedUnit) {
    // Uses a later place of the second line, so the search has to look past the first of each.
    FortLines[1].garrison[2] = 17;
    EXPECT_EQ(FindFortByUnit(17), fort);
    EXPECT_EQ(FindFortByUnit(18), nullptr);
    EXPECT_EQ(FindFortByUnit(-1), nullptr) << "empty garrison places are no unit";
}

} // namespace
