// The level load's chain of command: the units of the scenario are made, each
// finds its commander among the units before it, head counts roll up to the
// side, the player's unit is selected, the side facing the player gets the
// difficulty's bonuses and sandbox brigades take up their formations.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Highlights.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/AiGameState.h"
#include "game/battle/UnitSpatialIndex.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapDecor.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

// One slot for each army number from 0 to 19 in LinkRoster's table of armies present.
constexpr int kArmyValues = 20;
// The predefined number variable "weather".
constexpr int kNormalDifficulty = 2;
// Attribute and fatigue-and-morale bonus of difficulties 0 to 6.
constexpr std::array<int, 7> kDifficultyBonus = {-3, -2, 0, 1, 2, 3, 4};
// The attributes a commander's bonus raises.
constexpr std::array<int, 5> kCommanderAttributes = {1, 2, 3, 4, 6};
// Floors for the levels after the bonus: a unit already below its floor is lifted to it, even with
// a bonus of zero.
constexpr int kLowestFatigueLevel = 3;
constexpr int kLowestMoraleLevel = 4;
// The raw value past every attribute's top level.
constexpr int32_t kTopRawValue = 100000;
// The application's order option of a sandbox battle.
constexpr int32_t kSandboxOrders = 2;

// A non-zero level of the commander's key equals the unit's, and exactly one
// level that the unit uses is unused by the commander.
bool KeyOneLevelAbove(const OobKey& commander, const OobKey& unit) {
    // With levels {1, 2, 0, 0} the commander fits a unit {1, 2, 3, 0}, as one level is missing. It
    // does not fit {1, 2, 3, 4}, where two are missing, nor a unit with its own key, where none
    // is.
    int missing = 0;
    for (int j = 0; j < OobKey::LevelCount; ++j) {
        if (commander.levels[j] != 0 && commander.levels[j] != unit.levels[j])
            return false;
        if (commander.levels[j] == 0 && unit.levels[j] != 0)
            ++missing;
    }
    return missing == 1;
}

int32_t AddWithin32(int32_t a, int32_t b) {
    // The sum is made in 64 bits and then clamped, so an overflow stops at the 32-bit limit and
    // does not wrap.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// Whether the scenario's side option lets the army's top commanders plan.
bool SideOptionSelects(int army) {
    switch (AiGame.sideOption) {
    case 1:
    case 2:
        return true;
    case 11:
    case 12:
        return army == 1;
    case 21:
    case 22:
        return army == 2;
    default:
        return false;
    }
}

void ResetTacticsOf(CUnit* unit) {
    // The cast gives null for a plain unit and for a null pointer, so both are passed over.
    if (auto* hq = dynamic_cast<CUnitBrig*>(unit))
        hq->ResetTactics();
}

void AddBonus(CUnit& unit, int attribute, int bonus, int lowest) {
    const auto at = static_cast<size_t>(attribute);
    // A negative attribute turns into a huge size_t above, so this one test rejects both ends of
    // the range.
    if (at >= unit.m_attrLevel.size() || at >= unit.m_attrValue.size())
        return;
    const UnitAttributeTable& table = *App.unitAttributes;
    const int top = table.LevelOf(attribute, kTopRawValue);
    // The floor is applied before the clamp, so the table's top level wins over it. Level 5 with a
    // bonus of -3 and a floor of 4 gives max(2, 4) = 4. Callers without a floor pass INT_MIN / 2,
    // and the clamp then stops at 0.
    const int level = std::clamp(std::max(unit.m_attrLevel[at] + bonus, lowest), 0, top);
    unit.m_attrLevel[at] = static_cast<int16_t>(level);
    // The raw value is rewritten from the new level, so that the two arrays keep agreeing.
    unit.m_attrValue[at] = static_cast<int16_t>(table.LevelValue(attribute, level));
}

void ApplyBonus(CUnit& unit, int attributeBonus, int moraleBonus) {
    if (unit.IsCommander()) {
        for (int attribute : kCommanderAttributes)
            AddBonus(unit, attribute, attributeBonus, INT_MIN / 2);
        return;
    }
    for (int attribute = kAttrExperience; attribute < App.unitAttributes->Count(); ++attribute) {
        if (attribute == kAttrFatigue)
            AddBonus(unit, attribute, moraleBonus, kLowestFatigueLevel);
        else if (attribute == kAttrMorale)
            AddBonus(unit, attribute, moraleBonus, kLowestMoraleLevel);
        else
            AddBonus(unit, attribute, attributeBonus, INT_MIN / 2);
    }
}

} // namespace

void UnitList::ResetForBattle() {
    playerUnit = nullptr;
    currentUnitId = -1;
    objectiveCountdown = 3600;
    aiCursor = -1;
    replayStep = 1;
    replaySnapshot = 0;
    beatCountdown = recordCountdown = 1800;
    beatPhase = 0;
    sightCursor = -1;
    pendingPick.reset();
    // The index is given the roster's address, so the roster object has to outlive it.
    spatialIndex = std::make_unique<UnitSpatialIndex>(&roster);
    Highlights = std::make_unique<HighlightLog>();
    // highlightLog only borrows the object that Highlights owns and must be set again whenever
    // Highlights is replaced.
    highlightLog = Highlights.get();
    mapDecor = std::make_unique<MapDecor>();
}

// The order matters: units must exist before they are linked, and the head counts follow the
// links. The reset comes first because it clears the current unit, which RollUpHeadCounts may
// select and the fallback near the end tests.
void UnitList::BuildChainOfCommand() {
    ResetForBattle();
    App.ShowLoadingText("#{IDS_Building_Armies}");
    topCommanders.clear();
    BuildScenarioUnits();
    // Drops whatever was logged while the units were being made.
    highlightLog->Clear();
    // False means the player asked to quit during loading; the units then stay unlinked.
    if (!PrepareField())
        return;
    LinkRoster();
    RollUpHeadCounts();
    ApplyDifficulty();
    PlaceSandboxBrigades();
    if (currentUnitId < 0 && !roster.empty() && roster.front())
        SelectUnit(*roster.front());
    CheckCurrentUnit();
}

bool UnitList::PrepareField() {
    if (const char* flag = GetDefine("SurrenderFlag", "Defines"))
        FindSprite("Graphics\\Flags\\", flag, false);
    App.ShowLoadingText("#{IDS_Planting_Fields}");
    mapDecor->Load(false);
    if (App.quitRequested)
        return false;
    const int32_t weather = App.variables ? App.variables->GetNumberByIndex(kVarWeather, 0) : 0;
    visibility = FixedPos::FromInt(App.unitAttributes->LevelValue(kAttrWeather, weather));
    // Derived from visibility, so the two have to change together.
    visibilitySq = FixedMul(visibility, visibility);
    App.ShowLoadingText("#{IDS_Drafting_chain_of_command}");
    return true;
}

// Searches backwards from just before index, so the nearest earlier commander that fits wins, and
// a commander must stand before his units in the roster. On success the unit is appended to
// exactly one of the commander's lists. It is not taken out of a former superior's list, and on
// failure m_superior stays as it was.
bool UnitList::LinkToSuperior(CUnit& unit, int32_t index, bool shownOnly) {
    for (int32_t c = std::min(index, static_cast<int32_t>(roster.size())) - 1; c >= 0; --c) {
        auto* commander = dynamic_cast<CUnitBrig*>(roster[static_cast<size_t>(c)]);
        if (!commander || !commander->IsCommander() || (shownOnly && !commander->m_seen) ||
            !KeyOneLevelAbove(commander->m_key, unit.m_key))
            continue;
        unit.m_superior = commander;
        const int branch = unit.BranchType();
        // Only an artillery headquarters goes to m_artillery; a single battery is an ordinary
        // subordinate.
        if (unit.IsCommander() && branch == kBranchArtillery)
            commander->m_artillery.push_back(&unit);
        else if (branch == kBranchAmmunition || branch == kBranchCourier)
            commander->m_supportUnits.push_back(&unit);
        else
            commander->m_subordinates.push_back(&unit);
        return true;
    }
    return false;
}

void UnitList::LinkRoster() {
    std::array<bool, kArmyValues> present{};
    for (size_t i = 0; i < roster.size(); ++i) {
        CUnit* unit = roster[i];
        if (!unit)
            continue;
        const int army = unit->m_key.levels[0];
        if (army < kArmyValues)
            present[static_cast<size_t>(army)] = true;
        else
            Log("Chain of Command: army %d of %s is out of range", army, unit->Name());
        // Cleared first because a failed search leaves the pointer alone, and the pass below takes
        // a null superior as the mark of a top commander.
        unit->m_superior = nullptr;
        LinkToSuperior(*unit, static_cast<int32_t>(i));
    }
    for (CUnit* unit : roster) {
        if (unit && !unit->m_superior) {
            Log("Chain of Command: Top Commander %s", unit->Name());
            topCommanders.push_back(unit);
        }
    }
    // Counts the distinct army numbers in use, not the highest one: armies 1 and 3 give 2. Numbers
    // out of range are logged above and left out.
    sideCount = static_cast<int32_t>(std::count(present.begin(), present.end(), true));
}

// Backwards, so that every headquarters' totals are complete before they
// are added to its own superior.
void UnitList::RollUpHeadCounts() {
    const bool playerSide = App.playerKey.levels[0] != 0;
    for (size_t i = roster.size(); i-- > 0;) {
        CUnit* unit = roster[i];
        if (!unit)
            continue;
        if (playerSide && OobKey::Equals(App.playerKey, unit->m_key)) {
            SelectUnit(*unit);
            unit->m_humanControlled = true;
        } else if (MpSession && MpFindPlayerByKey(unit->m_key)) {
            unit->m_humanControlled = true;
        }
        auto* superior = dynamic_cast<CUnitBrig*>(unit->m_superior);
        if (superior) {
            // A plain unit passes up its own men, a headquarters the head count gathered so far.
            // Regiments of 300 and 400 men and an ammunition unit of 10 add 710 to their
            // commander's m_menStart but 700 to his m_headCount, and only the head count travels
            // further up.
            int32_t men = unit->m_menStart;
            if (auto* hq = dynamic_cast<CUnitBrig*>(unit))
                men = hq->m_headCount;
            else if (unit->BranchType() < kBranchAmmunition &&
                     unit->BranchType() != superior->BranchType())
                Log("Unit Type differs from officer %s: %s", superior->Name(), unit->Name());
            superior->m_menStart = AddWithin32(superior->m_menStart, men);
            // Wagons and couriers are no men under command: the lists never
            // take them off the count either.
            if (unit->BranchType() < kBranchAmmunition)
                superior->m_headCount = AddWithin32(superior->m_headCount, men);
        } else if (unit->IsCommander() && SideOptionSelects(unit->m_key.levels[0])) {
            ResetTacticsOf(unit);
            // For a commander with no level below the army in his key, the headquarters directly
            // under him are reset as well.
            if (unit->m_key.levels[1] == 0) {
                for (CUnit* sub : static_cast<CUnitBrig*>(unit)->m_subordinates)
                    ResetTacticsOf(sub);
            }
        }
    }
}

void UnitList::ApplyDifficulty() {
    const int32_t difficulty = OptionValue("difficulty");
    // No bonus at difficulty 2, without a player's army, or in a multiplayer game.
    if (difficulty == kNormalDifficulty || App.playerKey.levels[0] == 0 || MpSession)
        return;
    int attributeBonus = 0, moraleBonus = 0;
    if (difficulty == kCustomDifficulty) {
        attributeBonus = OptionValue("ailvl");
        moraleBonus = OptionValue("moralelvl");
    } else if (difficulty >= 0 && difficulty < static_cast<int32_t>(kDifficultyBonus.size())) {
        // Difficulty 0 gives -3 and difficulty 6 gives 4, used for attributes and for fatigue and
        // morale alike.
        attributeBonus = moraleBonus = kDifficultyBonus[static_cast<size_t>(difficulty)];
    } else {
        Log("Difficulty %d is not one of the levels; no bonus applied", difficulty);
        return;
    }
    for (CUnit* unit : roster) {
        // Every army with another number than the player's gets the bonus.
        if (unit && unit->m_key.levels[0] != App.playerKey.levels[0])
            ApplyBonus(*unit, attributeBonus, moraleBonus);
    }
}

void UnitList::PlaceSandboxBrigades() {
    if (AiGame.orderOption != kSandboxOrders)
        return;
    for (CUnit* unit : roster) {
        auto* hq = dynamic_cast<CUnitBrig*>(unit);
        const uint8_t* key = unit ? unit->m_key.levels : nullptr;
        // hq is tested first: it is non-null only when unit is, so the null key is never read. The
        // key must use levels 1 to 3 and leave level 4 empty.
        if (hq && hq->BranchType() == kBranchInfantry && key[1] && key[2] && key[3] && !key[4])
            hq->PlaceInFormation(1);
    }
}
