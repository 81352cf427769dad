/*
 * Turns the scenario's order-of-battle rows into units on the global unit list. The builder walks
 * the rows once, parses each key, asks the factory for a unit, hands it to the list and then lets
 * the unit load itself from the row. The factory finds the class record first, then picks the C++
 * type from the record's arm and the key's depth. Row order matters, because campaign head counts
 * and primary ids refer back to units made from earlier rows.
 */
#include "game/units/UnitCreation.h"

#include "game/app/shared/MapSettings.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/units/CArty.h"
#include "game/units/CCav.h"
#include "game/units/CSoldAmmo.h"
#include "game/units/Couriers.h"
#include "game/units/HqClasses.h"
#include "game/units/OrderOfBattle.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"

#include <algorithm>

std::vector<std::string> ReadScenarioRows() {
    return OrderOfBattle::OrderOfBattleFromFile(kScenariosFolder, kScenarioCsvFile,
                                                CurrentScenarioName)
        .rows;
}

std::function<std::vector<std::string>()> ScenarioRowSource = ReadScenarioRows;

namespace {

// Field 11 (the class) of a line whose key and fields 7 and 8 are taken.
constexpr int kClassAfterId = 3;
// Field 22 (the head count) counted from field 12.
constexpr int kHeadCountAfterClass = 11;

std::unique_ptr<CUnit> ForArm(int arm, int depth) {
    switch (arm) {
    case kBranchInfantry:
        return depth == 5 ? std::make_unique<CUnitBrig>() : std::make_unique<CUnit>();
    case kBranchArtillery:
        return depth == 5 ? std::unique_ptr<CUnit>(std::make_unique<CArtyOff>())
                          : std::make_unique<CArty>();
    case kBranchCavalry:
        return depth == 5 ? std::unique_ptr<CUnit>(std::make_unique<CCavOff>())
                          : std::make_unique<CCav>();
    default:
        return nullptr;
    }
}

// Couriers and ammunition go by arm alone, whatever the depth. For the other arms depths 1 to 4
// decide without the arm, and the rest, depth 0 included, is left to ForArm.
std::unique_ptr<CUnit> ForClass(int arm, int depth) {
    if (arm == kBranchCourier)
        return std::make_unique<CSoldCour>();
    if (arm == kBranchAmmunition)
        return std::make_unique<CSoldAmmo>();
    switch (depth) {
    case 1:
        return std::make_unique<CUnitSide>();
    case 2:
        return std::make_unique<CUnitArmy>();
    case 3:
        return std::make_unique<CUnitCorp>();
    case 4:
        return std::make_unique<CUnitDiv>();
    default:
        return ForArm(arm, depth);
    }
}

bool IsRegimentKey(const OobKey& key) {
    return std::all_of(key.levels + 1, key.levels + OobKey::LevelCount,
                       [](uint8_t level) { return level != 0; });
}

// Adds the row's head count to the men under command of the latest unit.
void CountCampaignMen(std::string& line, CUnit* latest) {
    int32_t men = 0;
    CsvGetFieldInt(line, ',', men, kHeadCountAfterClass);
    if (latest)
        CUnitBrig::AddHeadCountUpChain(latest, std::max(men, 0));
}

} // namespace

int KeyDepth(const OobKey& key) {
    int depth = 0;
    while (depth < OobKey::LevelCount && key.levels[depth] != 0)
        ++depth;
    // Tells a short key from a broken one: levels 1, 2, 0, 0 give 2, while 1, 0, 3 stops at depth
    // 1, then meets the 3 and gives 0.
    for (int level = depth; level < OobKey::LevelCount; ++level) {
        if (key.levels[level] != 0)
            return 0;
    }
    return depth;
}

std::unique_ptr<CUnit> CreateUnit(const std::string& className, const OobKey& key, bool noLoad) {
    if (!UnitRules.unitTypes) {
        Log("Can't find unit class type %s", className.c_str());
        return nullptr;
    }
    UnitClassType* type = UnitRules.unitTypes->FindClass(className, !noLoad, !noLoad);
    if (!type)
        return nullptr;
    std::unique_ptr<CUnit> unit = ForClass(type->ArmCode(), KeyDepth(key));
    if (unit)
        unit->m_classType = type;
    return unit;
}

void BuildScenarioUnits() {
    OobKey previous;
    int32_t lastPrimary = 0;
    CUnit* latest = nullptr;
    for (const std::string& row : ScenarioRowSource()) {
        if (row.empty() || row[0] == ',')
            continue;
        // Reading fields takes them off the front of the line, so parsing works on a copy and
        // LoadFromOob still gets the whole row. The order of the reads matters, since each
        // position counts from what is left.
        std::string line = row;
        OobKey key;
        OobKey::Parse(line, key);
        std::string idName;
        CsvGetField(line, ',', idName, 2);
        if (!OobKey::IsEmpty(previous) && !OobKey::IsNextAfter(key, previous))
            Log("OOB Error %s", row.c_str());
        std::string className;
        CsvGetField(line, ',', className, kClassAfterId);
        // On the campaign map a regiment adds its men to the latest unit and makes no unit of its
        // own, so it is handled before the roster limit.
        if (IsCampaignMap && IsRegimentKey(key)) {
            CountCampaignMen(line, latest);
            previous = key;
            continue;
        }
        if (TheUnitList.roster.size() >= kMaxUnits) {
            Log("Too many units, row skipped: %s", row.c_str());
            continue;
        }
        std::unique_ptr<CUnit> made = CreateUnit(className, key, false);
        previous = key;
        if (!made)
            continue;
        CUnit* unit = TheUnitList.GetUnit(TheUnitList.AddUnit(std::move(made)));
        if (!unit)
            continue;
        unit->LoadFromOob(row);
        if (idName.rfind("DUPE_", 0) == 0)
            unit->m_unitFlags |= kUnitPlaceholder;
        // A loaded value of 1 or more marks a follower of the last unit loaded with less than 1.
        // Units 4, 5 and 6 loaded with 0, 1 and 2 end with -1, 4 and 4.
        if (unit->m_primaryId >= 1) {
            unit->m_primaryId = lastPrimary;
        } else {
            unit->m_primaryId = -1;
            lastPrimary = unit->m_id;
        }
        latest = unit;
    }
}
