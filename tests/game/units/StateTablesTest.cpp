/*
 * Writes small state-table files, loads them through the content sources and checks the lookups
 * made on the result. The row builders give cells values that reveal their row and column, so a
 * wrong index shows up as a wrong number. The last two tests need no file: they call the built-in
 * range bands and the random factors directly.
 */
#include "game/units/StateTables.h"
#include "tests/game/units/RulesFixture.h"

namespace {

// "label,v,v+1,...": thirteen values from `first` on.
std::string FatigueRow(int first) {
    std::string row = "row";
    for (int s = 0; s < 13; ++s)
        row += "," + std::to_string(first + s);
    return row + "\n";
}

// Row 0: distance thresholds 100, 200, ..., 900 yards in the odd columns;
// rows 1-9: height threshold 10 x r yards, then value 100 r + c.
std::string ElevationRows() {
    std::string text;
    for (int r = 0; r < 10; ++r) {
        text += std::to_string(r == 0 ? 0 : 10 * r + 5);
        // Two neighbouring columns share a distance threshold: columns 1 and 2 hold 100, columns 3
        // and 4 hold 200, and 17 and 18 hold 900. From row 1 on, the first cell is 10 r + 5, so 15
        // to 95, and row 3, column 4 reads 304.
        for (int c = 1; c < 19; ++c)
            text += "," + std::to_string(r == 0 ? 100 * ((c + 1) / 2) : 100 * r + c);
        text += "\n";
    }
    return text;
}

class StateTablesTest : public RulesTest {
protected:
    const StateTables& Load(const std::string& base, const std::string& extra = {}) {
        Write("statetables.csv", base, extra);
        // The table is emptied first so that nothing from an earlier load can satisfy a check.
        App.stateTables->Clear();
        LoadStateTables(*App.stateTables);
        return *App.stateTables;
    }
};

TEST_F(StateTablesTest, SectionsOpenAfterTheHeaderAndCloseAtACommaLine) {
    // The first line is skipped as a header even though it names a section, so the 900 row and the
    // 800 row belong to none. Section names match in any case. In the melee part the first cell is
    // not stored, -1 ends a row early and the row starting with -2 is dropped, which makes 4,7 the
    // second row.
    const auto& t = Load("TABLEFATIGUE\n" + FatigueRow(900) + ",end\n" + FatigueRow(800) +
                         "tablefatigue,x\n" + FatigueRow(0) + FatigueRow(100) + ",\n" +
                         "TableMelee\n3,10,20,-1,40\n-2,5,5\n4,7\n,\nTABLEELEVATION\n" +
                         ElevationRows() + "0,1,2\n");
    ASSERT_EQ(t.fatigueRows.size(), 2u);
    EXPECT_EQ(t.FatigueChange(0, 0, 0, 0), 0);
    // Row 0 gives 12 in column 12 and row 1 gives 112, which counts twice here.
    EXPECT_EQ(t.FatigueChange(12, 0, 2, 3), 12 + 2 * 112);
    EXPECT_EQ(t.FatigueChange(5, 0, 1, 1), 5 + 105);
    ASSERT_EQ(t.stateGrid.size(), 2u);
    EXPECT_EQ(t.stateGrid[0], (std::vector<int16_t>{10, 20}));
    EXPECT_EQ(t.StateGridValue(1, 0), 7);
    EXPECT_EQ(t.elevation[9][18], 918);
    EXPECT_EQ(LogLines(), 0);
}

TEST_F(StateTablesTest, CellsOutsideTheTablesReadZero) {
    const auto& t = Load("h\nTABLEFATIGUE\n" + FatigueRow(1) + ",\nTABLEMELEE\n1,4,5\n");
    EXPECT_EQ(t.FatigueChange(13, 0, 1, 1), 0);
    EXPECT_EQ(t.FatigueChange(-1, 0, 1, 1), 0);
    EXPECT_EQ(t.FatigueChange(2, 0, 5, 5), 3);
    // Row -1 does not exist and adds nothing, but the row after it does: column 2 of row 0 holds
    // 3, taken five times.
    EXPECT_EQ(t.FatigueChange(2, -1, 5, 5), 15);
    EXPECT_EQ(t.FatigueChange(2, 7, 5, 5), 0);
    EXPECT_EQ(t.FatigueChange(2, INT32_MAX, 5, 5), 0) << "rows past the int range";
    EXPECT_EQ(t.StateGridValue(0, 1), 5);
    for (const auto& [row, column] : {std::pair{0, 2}, {0, -1}, {1, 0}, {-1, 0}})
        EXPECT_EQ(t.StateGridValue(row, column), 0) << row << "," << column;
}

TEST_F(StateTablesTest, ALaterCopyReplacesTheSectionsItOpens) {
    const auto& t =
        Load("h\nTABLEFATIGUE\n" + FatigueRow(1) + FatigueRow(2) + ",\nTABLEMELEE\n1,4,5\n1,6\n",
             "h\n" + FatigueRow(7) + "TABLEFATIGUE\n" + FatigueRow(50));
    // The second source opens only the fatigue section, so its single row replaces both earlier
    // ones while the melee rows stay. Its row ahead of the section name is ignored.
    ASSERT_EQ(t.fatigueRows.size(), 1u);
    EXPECT_EQ(t.fatigueRows[0][0], 50);
    EXPECT_EQ(t.stateGrid.size(), 2u);
}

TEST_F(StateTablesTest, ElevationByHeightAndDistance) {
    const auto& t = Load("h\nTABLEELEVATION\n" + ElevationRows());
    const auto at = [&](double heightA, double heightB, double yards) {
        const FixedPos d = Yards(yards);
        // The lookup takes the squared distance, so the helper squares the yards after converting
        // them to map units.
        return t.ElevationModifier(Yards(heightA), Yards(heightB), FixedMul(d, d));
    };
    EXPECT_EQ(at(0, 9, 50), 0);
    EXPECT_EQ(at(9, 0, 5000), 0);
    // 12 yards: row 1 (15 is above); 150 yards: column 3 (200 is above).
    EXPECT_EQ(at(0, 12, 150), 103);
    // With the first height above the second the answer comes from the even column of the pair,
    // otherwise from the odd one. A difference equal to a threshold moves on to the next row or
    // column, and beyond the last threshold the last one is used.
    EXPECT_EQ(at(12, 0, 150), 104);
    EXPECT_EQ(at(0, 12, 99), 101);
    EXPECT_EQ(at(0, 12, 100), 103);
    EXPECT_EQ(at(0, 15, 150), 203);
    EXPECT_EQ(at(0, 500, 150), 903);
    EXPECT_EQ(at(0, 12, 5000), 117);
    EXPECT_EQ(at(12, 0, 5000), 118);
}

TEST_F(StateTablesTest, BuiltInRangeBands) {
    const struct {
        int value, index, answer;
    } cases[] = {{449, 0, 20}, {450, 0, 40}, {5000, 9, 170}, {-7, 3, 50},
                 {899, 0, 80}, {900, 1, 90}, {600, 10, 0},   {600, -1, 0}};
    // Indexes 0 to 9 are accepted, and 10 and -1 give 0. The value itself has no such limit: -7
    // and 5000 still find a band.
    for (const auto& c : cases)
        EXPECT_EQ(StateTables::RangeBandValue(c.value, c.index), c.answer) << c.value;
}

TEST_F(StateTablesTest, RandomFactorsAreLoggedPercentages) {
    StartTrail();
    // 41 over 100-110 is 108; 18467 over 100-9000 is 765.
    EXPECT_EQ(StateTables::RandomTableFactor(0, 0), FixedPos::DivInt(FixedPos::FromInt(108), 100));
    EXPECT_EQ(StateTables::RandomTableFactor(6, 5), FixedPos::DivInt(FixedPos::FromInt(765), 100));
    EXPECT_EQ(StateTables::RandomTableFactor(7, 0), FixedPos{});
    EXPECT_EQ(StateTables::RandomTableFactor(0, 6), FixedPos{});
    EXPECT_NE(Trail().find("0,RAND,73,0,108,100,110,41\n"), std::string::npos);
}

} // namespace
