/*
 * Turns the text rows of the map definition into brushes, objectives, forts and firing lines, and
 * reads the replacement roster. The field helpers cut each value off the front of the row, so the
 * order of the calls is the column order and must not change. Brushes and forts share one table
 * indexed by id, where a later row replaces an earlier one. Firing lines go into a list of their
 * own, and their fort keeps the indices and the summed capacity and damage.
 */
#include "game/map/MapRows.h"

#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/Options.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"
#include "game/map/BattleMap.h"
#include "game/map/RuleTableFiles.h"

#include <algorithm>
#include <cmath>

namespace {

FixedPos FixedField(std::string& row) {
    FixedPos out;
    return CsvReadFixed(row, out, ',');
}

FixedVec2 PointField(std::string& row) {
    // Read in a statement of its own, so that x is taken from the row before y.
    const FixedPos x = FixedField(row);
    return {x, FixedField(row)};
}

// Ids index the brush table directly, so an id that fails here must not be stored.
bool ValidBrushId(int32_t id, const char* what) {
    if (id >= 0 && id < kBrushCount) {
        return true;
    }
    Log("Map definition: %s id %d is outside 0-255; row skipped", what, id);
    return false;
}

std::string Localized(std::string name) {
    LocalizeText(name, false, true);
    return name;
}

// The density is a percentage: a spacing of 3 becomes 6 at 50 and, rounded up from 1.5, 2 at 200.
// Below 1 the result is kNoSpacing, which also avoids dividing by zero.
int32_t ScaledSpacing(int32_t spacing) {
    const int32_t density = OptionValue("densityfact");
    if (density < 1) {
        return kNoSpacing;
    }
    const float scaled =
        std::ceil(static_cast<float>(spacing) / (static_cast<float>(density) / 100.0f));
    // Compared while still a float, because converting a value too large for the integer is
    // undefined.
    return scaled >= static_cast<float>(kNoSpacing) ? kNoSpacing : static_cast<int32_t>(scaled);
}

uint8_t BrushFlags(std::string& row) {
    uint8_t flags = 0;
    flags |= TakeIntField(row) ? kBrushNoStanding : 0;
    flags |= TakeIntField(row) ? kBrushSolidTrees : 0;
    flags |= TakeIntField(row) ? kBrushFixedSpacing : 0;
    const int32_t detail = TakeIntField(row);
    flags |= detail == 1 ? kBrushDetailLow : (detail == 2 ? kBrushDetailHigh : 0);
    // The options are applied after all four fields are read, so the row is left at the same
    // column whatever they are.
    if (OptionValue("transall")) {
        flags &= static_cast<uint8_t>(~kBrushSolidTrees);
    }
    // Without this flag ReadBrushRow scales the brush's spacing by the density option.
    if (OptionValue("objlevel") == 0) {
        flags &= static_cast<uint8_t>(~kBrushFixedSpacing);
    }
    return flags;
}

void AddFiringLine(std::string& row) {
    const int32_t fortId = TakeIntField(row);
    // The range is tested before the lookup, so a bad id and an id that is no fort end in the same
    // log line.
    MapBrush* fort = fortId >= 0 && fortId < kBrushCount ? TheMap.Brush(fortId) : nullptr;
    if (!fort || !fort->IsFort()) {
        Log("Map definition: FIRING LINE names no fort (%d); row skipped", fortId);
        return;
    }
    FortLine line;
    line.fortId = fortId;
    line.capacity = TakeIntField(row);
    line.end1 = PointField(row);
    const FixedVec2 second = PointField(row);
    const FixedVec2 third = PointField(row);
    line.maxDamage = TakeIntField(row);
    line.dir = second - line.end1;
    // The length must be taken before dir is normalized. From (0, 0) to (3, 4) it is 5, and dir
    // then keeps only the direction.
    line.length = static_cast<int32_t>(FixedPos::ToInt(FixedVec2::Length(line.dir)));
    FixedVec2::Normalize(line.dir);
    line.facing = third - line.end1;
    FixedVec2::Normalize(line.facing);
    int32_t capacity = 0;
    int32_t maxDamage = 0;
    // Both sums go into temporaries, so on overflow the fort is unchanged and the line is not
    // added.
    if (__builtin_add_overflow(fort->capacity, line.capacity, &capacity) ||
        __builtin_add_overflow(fort->maxDamage, line.maxDamage, &maxDamage)) {
        Log("Map definition: FIRING LINE of fort %d overflows its capacity or damage; row skipped",
            fortId);
        return;
    }
    fort->capacity = capacity;
    fort->maxDamage = maxDamage;
    const auto index = static_cast<int32_t>(FortLines.size());
    // A slot of -1 is free. The index written is the position the line gets from the push_back
    // below.
    int32_t* free = std::find(std::begin(fort->fortLines), std::end(fort->fortLines), -1);
    if (free != std::end(fort->fortLines)) {
        *free = index;
    }
    FortLines.push_back(line);
}

void AddFort(std::string& row, std::string name) {
    auto fort = std::make_unique<MapBrush>();
    fort->name = Localized(std::move(name));
    fort->id = TakeIntField(row);
    if (!ValidBrushId(fort->id, "fort")) {
        return;
    }
    fort->fortValue = TakeIntField(row);
    fort->cover = TakeIntField(row);
    fort->fortX = FixedField(row);
    fort->fortY = FixedField(row);
    // 0 is a valid index into FortLines, so empty slots need -1.
    std::fill(std::begin(fort->fortLines), std::end(fort->fortLines), -1);
    fort->flags = kBrushFort;
    // Replaces whatever had this id, including an earlier fort with the capacity and damage its
    // lines had added.
    TheMap.brushes[static_cast<size_t>(fort->id)] = std::move(fort);
}

void ReadRosterRow(std::string row, std::vector<std::vector<std::vector<std::string>>>& table) {
    const int32_t side = TakeIntField(row);
    if (side < 1) {
        return;
    }
    const int32_t army = TakeIntField(row);
    if (side > 255 || army < 0 || army > 255) {
        Log("replroster.csv: side %d, army %d out of range; row skipped", side, army);
        return;
    }
    // Sides and armies are used as indices, so the lists grow to the number plus one: side 2, army
    // 3 needs at least 3 sides and 4 armies. Numbers skipped on the way are left as empty lists.
    if (table.size() <= static_cast<size_t>(side)) {
        table.resize(static_cast<size_t>(side) + 1);
    }
    auto& armies = table[static_cast<size_t>(side)];
    if (armies.size() <= static_cast<size_t>(army)) {
        armies.resize(static_cast<size_t>(army) + 1);
    }
    armies[static_cast<size_t>(army)].push_back(TakeTextField(row));
}

} // namespace

void ReadBrushRow(std::string row) {
    auto brush = std::make_unique<MapBrush>();
    brush->name = TakeTextField(row);
    brush->id = TakeIntField(row);
    if (!ValidBrushId(brush->id, "BRUSH")) {
        return;
    }
    brush->speedMod = FixedField(row);
    brush->spacing = TakeIntField(row);
    const FixedPos sight = FixedField(row);
    // The division drops the fraction, so 10 gives 3.
    brush->terrainValue = static_cast<int32_t>(static_cast<float>(TakeIntField(row)) / 3.0f);
    brush->cover = TakeIntField(row);
    brush->blocksLowDetail = TakeIntField(row);
    brush->flags = BrushFlags(row);
    for (std::string& name : brush->spriteNames) {
        name = TakeTextField(row);
    }
    // Has to follow BrushFlags, which decides whether the spacing from the row is kept as it is.
    if (!(brush->flags & kBrushFixedSpacing)) {
        brush->spacing = ScaledSpacing(brush->spacing);
    }
    // The cost is the inverse of the sight field: 250 gives 40. Zero or a negative value gives a
    // cost of zero instead of a division.
    brush->sightCost = sight.raw > 0 ? FixedDiv(FixedPos::FromInt(10000), sight) : FixedPos{};
    TheMap.brushes[static_cast<size_t>(brush->id)] = std::move(brush);
}

void ReadObjectiveRow(std::string row) {
    MapObjectivePt objective;
    objective.name = Localized(TakeTextField(row));
    objective.position = PointField(row);
    MapObjectives.push_back(std::move(objective));
}

void ReadFortRow(std::string row) {
    std::string first = TakeTextField(row);
    if (first == "FIRING LINE") {
        AddFiringLine(row);
    } else {
        AddFort(row, std::move(first));
    }
}

void LoadReplacementRoster() {
    FileSearch search;
    MakeFileSearch(nullptr, "replroster.csv", search, "Logistics\\", 0);
    CWMemFile file;
    std::string line;
    while (search.NextFile(file, false, nullptr)) {
        // Cleared for each copy, so the last one found supplies the whole roster, unlike the map
        // sections, whose rows add up over the copies.
        ReplacementRoster.clear();
        ReadTextLine(line, file, false);
        while (ReadTextLine(line, file, false) > 0) {
            if (!line.empty() && line[0] != ',') {
                ReadRosterRow(line, ReplacementRoster);
            }
        }
    }
    file.Close();
}
