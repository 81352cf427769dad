/*
 * Reads the munitions and fire tables and answers lookups on them. Munitions are numbered by their
 * place in the list; fire tables by the order in which their names first appear, with their values
 * in one sorted map where each table owns a block of 100 keys. Spread builds on FireTableValue,
 * which fills gaps from neighbouring entries of the same table, to turn a distance into the size
 * of the area a round may hit.
 */
#include "game/map/ArtyTables.h"

#include "game/app/shared/LocalizeText.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/fixed/SaturatingFixed.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/RuleTableFiles.h"

#include <algorithm>

namespace {

constexpr int kEntriesPerTable = 100;

FixedPos InWorldUnits(FixedPos yards) {
    return FixedMul(yards, UnitsPerYard);
}

Munition ReadMunition(std::string& line) {
    Munition m;
    m.name = TakeKeyField(line);
    // LocalizeText works in place, so it gets the display name, and the key in name stays usable
    // for lookups.
    m.displayName = m.name;
    LocalizeText(m.displayName, false, true);
    m.effectSpriteName = TakeTextField(line);
    m.impactPuff = TakeIntField(line) != 0;
    m.explodes = TakeIntField(line) != 0;
    m.minRange = InWorldUnits(TakeFixedField(line));
    m.maxRange = InWorldUnits(TakeFixedField(line));
    m.minRangeSq = FixedMul(m.minRange, m.minRange);
    m.maxRangeSq = FixedMul(m.maxRange, m.maxRange);
    // Scaled by 1000 into per mille and rounded up: 0.25 becomes 250.
    m.effectChance = WholeRoundedUp(TakeFixedField(line), 1000);
    m.maxCasualties = TakeIntField(line);
    m.moraleHit = TakeIntField(line);
    m.gunHitPercent = TakeIntField(line);
    m.caissonPercent = TakeIntField(line);
    m.spreadAngle = TakeFixedField(line);
    m.canisterValue = TakeFixedField(line);
    m.soundName = TakeTextField(line);
    return m;
}

} // namespace

void ArtyTables::Load() {
    // Names and values of the fire tables are not emptied: on a repeated load a known table keeps
    // its number and its rows overwrite the stored values.
    munitions.clear();
    ForEachRuleCopy("munitions.csv", [&](CWFile& file) { ReadMunitionRows(file); });
    ForEachRuleCopy("artytables.csv", [&](CWFile& file) { ReadFireTableRows(file); });
}

void ArtyTables::ReadMunitionRows(CWFile& file) {
    std::string line;
    ReadTextLine(line, file, false);
    while (ReadTableRow(file, line)) {
        const size_t position = ReplaceOrAppendByName(munitions, ReadMunition(line));
        // A freshly read munition has index 0, so its place is filled in once it is known.
        // MunitionIndexByName returns this field.
        munitions[position].index = static_cast<int32_t>(position);
    }
}

void ArtyTables::ReadFireTableRows(CWFile& file) {
    std::string line;
    ReadTextLine(line, file, false);
    while (ReadTableRow(file, line)) {
        TakeTextField(line);
        const std::string name = TakeKeyField(line);
        const int32_t entry = TakeIntField(line);
        // An entry of 100 would land in the next table's block: table 1 gives 1 x 100 + 100 = 200,
        // which is entry 0 of table 2.
        if (entry < 0 || entry >= kEntriesPerTable) {
            Log("artytables.csv: entry %d of %s outside 0-99, row skipped", entry, name.c_str());
            continue;
        }
        TakeTextField(line);
        TakeTextField(line);
        const FixedPos value = TakeFixedField(line);
        auto known = std::find(fireTableNames.begin(), fireTableNames.end(), name);
        // A table gets its number with its first accepted row. Inserting can move the names in
        // memory, so the iterator is taken anew from insert.
        if (known == fireTableNames.end())
            known = fireTableNames.insert(known, name);
        const int32_t table = static_cast<int32_t>(known - fireTableNames.begin());
        fireValues[table * kEntriesPerTable + entry] = value;
    }
}

int ArtyTables::MunitionIndexByName(const std::string& name) const {
    std::string key = name;
    StrToUpper(key);
    for (const Munition& m : munitions) {
        if (m.name == key)
            return m.index;
    }
    if (!name.empty())
        Log("Ammunition not found! - %s\n", name.c_str());
    return -1;
}

const Munition* ArtyTables::MunitionAt(int number) const {
    if (number < 0 || number >= MunitionCount())
        return nullptr;
    return &munitions[static_cast<size_t>(number)];
}

int ArtyTables::MunitionKindByName(const std::string& name) {
    static const char* const kNames[kMunitionKinds] = {"Cannister", "Shell", "Shrapnel", "Solid"};
    for (int kind = 0; kind < kMunitionKinds; ++kind) {
        if (EqualNoCase(name, kNames[kind]))
            return kind;
    }
    return -1;
}

// The number is the position in fireTableNames and also forms the keys of fireValues, so that list
// may grow at its end but must not be reordered.
int ArtyTables::FireTableIndex(const std::string& name) const {
    std::string key = name;
    StrToUpper(key);
    const auto found = std::find(fireTableNames.begin(), fireTableNames.end(), key);
    if (found == fireTableNames.end()) {
        Log("ERROR: %s not found in the artytables.csv file.", name.c_str());
        return 0;
    }
    return static_cast<int>(found - fireTableNames.begin());
}

FixedPos ArtyTables::FireTableValue(int table, int entry) const {
    if (table < 0 || table >= static_cast<int>(fireTableNames.size()))
        return {};
    const int32_t base = table * kEntriesPerTable;
    // Keeps the key inside this table's block, whatever level the caller passes.
    entry = std::clamp(entry, 0, kEntriesPerTable - 1);
    const auto exact = fireValues.find(base + entry);
    if (exact != fireValues.end())
        return exact->second;
    // The insert reports whether the key is new, which limits the message to one for each gap.
    if (loggedMissing_.insert(base + entry).second)
        Log("artytables.csv: %s has no entry %d",
            fireTableNames[static_cast<size_t>(table)].c_str(), entry);
    // With entries 3 and 7 stored in table 1, asking for 5 finds key 107 here and takes 103 just
    // before it. Asking for 1 finds 103; the key before it is below 100 and belongs to another
    // table, so 103 itself is used.
    auto above = fireValues.lower_bound(base + entry);
    if (above != fireValues.begin() && std::prev(above)->first >= base)
        return std::prev(above)->second;
    if (above != fireValues.end() && above->first < base + kEntriesPerTable)
        return above->second;
    return {};
}

// The table value is the diameter as a percentage of the range. A value of 5 at 400 yards gives
// the diameter 20, the radius 10 and an area of about 314 square yards.
FireSpread ArtyTables::Spread(FixedPos distance, int table, int entry) const {
    const FixedPos yards = FixedDiv(distance, UnitsPerYard);
    const FixedPos d =
        FixedPos::DivInt(FixedMulSaturated(FireTableValue(table, entry), yards), 100);
    const FixedPos half = FixedPos::DivInt(d, 2);
    return {FixedMulSaturated(FixedPi, FixedMulSaturated(half, half)), d};
}
