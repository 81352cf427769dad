/*
 * Reads the fatigue, elevation and melee sections of the rule files into tables and looks values
 * up in them, with two further tables built in. ReadCopy works as a small state machine: a title
 * line opens a section, the lines after it are its rows, and a line starting with a comma closes
 * it. Lookups check their indices and give 0 outside a table, so missing rows do no harm.
 */
#include "game/units/StateTables.h"

#include "game/foundation/files/PathText.h"
#include "game/foundation/fixed/SaturatingFixed.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/tables/NumberText.h"
#include "game/foundation/tables/TextLines.h"
#include "game/map/RuleTableFiles.h"

#include <algorithm>
#include <climits>

namespace {

enum class Section { None, Fatigue, Elevation, Melee };

constexpr int kRangeBandRows = 4;
constexpr int kRangeBandColumns = 10;
constexpr int32_t kRangeBandThresholds[kRangeBandRows] = {450, 600, 750, 900};

struct PercentRange {
    int16_t low;
    int16_t high;
};

// clang-format off
constexpr PercentRange kRandomRanges[7][6] = {
    {{100, 110}, {250, 300}, {90, 110}, {80, 301}, {10, 101},  {100, 1000}},
    {{100, 120}, {250, 400}, {90, 110}, {70, 250}, {100, 101}, {100, 2000}},
    {{100, 130}, {250, 500}, {90, 110}, {50, 210}, {200, 210}, {100, 3000}},
    {{100, 140}, {250, 600}, {90, 110}, {10, 201}, {200, 220}, {100, 6000}},
    {{100, 150}, {250, 700}, {90, 110}, {1, 10},   {200, 330}, {100, 7000}},
    {{100, 160}, {250, 800}, {90, 110}, {2, 20},   {200, 330}, {100, 8000}},
    {{100, 170}, {250, 900}, {90, 110}, {3, 30},   {200, 430}, {100, 9000}},
};
// clang-format on

Section SectionNamed(const std::string& field) {
    if (EqualNoCase(field, "TABLEFATIGUE"))
        return Section::Fatigue;
    if (EqualNoCase(field, "TABLEELEVATION"))
        return Section::Elevation;
    return EqualNoCase(field, "TABLEMELEE") ? Section::Melee : Section::None;
}

int16_t TakeShort(std::string& line) {
    return static_cast<int16_t>(TakeIntField(line));
}

FixedPos Yards(int16_t value) {
    return FixedMul(FixedPos::FromInt(value), UnitsPerYard);
}

} // namespace

void StateTables::Clear() {
    fatigueRows.clear();
    stateGrid.clear();
    elevation = {};
}

int16_t StateTables::Fatigue(int row, int state) const {
    if (row < 0 || row >= static_cast<int>(fatigueRows.size()) || state < 0 ||
        state >= kUnitStateCodes)
        return 0;
    return fatigueRows[static_cast<size_t>(row)][static_cast<size_t>(state)];
}

int32_t StateTables::FatigueChange(int state, int row, int32_t terrain, int32_t modifier) const {
    // The three rows from `row` on; a row past the int range reads as missing.
    const auto at = [&](int step) {
        // Tested before adding, since row + step would overflow near the int limit.
        return row > INT32_MAX - step ? int16_t{0} : Fatigue(row + step, state);
    };
    // The 64-bit sum holds the largest products. Cells 5, 2 and -1 with terrain 3 and modifier 4
    // give 5 + 6 - 4 = 7.
    const int64_t change = int64_t{at(0)} + int64_t{terrain} * at(1) + int64_t{modifier} * at(2);
    return static_cast<int32_t>(std::clamp<int64_t>(change, INT32_MIN, INT32_MAX));
}

int32_t StateTables::StateGridValue(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(stateGrid.size()))
        return 0;
    const std::vector<int16_t>& cells = stateGrid[static_cast<size_t>(row)];
    if (column < 0 || column >= static_cast<int>(cells.size()))
        return 0;
    return cells[static_cast<size_t>(column)];
}

int32_t StateTables::ElevationModifier(FixedPos a, FixedPos b, FixedPos distanceSq) const {
    const FixedPos h = FixedAbs(b - a);
    if (h < FixedMul(FixedPos::FromInt(10), UnitsPerYard))
        return 0;
    size_t r = 1;
    // Finds the first row whose height threshold lies above the difference: with 20 and 40 yards
    // in rows 1 and 2, a difference of 30 takes row 2. The last row takes all greater heights, and
    // the thresholds must rise down the table.
    while (r < kElevationRows - 1 && !(Yards(elevation[r][0]) > h))
        ++r;
    size_t c = 1;
    // Columns go in pairs, so c moves by two over the odd ones and stops at 17 at the latest,
    // which keeps c + 1 inside the 19 columns.
    while (c < kElevationColumns - 2) {
        const FixedPos limit = Yards(elevation[0][c]);
        // Compares squares because the caller passes a squared distance; the saturated product
        // keeps a huge threshold from wrapping to a small one.
        if (FixedMulSaturated(limit, limit) > distanceSq)
            break;
        c += 2;
    }
    // The odd column of the pair serves a higher b, the even one a lower b. Equal heights have
    // already returned 0.
    return b > a ? elevation[r][c] : elevation[r][c + 1];
}

int32_t StateTables::RangeBandValue(int32_t value, int index) {
    if (index < 0 || index >= kRangeBandColumns)
        return 0;
    int row = 0;
    // Stops at the last row, so values of 750 and above share it. A value of 500 with index 2
    // passes 450 but not 600, landing in row 1: 20 * 2 + 10 * 2 = 60.
    while (row < kRangeBandRows - 1 && kRangeBandThresholds[row] <= value)
        ++row;
    return 20 * (row + 1) + 10 * index;
}

FixedPos StateTables::RandomTableFactor(int row, int column) {
    if (row < 0 || row >= 7 || column < 0 || column >= 6)
        return {};
    // Draws a random number on each call; a percentage of 150 becomes the factor 1.5.
    return FixedPos::DivInt(FixedPos::FromInt(RandomTablePercent(row, column)), 100);
}

int32_t StateTables::RandomTablePercent(int row, int column) {
    if (row < 0 || row >= 7 || column < 0 || column >= 6)
        return 0;
    const PercentRange range = kRandomRanges[row][column];
    return LoggedRand(range.low, range.high, 73);
}

void StateTables::ReadCopy(CWFile& file) {
    std::string line;
    ReadTextLine(line, file, false);
    Section open = Section::None;
    size_t elevationRow = 0;
    while (file.Tell() < file.Size()) {
        ReadTextLine(line, file, false);
        // An empty first field closes the section. Titles are looked for only while none is open,
        // so two sections need such a line between them.
        if (!line.empty() && line[0] == ',') {
            open = Section::None;
            continue;
        }
        std::string first = TakeTextField(line);
        if (open == Section::None) {
            // An unknown title leaves no section open, and the following lines are passed over
            // until a known one comes.
            open = SectionNamed(first);
            if (open == Section::Fatigue)
                fatigueRows.clear();
            else if (open == Section::Melee)
                stateGrid.clear();
            else if (open == Section::Elevation)
                elevation = {};
            elevationRow = 0;
        } else if (open == Section::Fatigue) {
            // The first field of a fatigue row is taken off above and not stored; the 13 values
            // follow it.
            auto& row = fatigueRows.emplace_back();
            for (int16_t& v : row)
                v = TakeShort(line);
        } else if (open == Section::Elevation) {
            // Lines past the tenth are ignored.
            if (elevationRow >= kElevationRows)
                continue;
            auto& row = elevation[elevationRow++];
            // Here the first field is kept, as it holds the row's height threshold.
            row[0] = static_cast<int16_t>(DecimalToInt(first.c_str()));
            for (size_t c = 1; c < kElevationColumns; ++c)
                row[c] = TakeShort(line);
        } else if (DecimalToInt(first.c_str()) >= 0) {
            // Rows are numbered by their order in the file, not by their first field; a negative
            // first field drops the line.
            auto& row = stateGrid.emplace_back();
            while (!line.empty()) {
                const int16_t v = TakeShort(line);
                // -1 marks the end of a row, so rows may differ in length and the value itself is
                // not stored.
                if (v == -1)
                    break;
                row.push_back(v);
            }
        }
    }
}

void LoadStateTables(StateTables& tables) {
    // A later copy replaces only the sections it opens; a copy with just a melee section keeps the
    // fatigue rows read before it.
    ForEachRuleCopy("statetables.csv", [&](CWFile& file) { tables.ReadCopy(file); });
}
