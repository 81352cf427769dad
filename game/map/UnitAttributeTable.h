// The graded unit attributes of unitattributes.csv (weather, experience,
// fatigue, morale ...): per attribute its levels, each level with the highest
// raw value it takes and 33 modifier columns that the unit rules sum over a
// unit's levels; and the combat-loss constants of the "BattleDef" defines.
#pragma once
#include "game/foundation/files/CWFile.h"
#include "game/foundation/fixed/FixedPos.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VariableStore;

constexpr int kModifierColumns = 33;

// Attribute numbers with fixed roles.
enum AttributeNumber : int {
    kAttrWeather = 0,
    kAttrStyle = 5,
    kAttrExperience = 6,
    kAttrFatigue = 7,
    kAttrMorale = 8,
};

// Past every level and raw value the tables hold: LevelValue there gives an
// attribute's top value, LevelOf its last level.
constexpr int kTopLevel = 10000;

struct AttributeLevel {
    // The highest raw value that still falls into this level.
    int16_t threshold = 0;
    std::array<int16_t, kModifierColumns> modifiers{};
    std::string name;
};

struct UnitAttribute {
    // The last level's threshold: the highest raw value.
    int16_t topValue = 0;
    // Column c is used when any level has a non-zero modifier in it.
    std::array<bool, kModifierColumns> usesColumn{};
    std::string name;
    std::vector<AttributeLevel> levels;
};

class UnitAttributeTable {
public:
    void Clear() { attributes.clear(); }
    int Count() const { return static_cast<int>(attributes.size()); }
    // The first level whose threshold is at least the value, else the last;
    // -1 for an attribute without levels or outside the table.
    int LevelOf(int attribute, int32_t value) const;
    // The threshold of level n: 0 below level 0, the top value past the last.
    int LevelValue(int attribute, int level) const;
    // The attribute's name with `nameFlag`, else the name of the level; null
    // (logged) for a number outside the table.
    const char* LevelName(int level, int attribute, bool nameFlag) const;
    int LevelCount(int attribute) const;
    // The first level of that name (any case), else -1.
    int LevelIndexByName(int attribute, const std::string& name) const;
    // Modifier `column` summed over the attributes that use it at the unit's
    // levels (one per attribute); levels outside an attribute add nothing.
    int ModifierSum(int column, const int16_t* levels) const;
    // Adds delta to the raw value (capped at `cap` unless it is -1, then kept
    // in 0 .. top) and re-levels it; morale levels count `bonus` on top.
    void AddToValue(int attribute, int16_t* raw, int32_t delta, int16_t* levels, int32_t bonus,
                    int32_t cap) const;
    // Publishes the value range of morale, fatigue or experience to the
    // screens' number variables.
    void PublishRanges(int attribute, VariableStore& store) const;
    // Turns `loss` into the (negative) morale change of a hit: base loss, a
    // logged random spread, the share of men already lost and the direction
    // factor of the angle (degrees). True when the flank or rear factor was
    // used.
    bool CombatLoss(int32_t menAtStart, int32_t menNow, int32_t& loss, FixedPos angle,
                    bool rearOnly, bool noDirection) const;

    // Reads the rows of one copy of unitattributes.csv (no header line).
    void ReadRows(CWFile& file);
    // After the last copy: top values and column flags; attributes without
    // levels are dropped.
    void FinishLoading();
    // The six "BattleDef" combat constants of the defines.
    void ReadBattleDefines();

    int32_t CMRandFact = 0;
    int32_t CMBaseLoss = 0;
    FixedPos CMPctRearFire;
    FixedPos CMPctFrontFire;
    FixedPos CMPctFlankFire;
    FixedPos CMPctMenRemainingMod;
    // In file order; the index is the attribute number.
    std::vector<UnitAttribute> attributes;

private:
    const UnitAttribute* At(int attribute) const;
};

// Fills an empty table from every unitattributes.csv and the defines, then
// brings the "weather" variable of the application's store into range.
void LoadUnitAttributes(UnitAttributeTable& table);
