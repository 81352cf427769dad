/*
 * Answers questions about a running campaign: which army, battle, unit record or town goes with a
 * given roster index, name or place. Armies and battles are found by walking the campaign's own
 * lists, and the pointers returned lead into those lists. Town lookups join the live unit list
 * with the map's towns, and a moving unit stands at no town. Unit records are made on first
 * request from the unit's order of battle row and kept from then on. The current battle is held as
 * an index that SelectBattle sets and CurrentBattle checks again on each use.
 */
#include "game/battle/SbcCampaign.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/kdtree/KdTree.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/MapCells.h"
#include "game/map/MapDecor.h"
#include "game/map/UnitAttributeTable.h"
#include "game/scenario/OobRows.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <limits>
#include <utility>

SbcCampaign* RunningSbcCampaign = nullptr;

namespace {

// Scenario-form fields (from 1) that a new unit record reads.
constexpr int kAmmoField = 14;
constexpr int kHeadCountField = 22;
constexpr int kFirstAttributeField = 23; // Ability (attribute 1)
constexpr int kFirstSkillField = 31;     // Close (attribute 9)

// Whether the unmoving unit stands within two grid cells of the town's corner.
bool StandsAtTown(const CUnit& unit, const CampaignTown& town) {
    // Movement rules the unit out before any distance is measured, so an army passing through a
    // town does not hold it.
    if (unit.IsMoving(false))
        return false;
    FixedVec2 corner;
    CellToPos(corner, {town.cellX, town.cellY});
    // Both distances are turned into whole yards before the strict comparison: with a reach of
    // 500, a unit at 499 stands at the town and one at 500 does not.
    const int64_t reach = FixedPos::ToInt(UnitsToYards(FixedPos::MulInt(GridCellSize, 2)));
    return FixedPos::ToInt(UnitsToYards(FixedVec2::Distance(unit.Location(), corner))) < reach;
}

// Multiplies in 64 bits and then clamps, because two large row values could overflow an int32:
// 100000 times 100000 gives 2147483647.
int32_t ClampedProduct(int32_t a, int32_t b) {
    const int64_t product = int64_t{a} * b;
    return static_cast<int32_t>(std::clamp<int64_t>(product, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

SbcCampaign::SbcCampaign(const std::string& campaignName)
    : oob_(std::make_unique<OrderOfBattle>()) {
    name = campaignName;
    // The name is cut at the first ".camp" wherever it occurs, so "a.camp.bak" becomes "a". A name
    // that begins with it stays whole instead of becoming empty.
    const size_t cut = name.find(".camp");
    if (cut != std::string::npos && cut > 0)
        name.resize(cut);
}

SbcCampaign::~SbcCampaign() = default;

CampaignArmy* SbcCampaign::FindArmy(int32_t unitIndex) {
    for (CampaignArmy& army : armies)
        if (army.unitIndex == unitIndex)
            return &army;
    return nullptr;
}

void SbcCampaign::SetArmyAiData(int32_t unitIndex, intptr_t value) {
    if (CampaignArmy* army = FindArmy(unitIndex))
        army->aiData = value;
}

intptr_t SbcCampaign::ArmyAiData(int32_t unitIndex) {
    const CampaignArmy* army = FindArmy(unitIndex);
    return army ? army->aiData : 0;
}

// Closed battles stay in the list and are passed over, so an army whose earlier battle is closed
// counts as free.
CampaignBattle* SbcCampaign::FindBattleOf(int32_t unitIndex) {
    for (CampaignBattle& battle : battles)
        if (!(battle.flags & kBattleClosed) &&
            (battle.armyA == unitIndex || battle.armyB == unitIndex))
            return &battle;
    return nullptr;
}

CampaignBattle* SbcCampaign::SelectBattle(int32_t number) {
    // Cleared before the checks, so a refused number leaves no battle selected instead of the
    // previous one.
    currentBattle_ = -1;
    if (number < 0 || static_cast<size_t>(number) >= battles.size() ||
        (battles[static_cast<size_t>(number)].flags & kBattleClosed))
        return nullptr;
    currentBattle_ = number;
    return CurrentBattle();
}

CampaignBattle* SbcCampaign::CurrentBattle() {
    if (currentBattle_ < 0 || static_cast<size_t>(currentBattle_) >= battles.size())
        return nullptr;
    return &battles[static_cast<size_t>(currentBattle_)];
}

// Finds or creates the record. The initial flags count only on creation; a record that exists
// keeps its own.
CampaignUnitRecord& SbcCampaign::UnitRecordFor(const std::string& unitName, int32_t initialFlags) {
    const auto found = unitRecords_.find(unitName);
    if (found != unitRecords_.end())
        return found->second;
    const int32_t row = oob_ ? oob_->RowIndexOfId(unitName) : -1;
    CampaignUnitRecord& record = unitRecords_[unitName];
    record.fill(0);
    record[kRecFlags] = initialFlags;
    // A name without a row still leaves a stored record, zero except for its flags, and later
    // calls return that record without looking for the row again.
    if (row < 0)
        return record;
    const std::string& text = oob_->rows[static_cast<size_t>(row)];
    record[kRecMen] = RowFieldInt(text, kHeadCountField);
    // Needs the men stored on the line before: an ammo field of 60 with 400 men gives 24000.
    record[kRecAmmo] = ClampedProduct(RowFieldInt(text, kAmmoField), record[kRecMen]);
    // Attributes count from 1, so a = 1 reads field 23 and a = 8 reads field 30, while slot 0 of
    // both groups stays 0. Skills count from 0 and read fields 31 to 38.
    for (int a = 1; a <= 8; ++a) {
        const int32_t level = RowFieldInt(text, kFirstAttributeField + a - 1);
        record[kRecLevel + a] = level;
        record[kRecRaw + a] = App.unitAttributes->LevelValue(a, level);
    }
    for (int s = 0; s < 8; ++s)
        record[kRecSkillLevel + s] = RowFieldInt(text, kFirstSkillField + s);
    return record;
}

// With `exact` set the nearest town is returned without a distance check; without it the unit must
// also stand within two grid cells. A moving unit gets null either way.
CampaignTown* SbcCampaign::TownAtArmy(int32_t unitIndex, bool exact) const {
    const CUnit* unit = TheUnitList.GetUnit(unitIndex);
    const MapDecor* decor = TheUnitList.mapDecor.get();
    NearestList list(1);
    if (!unit || unit->IsMoving(false) || !decor ||
        decor->FindTownsNear(unit->Location(), list) < 1)
        return nullptr;
    const KdPoint& point = decor->townIndex->points[static_cast<size_t>(list.entries[0].index)];
    const auto town = decor->towns.find({point.x, point.y});
    if (town == decor->towns.end())
        return nullptr;
    if (exact || StandsAtTown(*unit, *town->second))
        return town->second.get();
    return nullptr;
}

CUnit* SbcCampaign::ArmyAtTown(const CampaignTown& town) const {
    for (const CampaignArmy& army : armies) {
        CUnit* unit = TheUnitList.GetUnit(army.unitIndex);
        if (unit && StandsAtTown(*unit, town))
            return unit;
    }
    return nullptr;
}

int32_t SbcCampaign::TownHolderSide(const CampaignTown& town) const {
    if (!IsCampaignMap)
        return 0;
    const CUnit* unit = ArmyAtTown(town);
    if (!unit)
        return -1;
    const int playerSide = App.playerKey.levels[0];
    return playerSide != 0 && unit->m_key.levels[0] != playerSide ? 1 : 0;
}

// The tests run in order of precedence: the open field flag wins over a town flag, and town A over
// town B. With kBattleTownA set and army B of side 2, the result is 2. If that unit is gone the
// result is 3, as for a battle without a town.
int32_t CampaignBattle::AttackSetting() const {
    if (flags & kBattleOpenField2)
        return 4;
    if (!(flags & (kBattleTownA | kBattleTownB)))
        return 3;
    // A town battle: the side of the army that comes to the town attacks.
    const CUnit* unit = TheUnitList.GetUnit(flags & kBattleTownA ? armyB : armyA);
    return unit ? unit->m_key.levels[0] : 3;
}
