// The state tables of statetables.csv (fatigue per unit state, a grid of
// values by the unit types of two units, fire modifiers by height difference
// and range) and two tables built into the program (range bands and random
// percentage ranges).
#pragma once
#include "game/foundation/files/CWFile.h"
#include "game/foundation/fixed/FixedPos.h"

#include <array>
#include <cstdint>
#include <vector>

constexpr int kUnitStateCodes = 13;
constexpr int kElevationRows = 10;
constexpr int kElevationColumns = 19;

class StateTables {
public:
    void Clear();
    // The fatigue change of a unit state: rows `row`, `row` + 1 and `row` + 2
    // weighted 1, `terrain` and `modifier`. Cells the file did not give read 0.
    int32_t FatigueChange(int state, int row, int32_t terrain, int32_t modifier) const;
    // A cell of the "TABLEMELEE" grid; 0 outside it.
    int32_t StateGridValue(int row, int column) const;
    // The fire modifier for a target at ground height `a` and a firer at `b`
    // a squared distance apart; 0 below 10 yards of height difference.
    int32_t ElevationModifier(FixedPos a, FixedPos b, FixedPos distanceSq) const;
    // The built-in range-band value of column `index` (0-9) in the first row
    // whose threshold lies above the value; 0 for another column.
    static int32_t RangeBandValue(int32_t value, int index);
    // A logged random percentage (tag 73) from a cell of the built-in random
    // ranges, as a factor; 0 outside the table.
    static FixedPos RandomTableFactor(int row, int column);
    // The logged percentage (tag 73) itself; 0 outside the table.
    static int32_t RandomTablePercent(int row, int column);

    // Reads one copy (its first line a header). A section that opens replaces
    // what the table held for it.
    void ReadCopy(CWFile& file);

    // "TABLEFATIGUE": rows of 13 values, one per unit state code.
    std::vector<std::array<int16_t, kUnitStateCodes>> fatigueRows;
    // "TABLEMELEE": rows of any length.
    std::vector<std::vector<int16_t>> stateGrid;
    // "TABLEELEVATION": row 0 holds distance thresholds in its odd columns,
    // column 0 of rows 1-9 height thresholds (yards).
    std::array<std::array<int16_t, kElevationColumns>, kElevationRows> elevation{};

private:
    int16_t Fatigue(int row, int state) const;
};

// Fills empty tables from every statetables.csv.
void LoadStateTables(StateTables& tables);
