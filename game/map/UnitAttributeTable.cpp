/*
 * Turns rows of level data into per-attribute level lists, then answers which level a raw value
 * falls in, where a level ends and what a unit's levels add up to in one modifier column.
 * LoadUnitAttributes sets the order: ReadRows for the file copies, then FinishLoading, which
 * settles the attribute numbers and derives topValue and usesColumn. LevelValue, ModifierSum and
 * AddToValue read those derived fields, so they are meaningful only afterwards. A unit's raw
 * values and levels stay in the caller's arrays, indexed by attribute number.
 */
#include "game/map/UnitAttributeTable.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/RuleTableFiles.h"

#include <algorithm>

namespace {

// Predefined number variables of the screens.
enum : int {
    kVarWeather = 8,
    kVarMoraleMin = 14,
    kVarMoraleMax = 15,
    kVarFatigueMin = 17,
    kVarFatigueMax = 18,
    kVarExpMax = 57,
};

// Whole percent to a fixed-point factor: a define of 150 becomes 1.5.
FixedPos Percent(const char* key) {
    return FixedPos::DivInt(FixedPos::FromInt(GetDefineInt(key, 0, "BattleDef")), 100);
}

// The fields are taken strictly from left to right, so the order of the calls is the column order
// of the row. The first number is read and dropped; a level's index comes from its row's position.
AttributeLevel ReadLevel(std::string& line) {
    AttributeLevel level;
    TakeIntField(line);
    level.threshold = static_cast<int16_t>(TakeIntField(line));
    level.name = TakeTextField(line);
    for (int16_t& modifier : level.modifiers)
        modifier = static_cast<int16_t>(TakeIntField(line));
    return level;
}

// Saturates instead of wrapping, so sums made in 64 bits can be handed on as 32-bit values.
int32_t ClampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

const UnitAttribute* UnitAttributeTable::At(int attribute) const {
    if (attribute < 0 || attribute >= Count())
        return nullptr;
    return &attributes[static_cast<size_t>(attribute)];
}

// Thresholds are inclusive upper bounds and the scan stops at the first match, so the levels must
// stand in ascending order. With thresholds 10, 20 and 30, value 10 gives level 0, 11 gives level
// 1 and 99 gives level 2.
int UnitAttributeTable::LevelOf(int attribute, int32_t value) const {
    const UnitAttribute* a = At(attribute);
    if (!a || a->levels.empty())
        return -1;
    const int count = static_cast<int>(a->levels.size());
    for (int n = 0; n < count; ++n) {
        if (a->levels[static_cast<size_t>(n)].threshold >= value)
            return n;
    }
    return count - 1;
}

int UnitAttributeTable::LevelValue(int attribute, int level) const {
    const UnitAttribute* a = At(attribute);
    if (!a || level < 0)
        return 0;
    if (level >= static_cast<int>(a->levels.size()))
        return a->topValue;
    return a->levels[static_cast<size_t>(level)].threshold;
}

// The returned pointer refers to a string inside the table, so it must not be kept across a reload
// or Clear. With `nameFlag` the level is not checked at all.
const char* UnitAttributeTable::LevelName(int level, int attribute, bool nameFlag) const {
    const UnitAttribute* a = At(attribute);
    if (!a) {
        Log("ERROR: Invalid Attribute: %u exist, %d requested.", static_cast<unsigned>(Count()),
            attribute);
        return nullptr;
    }
    if (nameFlag)
        return a->name.c_str();
    if (level < 0 || level >= static_cast<int>(a->levels.size())) {
        Log("ERROR: Invalid Attribute Level: %u exist, %d requested.",
            static_cast<unsigned>(a->levels.size()), level);
        return nullptr;
    }
    return a->levels[static_cast<size_t>(level)].name.c_str();
}

int UnitAttributeTable::LevelCount(int attribute) const {
    const UnitAttribute* a = At(attribute);
    return a ? static_cast<int>(a->levels.size()) : 0;
}

int UnitAttributeTable::LevelIndexByName(int attribute, const std::string& name) const {
    const UnitAttribute* a = At(attribute);
    if (!a)
        return -1;
    for (size_t n = 0; n < a->levels.size(); ++n) {
        if (EqualNoCase(a->levels[n].name, name))
            return static_cast<int>(n);
    }
    return -1;
}

// `levels` must hold at least Count() entries, because it is indexed by attribute number. A level
// of -1, as LevelOf returns for no level, is skipped by the range test.
int UnitAttributeTable::ModifierSum(int column, const int16_t* levels) const {
    if (column < 0 || column >= kModifierColumns || !levels)
        return 0;
    int sum = 0;
    for (size_t i = 0; i < attributes.size(); ++i) {
        const UnitAttribute& a = attributes[i];
        const int level = levels[i];
        if (a.usesColumn[static_cast<size_t>(column)] && level >= 0 &&
            level < static_cast<int>(a.levels.size()))
            sum += a.levels[static_cast<size_t>(level)].modifiers[static_cast<size_t>(column)];
    }
    return sum;
}

void UnitAttributeTable::AddToValue(int attribute, int16_t* raw, int32_t delta, int16_t* levels,
                                    int32_t bonus, int32_t cap) const {
    const UnitAttribute* a = At(attribute);
    if (!a || !raw || !levels)
        return;
    // Summed in 64 bits so that a large delta cannot overflow before the limits apply.
    int64_t value = int64_t{raw[attribute]} + delta;
    // The cap applies to the result, not to the delta: raw 80 with delta 5 and cap 50 ends at 50,
    // below where it started.
    if (cap != -1 && value > cap)
        value = cap;
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed. The result fits int16_t because topValue is one.
    value = std::clamp<int64_t>(value, 0, std::max<int64_t>(a->topValue, 0));
    raw[attribute] = static_cast<int16_t>(value);
    // The bonus moves the morale level but is not stored: raw 40 with delta 10 and bonus 5 stores
    // 50 and looks up the level for 55.
    const int64_t lookup = attribute == kAttrMorale ? value + bonus : value;
    levels[attribute] = static_cast<int16_t>(LevelOf(attribute, ClampToInt(lookup)));
}

void UnitAttributeTable::PublishRanges(int attribute, VariableStore& store) const {
    const int top = LevelValue(attribute, kTopLevel);
    if (attribute == kAttrMorale) {
        store.SetNumberByIndex(kVarMoraleMin, 0);
        store.SetNumberByIndex(kVarMoraleMax, top);
    } else if (attribute == kAttrFatigue) {
        store.SetNumberByIndex(kVarFatigueMin, 0);
        store.SetNumberByIndex(kVarFatigueMax, top);
    } else if (attribute == kAttrExperience) {
        store.SetNumberByIndex(kVarExpMax, top);
    }
}

// Draws a number around `loss` plus the base loss, raises it by the share of men lost, limits it
// and multiplies it by a negative direction factor. With CMBaseLoss 10, a draw of 6, half the men
// lost and CMPctMenRemainingMod 0.5, m is 6 + 10 * 0.5 * 0.5 = 8.5; a factor of -1.5 makes that
// -12.75, and -12.25 after the added half.
bool UnitAttributeTable::CombatLoss(int32_t menAtStart, int32_t menNow, int32_t& loss,
                                    FixedPos angle, bool rearOnly, bool noDirection) const {
    const int64_t base = int64_t{loss} + CMBaseLoss;
    FixedPos lostFraction;
    // Without a starting strength the fraction keeps its default and the division by zero is
    // avoided.
    if (menAtStart > 0) {
        lostFraction = FixedDiv(FixedPos::FromInt(ClampToInt(int64_t{menAtStart} - menNow)),
                                FixedPos::FromInt(menAtStart));
    }
    int32_t drawn = LoggedRand(ClampToInt(base - CMRandFact), ClampToInt(base + CMRandFact), 345);
    drawn = std::max(drawn, 1);
    FixedPos m =
        FixedPos::FromInt(drawn) +
        FixedMul(FixedMul(FixedPos::FromInt(CMBaseLoss), lostFraction), CMPctMenRemainingMod);
    if (m < FixedPos::FromInt(1))
        m = FixedPos::FromInt(1);
    // Applied after the lower limit, so CMBaseLoss wins if it is below 1.
    if (m > FixedPos::FromInt(CMBaseLoss))
        m = FixedPos::FromInt(CMBaseLoss);
    FixedPos factor = -CMPctFrontFire;
    if (!noDirection) {
        // Degrees, with the front arc wrapping around 0. Both tests are strict: exactly 75, 135,
        // 225 and 285 belong to neither arc and count as flank when `rearOnly` is off.
        const bool front = angle < FixedPos::FromInt(75) || angle > FixedPos::FromInt(285);
        const bool rear = angle > FixedPos::FromInt(135) && angle < FixedPos::FromInt(225);
        if (rearOnly && front)
            factor = -CMPctRearFire;
        else if (!rearOnly && rear)
            factor = -CMPctRearFire;
        else if (!rearOnly && !front)
            factor = -CMPctFlankFire;
    }
    const FixedPos change = FixedMul(m, factor) + FixedPos::FromDouble(0.5);
    loss = ClampToInt(FixedPos::ToInt(change));
    return factor != -CMPctFrontFire;
}

// Level rows belong to the latest NEW row of the same file; `current` starts at -1 again for each
// copy, so a copy cannot continue an attribute opened by the one before.
void UnitAttributeTable::ReadRows(CWFile& file) {
    int current = -1;
    std::string line;
    while (ReadTableRow(file, line)) {
        if (line.compare(0, 3, "NEW") == 0) {
            TakeTextField(line);
            UnitAttribute fresh;
            fresh.name = TakeTextField(line);
            const auto same = std::find_if(attributes.begin(), attributes.end(), [&](auto& a) {
                return EqualNoCase(a.name, fresh.name);
            });
            // Taken before push_back, which may invalidate `same`. For a new name it equals the
            // old size, which is the index the pushed attribute gets.
            current = static_cast<int>(same - attributes.begin());
            if (same == attributes.end())
                attributes.push_back(std::move(fresh));
            else
                *same = std::move(fresh);
            continue;
        }
        if (current < 0) {
            Log("unitattributes.csv: level row before any NEW row skipped: %s", line.c_str());
            continue;
        }
        attributes[static_cast<size_t>(current)].levels.push_back(ReadLevel(line));
    }
}

void UnitAttributeTable::FinishLoading() {
    // Must come first: back() below needs a level to exist. Dropping an entry also moves the later
    // ones down, so attribute numbers are final only from here on.
    std::erase_if(attributes, [](const UnitAttribute& a) { return a.levels.empty(); });
    for (UnitAttribute& a : attributes) {
        a.topValue = a.levels.back().threshold;
        for (const AttributeLevel& level : a.levels) {
            for (size_t c = 0; c < kModifierColumns; ++c)
                a.usesColumn[c] = a.usesColumn[c] || level.modifiers[c] != 0;
        }
    }
}

void UnitAttributeTable::ReadBattleDefines() {
    CMRandFact = GetDefineInt("CMRandFact", 0, "BattleDef");
    CMBaseLoss = GetDefineInt("CMBaseLoss", 0, "BattleDef");
    CMPctRearFire = Percent("CMPctRearFire");
    CMPctFrontFire = Percent("CMPctFrontFire");
    CMPctFlankFire = Percent("CMPctFlankFire");
    CMPctMenRemainingMod = Percent("CMPctMenRemainingMod");
}

void LoadUnitAttributes(UnitAttributeTable& table) {
    ForEachRuleCopy("unitattributes.csv", [&](CWFile& file) { table.ReadRows(file); });
    table.FinishLoading();
    if (App.variables && table.Count() > 0) {
        // 100000 exceeds what an int16_t threshold can hold, so LevelOf falls through to the last
        // level's index. That index is at least 0 here, as FinishLoading has dropped attributes
        // without levels.
        const int top = table.LevelOf(kAttrWeather, 100000);
        if (App.variables->GetNumberByIndex(kVarWeather, 0) > top)
            App.variables->SetNumberByIndex(kVarWeather, top);
    }
    table.ReadBattleDefines();
}
