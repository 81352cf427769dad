// Reading drills.csv: formation header lines, their grids, and the anchor,
// side and mirror partner of every slot worked out from the grid.
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"
#include "game/map/RuleTableFiles.h"
#include "game/units/FormationTable.h"

#include <algorithm>

namespace {

// The numbers of a formation's grid (0 = empty) and where each number stands.
struct DrillGrid {
    int rows = 0;
    int columns = 0;
    // Row by row: the cell at row r and column c has index r * columns + c.
    std::vector<int16_t> cells;
    // These three arrays are indexed by the number written in the grid, which starts at 1, hence
    // the extra entry. Slots count from 0, so number n belongs to slot n - 1.
    std::array<int, kMaxSlots + 1> rowOf{};
    std::array<int, kMaxSlots + 1> columnOf{};
    std::array<bool, kMaxSlots + 1> seen{};

    // Outside the grid the answer is -1, which differs from the 0 of an empty cell: Search walks
    // on over empty cells and stops at the edge.
    int At(int r, int c) const {
        if (r < 0 || c < 0 || r >= rows || c >= columns)
            return -1;
        return cells[static_cast<size_t>(r * columns + c)];
    }
};

// The parenthesised group in front of a cell's number.
struct CellGroup {
    FixedPos depth;
    FixedPos side;
    uint8_t spriteSet = 0;
    int16_t angle = 0;
    std::string subName;
    uint8_t unitTypeOnly = 0;
    uint8_t snapSlot = 0;
};

FixedPos FixedFromText(std::string text) {
    FixedPos value;
    return CsvReadFixed(text, value, ',');
}

int IntFromText(const std::string& text) {
    std::string copy = text;
    return TakeIntField(copy);
}

// Splits "(group)number" into the group and the number text.
CellGroup ReadCell(const std::string& text, std::string& numberText) {
    // For "(2-3)7" the depth is 2, the side is 3 and the number text is "7". A dash separates
    // fields, so no field can hold a negative value. Without a closing bracket the whole rest is
    // the group and the number text is empty.
    CellGroup group;
    numberText = text;
    if (text.empty() || text[0] != '(')
        return group;
    const size_t close = text.find(')');
    const std::string inner =
        text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    numberText = close == std::string::npos ? std::string() : text.substr(close + 1);
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        const size_t dash = inner.find('-', start);
        fields.push_back(inner.substr(start, dash == std::string::npos ? dash : dash - start));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    // Fields left out at the end become empty texts and extra ones are dropped, so the seven reads
    // below are always in range.
    fields.resize(7);
    group.depth = FixedFromText(fields[0]);
    group.side = FixedFromText(fields[1]);
    group.spriteSet = static_cast<uint8_t>(IntFromText(fields[2]));
    group.angle = static_cast<int16_t>(IntFromText(fields[3]));
    group.subName = fields[4];
    group.unitTypeOnly = static_cast<uint8_t>(IntFromText(fields[5]));
    group.snapSlot = static_cast<uint8_t>(IntFromText(fields[6]));
    return group;
}

// A yard value above 0 as world units; 0 otherwise.
FixedPos ExplicitOffset(FixedPos yards) {
    return yards > FixedPos{} ? FixedMul(yards, UnitsPerYard) : FixedPos{};
}

FixedPos SpacingField(std::string& line, bool& addsExtent) {
    const std::string text = TakeTextField(line);
    // A plus sign anywhere in the field makes SlotPosition add the extra distance its caller
    // passes, for slots that hold a sub-formation.
    addsExtent = text.find('+') != std::string::npos;
    return FixedMul(FixedFromText(text), UnitsPerYard);
}

bool TakeFlag(std::string& line) {
    return TakeIntField(line) != 0;
}

int GridCount(const FormationDef& def, int value, const char* what) {
    if (value >= kMaxSlots)
        Log("Formation: %s, to many %s HAS:%d MAX:%d", def.name.c_str(), what, value,
            kMaxGridCells);
    // Only negative counts are corrected here. ReadDrills limits the grid itself, while ReadGrid
    // still needs the full row count to get past all the lines.
    return std::max(value, 0);
}

FormationDef ReadHeader(std::string& line, int& rows, int& columns) {
    FormationDef def;
    // Each Take call removes one field from the front of the line, so the order of these
    // statements is the column order of the table. The first column is thrown away. The name comes
    // before the counts because GridCount logs it.
    TakeTextField(line);
    def.name = TrimText(TakeKeyField(line));
    rows = GridCount(def, TakeIntField(line), "rows");
    columns = GridCount(def, TakeIntField(line), "columns");
    def.depthSpacing = SpacingField(line, def.depthAddsExtent);
    def.sideSpacing = SpacingField(line, def.sideAddsExtent);
    def.defaultSubName = TakeTextField(line);
    def.keepFormation = TakeFlag(line);
    def.canWheel = TakeFlag(line);
    def.firingFormation = TakeFlag(line);
    def.speedModifier = TakeFixedField(line);
    def.aboutFaceFigure = TakeIntField(line);
    def.secondName = TakeTextField(line);
    def.aiDistance = TakeFixedField(line);
    def.fireModifier = TakeIntField(line);
    def.stateModifier = TakeIntField(line);
    def.switchWhileMoving = TakeFlag(line);
    def.holdInMelee = TakeFlag(line);
    def.coversFlanks = TakeFlag(line);
    def.noLyingDown = TakeFlag(line);
    return def;
}

void PlaceSlot(FormationDef& def, DrillGrid& grid, int number, int r, int c,
               const CellGroup& group) {
    // A repeated number is logged and the later cell wins: its row, column and slot values replace
    // the earlier ones.
    if (grid.seen[static_cast<size_t>(number)])
        Log("Repeated Form Index %s:%d", def.name.c_str(), number);
    grid.seen[static_cast<size_t>(number)] = true;
    grid.rowOf[static_cast<size_t>(number)] = r;
    grid.columnOf[static_cast<size_t>(number)] = c;
    grid.cells[static_cast<size_t>(r * grid.columns + c)] = static_cast<int16_t>(number);
    FormationSlot& slot = def.slots[static_cast<size_t>(number - 1)];
    // An offset of 0 means none was given; DepthOffset and SideOffset then use the formation's
    // spacing times the step count.
    slot.depthOffset = ExplicitOffset(group.depth);
    slot.sideOffset = ExplicitOffset(group.side);
    slot.spriteSet = group.spriteSet;
    slot.angle = group.angle;
    slot.unitTypeOnly = group.unitTypeOnly;
    slot.snapSlot = group.snapSlot;
    // Removes the name an earlier cell with this number may have left, so a slot has at most one
    // entry for ResolveNames.
    std::erase_if(def.slotSubNames, [&](const auto& entry) { return entry.first == number - 1; });
    if (!group.subName.empty())
        def.slotSubNames.emplace_back(number - 1, group.subName);
    // This is the highest number placed, not the number of filled cells, so gaps count too;
    // LinkSlots logs them.
    def.slotCount = std::max(def.slotCount, number);
}

// Reads `rows` grid lines (always consumed); cells past the limits are not
// read. Returns the sum of the step distances for the mean spacing.
FixedPos ReadGrid(CWFile& file, FormationDef& def, DrillGrid& grid, int rows) {
    FixedPos sum;
    std::string line;
    std::string numberText;
    for (int r = 0; r < rows && file.Tell() < file.Size(); ++r) {
        ReadTextLine(line, file, false);
        // The row limit is tested here and not in the outer loop, so surplus lines are still read
        // and the file stands at the next header afterwards.
        for (int c = 0; r < grid.rows && c < grid.columns; ++c) {
            const std::string text = TakeTextField(line);
            const CellGroup group = ReadCell(text, numberText);
            const int number = IntFromText(numberText);
            if (text.empty() || number < 0 || number > kMaxSlots)
                continue;
            // Each accepted cell adds one depth and one side distance, which is why ReadDrills
            // divides by twice the slot count. With spacings of 2 and 4 yards and three plain
            // slots, the sum is 18 yards and the mean 18 / 6 = 3.
            sum += group.depth > FixedPos{} ? ExplicitOffset(group.depth) : def.depthSpacing;
            sum += group.side > FixedPos{} ? ExplicitOffset(group.side) : def.sideSpacing;
            if (number >= 1)
                PlaceSlot(def, grid, number, r, c, group);
        }
    }
    return sum;
}

// Looks from (r, c) along (dr, dc) for the first cell that counts; it is the
// anchor when its number is below `number`. `firstOnly` looks at one cell;
// `passHigher` passes over cells with higher numbers.
bool Search(const DrillGrid& grid, int r, int c, int dr, int dc, int number, bool firstOnly,
            bool passHigher, FormationSlot& slot, char direction) {
    // In a row "3 0 2 1", number 3 looking toward higher columns passes the empty cell and meets 2
    // at k = 2. It gets anchor slot 1, step count 2 and the direction handed in.
    for (int k = 1;; ++k) {
        const int v = grid.At(r + dr * k, c + dc * k);
        if (v < 0 || (firstOnly && k > 1))
            return false;
        if (v == 0 || (passHigher && v > number))
            continue;
        // A higher number ends the search unless `passHigher` is set, and an equal one ends it in
        // either case. An anchor thus always has a lower number than its slot, which Extent relies
        // on.
        if (v >= number)
            return false;
        slot.anchorSlot = static_cast<uint8_t>(v - 1);
        slot.stepCount = static_cast<uint8_t>(k);
        slot.direction = direction;
        return true;
    }
}

bool FindAnchor(const DrillGrid& grid, int r, int c, int number, FormationSlot& slot) {
    // The cell directly above comes first, whatever stands beside the slot.
    if (Search(grid, r, c, -1, 0, number, true, false, slot, 'B'))
        return true;
    // All four directions are tried without passing higher numbers before any is tried with
    // passing them. Within a round the order decides: with lower numbers on both sides, the one at
    // the lower column wins and the slot gets 'R'.
    for (const bool passHigher : {false, true}) {
        if (Search(grid, r, c, 0, -1, number, false, passHigher, slot, 'R') ||
            Search(grid, r, c, 0, 1, number, false, passHigher, slot, 'L') ||
            Search(grid, r, c, 1, 0, number, false, passHigher, slot, 'A') ||
            Search(grid, r, c, -1, 0, number, false, passHigher, slot, 'B'))
            return true;
    }
    return false;
}

void PairMirrorSlots(FormationDef& def, const DrillGrid& grid, int leaderColumn) {
    for (int r = 0; r < grid.rows; ++r) {
        // Works as a stack, so the innermost left slot pairs with the first one right of the
        // leader. In the row "5 3 1 2 4", numbers 3 and 2 become partners, then 5 and 4. Slots
        // without a counterpart are left as they are.
        std::vector<int> left;
        for (int c = 0; c < grid.columns; ++c) {
            const int v = grid.At(r, c);
            if (v <= 0 || c == leaderColumn)
                continue;
            if (c < leaderColumn) {
                left.push_back(v - 1);
            } else if (!left.empty()) {
                def.slots[static_cast<size_t>(v - 1)].partnerSlot =
                    static_cast<uint8_t>(left.back());
                def.slots[static_cast<size_t>(left.back())].partnerSlot =
                    static_cast<uint8_t>(v - 1);
                left.pop_back();
            }
        }
    }
}

void LinkSlots(FormationDef& def, const DrillGrid& grid) {
    // The leader is its own anchor, and its 'F' matches no direction in SlotPosition, so its place
    // has to come from the caller.
    def.slots[0].anchorSlot = 0;
    def.slots[0].direction = 'F';
    def.slots[0].side = 'B';
    const int leaderColumn = grid.columnOf[1];
    for (int s = 1; s < def.slotCount; ++s) {
        const size_t number = static_cast<size_t>(s + 1);
        if (!grid.seen[number]) {
            Log("Missing Form Index %s:%d", def.name.c_str(), s + 1);
            continue;
        }
        FormationSlot& slot = def.slots[static_cast<size_t>(s)];
        const int c = grid.columnOf[number];
        slot.side = c < leaderColumn ? 'L' : c == leaderColumn ? 'B' : 'R';
        if (!FindAnchor(grid, grid.rowOf[number], c, s + 1, slot))
            Log("Bad Formation %s:%d", def.name.c_str(), s + 1);
    }
    if (def.aboutFaceFigure >= 1)
        PairMirrorSlots(def, grid, leaderColumn);
}

} // namespace

void FormationTable::ReadDrills(CWFile& file) {
    std::string line;
    // The first line of the file is read and dropped before the table rows start.
    ReadTextLine(line, file, false);
    while (ReadTableRow(file, line)) {
        int rows = 0;
        int columns = 0;
        FormationDef def = ReadHeader(line, rows, columns);
        DrillGrid grid;
        grid.rows = std::min(rows, kMaxGridCells);
        grid.columns = std::min(columns, kMaxGridCells);
        grid.cells.assign(static_cast<size_t>(grid.rows * grid.columns), 0);
        const FixedPos sum = ReadGrid(file, def, grid, rows);
        // A formation without slots would divide by zero, so it keeps its default mean spacing.
        if (def.slotCount >= 1)
            def.meanSpacing = FixedDiv(FixedPos::DivInt(sum, 2 * def.slotCount), UnitsPerYard);
        LinkSlots(def, grid);
        const auto known = ids.find(def.name);
        // A name read again keeps its id and replaces the old definition in place, so ids already
        // handed out still fit. In this way a later copy of the table overrides an earlier one.
        def.id = known == ids.end() ? static_cast<int32_t>(formations.size()) : known->second;
        if (known == ids.end()) {
            ids.emplace(def.name, def.id);
            formations.push_back(std::move(def));
        } else {
            formations[static_cast<size_t>(def.id)] = std::move(def);
        }
    }
}

void FormationTable::ResolveNames() {
    for (FormationDef& def : formations) {
        def.defaultSubFormation = IdByName(def.defaultSubName);
        // The result is not kept; the call only logs a second name that is not in the table.
        IdByName(def.secondName);
        for (const auto& [slot, name] : def.slotSubNames) {
            const int id = IdByName(name);
            // Stored as id + 1 so that 0 can mean "use the default": id 4 is stored as 5 and
            // SlotFormation turns it back into 4. From id 255 on the value no longer fits the byte
            // and 0 is stored.
            def.slots[static_cast<size_t>(slot)].subFormation =
                id >= 0 && id < 255 ? static_cast<uint8_t>(id + 1) : 0;
        }
    }
}
