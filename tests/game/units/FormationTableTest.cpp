/*
 * Checks how drill tables in CSV text become formations, and what those formations then answer
 * about slots, spacing and positions. Each test writes its own small table, loads it through the
 * real loader and looks the result up by name, then compares fields, computed offsets or logged
 * messages. Grid cells are numbered from 1 and slots from 0, so cell 1 is the leader's slot 0 and
 * cell 4 is slot 3. Distances are written in yards and mostly checked in map units, 16 to the
 * yard.
 */
#include "game/units/FormationTable.h"
#include "tests/game/units/RulesFixture.h"

namespace {

// The columns from Depth on are the ones a test passes as the rest of a drill's header line, in
// this order.
constexpr const char* kHeader = "Id,Name,Rows,Cols,Depth,Side,Sub,Keep,Wheel,Fire,Speed,About,"
                                "Second,AI,FireMod,StateMod,Switch,Hold,Flanks,NoLie\n";

// A formation header: name, rows, columns, then the columns from depth on.
std::string Drill(const std::string& name, int rows, int columns, const std::string& rest = "2,1") {
    return "F," + name + "," + std::to_string(rows) + "," + std::to_string(columns) + "," + rest +
           "\n";
}

// Loading replaces the contents of the one shared table, so a formation reference taken before a
// further load must not be used after it.
class DrillsTest : public RulesTest {
protected:
    // An empty extra source is written as empty text without the header line. The table is cleared
    // first because loading adds to what is there: a name already present would keep its old id.
    FormationTable& Load(const std::string& base, const std::string& extra = {}) {
        Write("drills.csv", kHeader + base, extra.empty() ? extra : kHeader + extra);
        App.drills->Clear();
        LoadDrills(*App.drills);
        return *App.drills;
    }
    // An unknown name fails the test but still returns an empty formation, so the checks that
    // follow do not go through a null pointer.
    const FormationDef& Def(const std::string& name) {
        const FormationDef* def = App.drills->ById(App.drills->IdByName(name));
        EXPECT_NE(def, nullptr) << name;
        static const FormationDef none;
        return def ? *def : none;
    }
    // Per slot from 1: anchor, direction, steps and side, as "0B1B".
    static std::string Links(const FormationDef& def) {
        std::string text;
        // Slot 0 is left out because the leader has no anchor.
        for (int s = 1; s < def.slotCount; ++s) {
            const FormationSlot& slot = def.slots[static_cast<size_t>(s)];
            text += std::to_string(slot.anchorSlot) + slot.direction +
                    std::to_string(slot.stepCount) + slot.side + " ";
        }
        return text;
    }
};

TEST_F(DrillsTest, AnchorsAndSidesOfAThreeByThreeGrid) {
    // The comma operator loads the table before the name is looked up. The blanks around the name
    // in the file do not matter to the lookup, nor does its case.
    const auto& def = (Load(Drill(" line ", 3, 3) + ",1,\n3,2,4\n,,\n"), Def("LINE"));
    EXPECT_EQ(def.slotCount, 4);
    EXPECT_EQ(def.slots[0].direction, 'F');
    EXPECT_EQ(def.slots[0].side, 'B');
    // Cell 2 stands one step behind the leader, and cells 3 and 4 hang on cell 2 to its left and
    // right. The last letter gives the side of the leader's column, with B for the column itself.
    EXPECT_EQ(Links(def), "0B1B 1L1L 1R1R ");
    EXPECT_EQ(def.depthSpacing, FixedPos::FromInt(32));
    EXPECT_EQ(def.sideSpacing, FixedPos::FromInt(16));
    EXPECT_EQ(LogLines(), 0);
}

TEST_F(DrillsTest, AGapIsMeasuredInSteps) {
    const auto& def = (Load(Drill("COLUMN", 3, 2) + "1,\n,\n2,\n"), Def("column"));
    EXPECT_EQ(Links(def), "0B2B ");
    // Two steps of 2 yards at 16 units a yard are 64 units.
    EXPECT_EQ(def.DepthOffset(1), FixedPos::FromInt(64));
}

TEST_F(DrillsTest, SearchesGoAheadAndPassOverHigherNumbersLast) {
    // 2 first meets 3 on its left and nothing elsewhere, then passes over 3
    // and 4 to reach 1; 3 finds 2 on its right before 4 on its left.
    Load(Drill("PASS", 1, 4) + "1,4,3,2\n" + Drill("AHEAD", 2, 2) + ",2\n,1\n");
    // Direction is relative to the anchor and side to the leader: cell 3 stands left of cell 2 but
    // right of the leader, hence 1L1R.
    EXPECT_EQ(Links(Def("PASS")), "0R3R 1L1R 0R1R ");
    EXPECT_EQ(Links(Def("AHEAD")), "0A1B ");
}

TEST_F(DrillsTest, AGroupSetsTheSlotsFields) {
    const auto& def = (Load(Drill("LINE", 1, 1) + "1\n" + Drill("MASS", 1, 5, "2,1,line") +
                            "1,2,3,4,(12.5-0-2-45-Line-3-1)5\n"),
                       Def("MASS"));
    // The group in brackets belongs to the number after it, here cell 5 and so slot 4. Its values
    // are depth, side, sprite set, angle, formation, unit type and snap slot.
    const FormationSlot& slot = def.slots[4];
    EXPECT_EQ(slot.depthOffset, FixedPos::FromInt(200));
    EXPECT_EQ(slot.sideOffset, FixedPos{});
    EXPECT_EQ(slot.spriteSet, 2);
    EXPECT_EQ(slot.angle, 45);
    EXPECT_EQ(def.SlotFormation(4), 0);
    EXPECT_EQ(slot.unitTypeOnly, 3);
    EXPECT_EQ(slot.snapSlot, 1);
    EXPECT_EQ(def.DepthOffset(4), FixedPos::FromInt(200));
    // The group's side distance of 0 means none of its own, so the formation's spacing of 1 yard,
    // 16 units, applies. The depth of 12.5 yards replaces the spacing and gives 200.
    EXPECT_EQ(def.SideOffset(4), FixedPos::FromInt(16));
    EXPECT_EQ(def.SlotFormation(1), 0);
    EXPECT_EQ(def.defaultSubFormation, 0);
    EXPECT_EQ(LogLines(), 0);
}

TEST_F(DrillsTest, HeaderColumnsAndUnknownNames) {
    const auto& def =
        (Load(Drill("FLAGS", 1, 1, "2+,1.5+,Nowhere,1,1,1,0.25,1,Elsewhere,3.5,4,-5,1,1,1,1") +
              "1\n"),
         Def("FLAGS"));
    // A plus sign after a spacing sets the matching flag and the number before it is still read:
    // 1.5+ yards is 24 units.
    EXPECT_TRUE(def.depthAddsExtent);
    EXPECT_TRUE(def.sideAddsExtent);
    EXPECT_EQ(def.sideSpacing, FixedPos::FromInt(24));
    EXPECT_TRUE(def.keepFormation && def.canWheel && def.firingFormation);
    EXPECT_EQ(def.speedModifier, FixedPos::FromDouble(0.25));
    EXPECT_EQ(def.aboutFaceFigure, 1);
    EXPECT_EQ(def.aiDistance, FixedPos::FromDouble(3.5));
    EXPECT_EQ(def.fireModifier, 4);
    EXPECT_EQ(def.stateModifier, -5);
    EXPECT_TRUE(def.switchWhileMoving && def.holdInMelee && def.coversFlanks && def.noLyingDown);
    // An unknown formation name is logged and stored as -1, while the rest of the line is still
    // read.
    EXPECT_EQ(def.defaultSubFormation, -1);
    EXPECT_TRUE(Logged("Formation not found: Nowhere"));
    EXPECT_TRUE(Logged("Formation not found: Elsewhere"));
}

TEST_F(DrillsTest, RepeatedAndBadIndices) {
    const auto& def = (Load(Drill("ODD", 2, 4) + "0,201,1,x\n2,-3,2,(5)\n"), Def("ODD"));
    EXPECT_EQ(def.slotCount, 2);
    // The first 2 shares no row or column with cell 1. The link is that of the second 2, directly
    // behind it.
    EXPECT_EQ(Links(def), "0B1B ");
    EXPECT_TRUE(Logged("Repeated Form Index ODD:2"));
    // The cells 0, 201, x, -3 and (5) are passed over without a message; just the repeat is
    // logged.
    EXPECT_EQ(LogLines(), 1);
}

TEST_F(DrillsTest, MissingAndUnanchoredSlotsAreLogged) {
    Load(Drill("HOLES", 2, 3) + "1,,\n,,3\n");
    EXPECT_TRUE(Logged("Missing Form Index HOLES:2"));
    // Cell 3 has no lower number in its row or column to hang on.
    EXPECT_TRUE(Logged("Bad Formation HOLES:3"));
}

TEST_F(DrillsTest, SlotNumbersWrapPastTheSlotCount) {
    const auto& def =
        (Load(Drill("FOUR", 1, 4) + "1,2,3,4\n" + Drill("ONE", 1, 1) + "1\n"), Def("FOUR"));
    // Past the last slot the numbers cycle through slots 1 to 3 and leave out the leader: 7 gives
    // (7 - 1) % 3 + 1 = 1. Negative numbers give 0.
    const struct {
        int n, slot;
    } cases[] = {{0, 0}, {3, 3}, {4, 1}, {5, 2}, {7, 1}, {8, 2}, {-1, 0}, {1000000, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(def.Wrap(c.n), c.slot) << c.n;
    EXPECT_EQ(def.AnchorSlot(5), 1);
    // With one slot there is nothing to cycle through, so each number tried gives the leader's
    // slot.
    const auto& one = Def("ONE");
    for (const int n : {0, 1, 2, 99, -4})
        EXPECT_EQ(one.Wrap(n), 0) << n;
}

TEST_F(DrillsTest, ALaterSourceKeepsTheId) {
    auto& table = Load(Drill("A", 1, 1) + "1\n" + Drill("B", 1, 2) + "1,2\n",
                       Drill("a", 1, 3, "4,1") + "1,2,3\n" + Drill("C", 1, 1) + "1\n");
    EXPECT_EQ(table.IdByName("A"), 0);
    EXPECT_EQ(table.IdByName("b"), 1);
    EXPECT_EQ(table.IdByName("C"), 2);
    // The second source's "a" replaces the one-slot A but keeps id 0, so ids already handed out
    // stay valid; C, a new name, gets the next id.
    EXPECT_EQ(Def("A").slotCount, 3);
    EXPECT_EQ(Def("A").id, 0);
    EXPECT_EQ(table.Largest(), table.ById(0));
    std::string name;
    EXPECT_TRUE(table.NameById(1, name));
    EXPECT_EQ(name, "B");
    EXPECT_FALSE(table.NameById(3, name));
    EXPECT_EQ(name, "Form_Not_Found");
    EXPECT_EQ(table.IdByName("  "), -1);
    // This count must come before the lookup of id -1, which logs a line itself.
    EXPECT_EQ(LogLines(), 0);
    EXPECT_EQ(table.ById(-1), nullptr);
    EXPECT_TRUE(Logged("BAD FORMATION ID: -1"));
}

TEST_F(DrillsTest, FreeSlotSkipsUsedAndReservedSlots) {
    const auto& def = (Load(Drill("GUARD", 1, 3) + "1,(0-0-0-0--4)2,3\n"), Def("GUARD"));
    // Slot 1 is reserved for unit type 4, so type 2 is given slot 2. With the last argument false
    // the reservation is ignored.
    EXPECT_EQ(def.FreeSlot({0}, 2, true), 2);
    EXPECT_EQ(def.FreeSlot({0}, 4, true), 1);
    EXPECT_EQ(def.FreeSlot({0}, 2, false), 1);
    EXPECT_EQ(LogLines(), 0);
    EXPECT_EQ(def.FreeSlot({2, 1, 0}, 7, false), -1);
    EXPECT_TRUE(Logged("Formation GUARD cannot support additional unit type:7"));
}

TEST_F(DrillsTest, MirrorPairingAcrossTheLeadersColumn) {
    const auto& def =
        (Load(Drill("WINGS", 2, 5, "2,1,,0,0,0,0,1") + "4,2,1,3,5\n6,,7,,\n"), Def("WINGS"));
    // Cells 2 and 3, and 4 and 5, mirror each other across the leader's column. Cell 6 faces an
    // empty cell and cell 7 stands in the leader's own column, so both get 0, which stands for no
    // partner.
    const int partners[] = {0, 2, 1, 4, 3, 0, 0};
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(def.slots[static_cast<size_t>(s)].partnerSlot, partners[s]) << s;
    const auto& plain = (Load(Drill("PLAIN", 1, 3) + "2,1,3\n"), Def("PLAIN"));
    // Cells 2 and 3 mirror each other here too, but the About column is not set, so no pairs are
    // made.
    EXPECT_EQ(plain.slots[1].partnerSlot, 0);
}

TEST_F(DrillsTest, MeanSpacingCountsEveryNumberedCell) {
    const auto& def = (Load(Drill("PAIR", 1, 3, "2,1") + "1,2,0\n"), Def("PAIR"));
    // Three cells of 2 + 1 yards over 2 x 2 slots.
    EXPECT_EQ(def.meanSpacing, FixedPos::FromDouble(2.25));
    const auto& wide = (Load(Drill("WIDE", 1, 2, "2,1") + "1,(0-5)2\n"), Def("WIDE"));
    // The first cell counts 2 + 1 yards and the second 2 + 5 with its own side distance: 10 over 2
    // x 2 is 2.5, in yards.
    EXPECT_EQ(wide.meanSpacing, FixedPos::FromDouble(2.5));
}

TEST_F(DrillsTest, SlotPositionsFollowTheAnchorAndStayOnTheMap) {
    const auto& def = (Load(Drill("UNIT", 1, 1) + "1\n" + Drill("HQ", 3, 3, "2+,1+,,0,0,0,0,0") +
                            ",1,\n(0-0-0-0-UNIT)3,2,4\n,,\n"),
                       Def("HQ"));
    const FixedPose pose{FixedVec2::FromInts(1000, 1000), FixedVec2::FromInts(0, 1)};
    const FixedPos extra = FixedPos::FromInt(10);
    // The pose passed in is the anchor's, so one link is applied at a time: slot 2 is measured
    // from this pose too, not from slot 1's place. Slot 1 holds no formation, so its depth stays
    // 32 without the extra.
    EXPECT_EQ(def.SlotPosition(1, pose, extra, extra, 5000), FixedVec2::FromInts(1000, 968));
    // Slot 2 holds a unit: its side distance grows by the extra.
    EXPECT_EQ(def.SlotPosition(2, pose, extra, extra, 5000), FixedVec2::FromInts(974, 1000));
    EXPECT_EQ(def.SlotPosition(3, pose, extra, extra, 5000), FixedVec2::FromInts(1016, 1000));
    const FixedPose edge{FixedVec2::FromInts(5, 4990), FixedVec2::FromInts(0, -1)};
    // Facing -y, behind is +y: 4990 + 32 is held at the map edge of 5000. Likewise slot 3's x of 5
    // - 16 is held at 0.
    EXPECT_EQ(def.SlotPosition(1, edge, extra, extra, 5000), FixedVec2::FromInts(5, 5000));
    EXPECT_EQ(def.SlotPosition(3, edge, extra, extra, 5000), FixedVec2::FromInts(0, 4990));
    // The leader's slot has no anchor to be placed from, so the result is the origin and not the
    // pose.
    EXPECT_EQ(def.SlotPosition(0, pose, extra, extra, 5000), FixedVec2::FromInts(0, 0));
}

TEST_F(DrillsTest, ExtentLaysTheSlotsOutAroundTheCentre) {
    auto& table = Load(Drill("T", 2, 3) + ",1,\n3,2,4\n");
    // The box is measured from the leader: nothing stands ahead of him, so the front is zero.
    const FormationBox box = table.Extent(4, 0, 10000);
    EXPECT_EQ(box.rear, FixedPos::FromInt(32));
    EXPECT_EQ(box.left, FixedPos::FromInt(16));
    EXPECT_EQ(box.front, FixedPos{});
    EXPECT_EQ(box.right, FixedPos::FromInt(16));
    const FormationBox leaderOnly = table.Extent(1, 0, 10000);
    EXPECT_EQ(leaderOnly.rear, FixedPos{});
    const FormationBox wrapped = table.Extent(50, 0, 10000);
    EXPECT_EQ(wrapped.rear, box.rear);
    const FormationBox unknown = table.Extent(4, 3, 10000);
    EXPECT_EQ(unknown.right, FixedPos{});
    EXPECT_TRUE(Logged("BAD FORMATION ID: 3"));
}

TEST_F(DrillsTest, OversizedGridsAreCutButTheirLinesConsumed) {
    std::string grid;
    // The limit is 199 rows, so row index 199 is the first one cut and the 3 in it must not become
    // a slot. The columns of the wide grid are tested in the same way at index 199.
    for (int r = 0; r < 201; ++r)
        grid += r == 0 ? "1,2\n" : r == 199 ? "3,\n" : ",\n";
    std::string wide = "1";
    for (int c = 1; c < 200; ++c)
        wide += c == 198 ? ",2" : c == 199 ? ",3" : ",";
    auto& table = Load(Drill("TALL", 201, 2) + grid + Drill("WIDE", 1, 205) + wide + "\n" +
                       Drill("AFTER", -4, -1) + Drill("LAST", 1, 1) + "1\n");
    EXPECT_EQ(Def("TALL").slotCount, 2);
    EXPECT_EQ(Def("WIDE").slotCount, 2);
    // Negative sizes take no grid lines, so the next line is read as the header of LAST.
    EXPECT_EQ(Def("AFTER").slotCount, 0);
    EXPECT_EQ(Def("LAST").slotCount, 1);
    EXPECT_EQ(table.formations.size(), 4u);
    EXPECT_TRUE(Logged("Formation: TALL, to many rows HAS:201 MAX:199"));
    EXPECT_TRUE(Logged("Formation: WIDE, to many columns HAS:205 MAX:199"));
}

} // namespace
