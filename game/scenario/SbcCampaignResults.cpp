// A fought campaign battle flows back into the campaign: the battle takes its
// result, every unit's record its losses, ammunition and attributes, and the
// records are written into the campaign's order of battle for the next one.
// The other way, the battle's order of battle is cut from the campaign's.
#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/UnitAttributeTable.h"
#include "game/scenario/OobRows.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"

#include <algorithm>

namespace {

// Tested on m_flags, while kSurrendered is tested on m_unitFlags; the two bits belong to different
// words.
constexpr uint32_t kSplitOff = 0x2000;
constexpr uint8_t kSurrendered = 0x01;
// Scenario-form fields (from 1).
constexpr int kCompanyField = 6;
constexpr int kResultIdField = 8;
constexpr int kClassField = 11;
constexpr int kAmmoField = 14;
constexpr int kResultKeptFields = 21;
// Attributes whose raw value a record keeps at its best.
constexpr int kKeptBest[] = {1, 2, 3, 4, 6};
constexpr int kAbility = 1;
constexpr int kCommand = 2;
constexpr int kControl = 3;
constexpr int kLeadership = 4;
constexpr size_t kMaxBattleRows = 100;

// The record name of a unit: its own identifier, or its parent's for a unit
// split off from another; empty for a split unit without a parent.
std::string RecordName(const CUnit& unit) {
    if (!(unit.m_flags & kSplitOff))
        return unit.m_idName;
    const CUnit* parent = unit.m_primaryId >= 0 ? TheUnitList.GetUnit(unit.m_primaryId) : nullptr;
    return parent ? parent->m_idName : std::string();
}

// Command goes before branch, so a commander counts as an officer whatever his branch. A result of
// 0 leaves the type open, and ApplyRecordsToOob then settles it from the row.
int32_t TypeFlags(const CUnit& unit) {
    if (unit.IsCommander())
        return kRecOfficer;
    switch (unit.BranchType()) {
    case kBranchInfantry:
    case kBranchCavalry:
    case kBranchArtillery:
        return kRecCombat;
    case kBranchAmmunition:
        return kRecWagon;
    case kBranchCourier:
        return kRecCourier;
    default:
        return 0;
    }
}

int32_t& Raw(CampaignUnitRecord& record, int attribute) {
    return record[static_cast<size_t>(kRecRaw + attribute)];
}

// Attributes 0 to 8 have a level and a raw value; 9 to 16 are the eight skills, copied as levels.
// With 40 on record and 35 in the unit, attribute 2 keeps 40 while attribute 5 drops to 35.
void CopyAttributes(CampaignUnitRecord& record, const CUnit& unit) {
    for (int a = 0; a <= 8; ++a) {
        record[static_cast<size_t>(kRecLevel + a)] = unit.AttributeLevel(a);
        const int32_t raw = unit.AttributeValue(a);
        const bool keepBest =
            std::find(std::begin(kKeptBest), std::end(kKeptBest), a) != std::end(kKeptBest);
        Raw(record, a) = keepBest ? std::max(Raw(record, a), raw) : raw;
    }
    for (int s = 0; s < 8; ++s)
        record[static_cast<size_t>(kRecSkillLevel + s)] = unit.AttributeLevel(9 + s);
}

// Experience and the attribute a deed of the battle trains.
void Reward(CampaignUnitRecord& record, int attribute) {
    Raw(record, attribute) += 3;
    Raw(record, kAttrExperience) += 1;
}

// The full load of an infantry or artillery record; -1 for other units.
int64_t FullLoad(const CUnit* unit, int32_t men) {
    // An infantry record of 300 men has a full load of 300 * 40 = 12000, an artillery record of 50
    // men one of 200.
    if (!unit)
        return -1;
    if (unit->BranchType() == kBranchInfantry)
        return int64_t{men} * 40;
    if (unit->BranchType() == kBranchArtillery)
        return int64_t{men} * 4;
    return -1;
}

// Appends the row of the identifier; a brigade's row takes the main
// formation.
void AppendRow(OrderOfBattle& from, const std::string& id, OrderOfBattle& store) {
    const int32_t row = from.RowIndexOfId(id);
    if (row < 0)
        return;
    store.rows.push_back(from.rows[static_cast<size_t>(row)]);
    if (OobKey::Level(RowKey(store.rows.back())) == 3)
        store.SetRowMainFormation(static_cast<int32_t>(store.rows.size()) - 1);
}

} // namespace

// The result flags make this work once per battle; a second run would add the same losses again.
// The steps build on each other: mark all records, choose the wagons, settle the units, finish the
// records, write the rows.
void SbcCampaign::RecordBattleResult(int32_t winningSide) {
    CampaignBattle* battle = CurrentBattle();
    if (!battle || (battle->flags & kBattleResultMask))
        return;
    battle->time = CurrentGameTime;
    const int32_t playerArmySide = armies.empty() ? 0 : armies[0].key.levels[0];
    // Side 0 stands for no winner. For a player of side 1, a winner of 1 is won, 2 is lost and 0
    // is drawn.
    battle->flags |= winningSide == playerArmySide ? kBattleWon
                     : winningSide != 0            ? kBattleLost
                                                   : kBattleDrawn;
    // The mark means that no unit of this battle has reached the record yet. SettleUnit takes it
    // off with the first one.
    for (auto& [unitName, record] : unitRecords_)
        record[kRecFlags] |= kRecUnseen;
    // The fullest ammunition wagon of sides 1 and 2.
    std::array<const CUnit*, 2> wagons{};
    for (const CUnit* unit : TheUnitList.roster) {
        // An empty roster slot gets side 0, and the side test below then skips it before the
        // pointer is used.
        const int side = unit ? unit->m_key.levels[0] : 0;
        if (side < 1 || side > 2 || unit->BranchType() != kBranchAmmunition)
            continue;
        const CUnit*& best = wagons[static_cast<size_t>(side - 1)];
        // On equal ammunition the earlier unit in the roster stays.
        if (!best || unit->m_ammo > best->m_ammo)
            best = unit;
    }
    for (const CUnit* unit : TheUnitList.roster)
        if (unit)
            SettleUnit(*unit, unit->m_key.levels[0] == winningSide);
    // Record names are passed on and not units, so a wagon split off from another leads to its
    // parent's record.
    FinishRecords({wagons[0] ? RecordName(*wagons[0]) : std::string(),
                   wagons[1] ? RecordName(*wagons[1]) : std::string()});
    ApplyRecordsToOob();
}

// Several units can share one record, a unit and the parts split off from it. Losses, points and
// kills add up from battle to battle, whereas men and ammunition are set anew by the first unit
// and added to by the others.
void SbcCampaign::SettleUnit(const CUnit& unit, bool winningSide) {
    const std::string recordName = RecordName(unit);
    if (recordName.empty())
        return;
    CampaignUnitRecord& record = UnitRecordFor(recordName, kRecUnseen);
    record[kRecFlags] |= kRecFought | TypeFlags(unit);
    int32_t deserted = 0;
    int32_t killed = 0;
    int32_t wounded = 0;
    unit.SplitLosses(deserted, killed, wounded);
    record[kRecWounded] += wounded;
    record[kRecDeserted] += deserted;
    record[kRecKilled] += killed;
    record[kRecVictoryPoints] =
        static_cast<int32_t>(record[kRecVictoryPoints] + static_cast<double>(unit.m_points));
    record[kRecInflicted] += unit.m_kills;
    const bool surrendered = (unit.m_unitFlags & kSurrendered) != 0;
    const int32_t men = unit.m_menNow + unit.m_menTransferred;
    // The order of the units does not matter for the sums: a unit of 200 men and its split part of
    // 60 give 260 either way. Men who surrendered go to their own count and not to kRecMen.
    if (record[kRecFlags] & kRecUnseen) {
        record[kRecFlags] &= ~kRecUnseen;
        record[kRecAmmo] = unit.m_ammo;
        record[kRecExperienceAtBattle] = unit.AttributeLevel(kAttrExperience);
        record[kRecMen] = surrendered ? 0 : men;
        if (surrendered)
            record[kRecSurrendered] += men;
    } else {
        record[kRecAmmo] += unit.m_ammo;
        record[surrendered ? kRecSurrendered : kRecMen] += men;
    }
    // A split part adds its numbers but no attributes or rewards; those come from the unit that
    // bears the record's name.
    if (unit.m_flags & kSplitOff)
        return;
    // Must come before the rewards, since raw values copied afterwards could overwrite them. A
    // unit on the winning side with 5 kills, 3 losses and some points earns all four rewards: 3
    // for each of the four attributes and 4 for experience.
    CopyAttributes(record, unit);
    if (unit.m_kills > 0)
        Reward(record, kAbility);
    if (unit.m_kills > unit.m_losses)
        Reward(record, kControl);
    if (winningSide)
        Reward(record, kCommand);
    if (unit.m_points > 0.0f)
        Reward(record, kLeadership);
}

// Two passes: the first settles levels and level points, the second refills ammunition from each
// side's chosen wagon. An empty wagon name leaves that side without refill.
void SbcCampaign::FinishRecords(const std::array<std::string, 2>& wagons) {
    for (auto& [unitName, record] : unitRecords_) {
        // Replaces the levels copied from the unit, so that the rewards added to the raw values
        // count.
        for (int a = 0; a <= 8; ++a)
            record[static_cast<size_t>(kRecLevel + a)] =
                App.unitAttributes->LevelOf(a, Raw(record, a));
        // Records without a unit in this battle are still marked and earn nothing. The comparison
        // is with the unit's level before the rewards, and a rise of several levels still gives
        // one point.
        if (!(record[kRecFlags] & kRecUnseen) &&
            record[kRecLevel + kAttrExperience] > record[kRecExperienceAtBattle])
            ++record[kRecLevelPoints];
        record[kRecFlags] &= ~kRecUnseen;
    }
    for (auto& [unitName, record] : unitRecords_) {
        const CUnit* unit = TheUnitList.FindUnitByName(unitName);
        const int64_t full = FullLoad(unit, record[kRecMen]);
        const int side = unit ? unit->m_key.levels[0] : 0;
        if (full < 0 || side < 1 || side > 2 || wagons[static_cast<size_t>(side - 1)].empty())
            continue;
        const auto wagon = unitRecords_.find(wagons[static_cast<size_t>(side - 1)]);
        // The wagon must not refill from itself.
        if (wagon == unitRecords_.end() || &wagon->second == &record)
            continue;
        const int64_t wanted = full - record[kRecAmmo];
        // With 300 infantrymen and 9500 rounds, 2500 are wanted; a wagon holding 1800 gives those
        // and is empty. A record above its full load gives nothing back. Records are served in the
        // order of unitRecords_, so later ones may find the wagon empty.
        const int32_t moved =
            static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, wagon->second[kRecAmmo]));
        record[kRecAmmo] += moved;
        wagon->second[kRecAmmo] -= moved;
    }
}

// Rows are matched to records by identifier, and rows without a record stay as they are. A matched
// row keeps its first 21 fields, while all that follows is written anew from the record.
void SbcCampaign::ApplyRecordsToOob() {
    if (!oob_)
        return;
    for (std::string& row : oob_->rows) {
        const auto found = unitRecords_.find(RowField(row, kResultIdField));
        if (found == unitRecords_.end())
            continue;
        CampaignUnitRecord& record = found->second;
        // The row holds rounds per man, in whole numbers: 9500 rounds for 300 men give 31. Without
        // men the field stays as it was, which also avoids a division by zero. This must precede
        // the rebuilding, which copies field 14 along with the kept ones.
        if (record[kRecMen] > 0)
            row = RowFieldsBefore(row, kAmmoField - 1) +
                  std::to_string(record[kRecAmmo] / record[kRecMen]) + "," +
                  RowTextAfter(row, kAmmoField);
        // For records that have no type from a battle. The search starts at the second character,
        // so a class that begins with the word does not match.
        if (!(record[kRecFlags] & kRecTypeMask)) {
            const std::string unitClass = RowField(row, kClassField);
            record[kRecFlags] |= unitClass.find("Wagon", 1) != std::string::npos     ? kRecWagon
                                 : unitClass.find("Courier", 1) != std::string::npos ? kRecCourier
                                 : RowField(row, kCompanyField) == "0"               ? kRecOfficer
                                                                                     : kRecCombat;
        }
        std::string rebuilt = RowFieldsBefore(row, kResultKeptFields);
        // Both forms put attribute 6 in the same column: an officer has 1 and attributes 1 to 5
        // before it, others their men and five empty fields, as in "250,,,,,,". Others then go on
        // with attributes 7 and 8 and the eight skills.
        if (record[kRecFlags] & kRecOfficer) {
            rebuilt += "1,";
            for (int a = 1; a <= 6; ++a)
                rebuilt += std::to_string(record[static_cast<size_t>(kRecLevel + a)]) + ",";
        } else {
            rebuilt += std::to_string(record[kRecMen]) + ",,,,,,";
            for (int a = 6; a <= 8; ++a)
                rebuilt += std::to_string(record[static_cast<size_t>(kRecLevel + a)]) + ",";
            for (int s = 0; s < 8; ++s)
                rebuilt += std::to_string(record[static_cast<size_t>(kRecSkillLevel + s)]) + ",";
        }
        row = std::move(rebuilt);
    }
}

// Fills the store with side 1's rows and then side 2's, and returns how many belong to the
// player's side, superiors included.
int32_t SbcCampaign::BuildBattleOob(CampaignBattle& battle, OrderOfBattle& store) {
    int32_t playerRows = 0;
    std::set<const CUnit*> seen;
    for (int side = 1; side <= 2; ++side) {
        const CUnit* first = TheUnitList.GetUnit(battle.armyA);
        // The armies of a battle may stand in either order, so the side is matched by key; a side
        // without an army adds no rows.
        const CUnit* army = TheUnitList.GetUnit(
            first && first->m_key.levels[0] == side ? battle.armyA : battle.armyB);
        if (!army || army->m_key.levels[0] != side)
            continue;
        const size_t before = store.rows.size();
        // The superiors up to the top, ending where a broken chain turns back.
        std::vector<const CUnit*> chain;
        for (const CUnit* up = army->m_superior;
             up && up != army && std::find(chain.begin(), chain.end(), up) == chain.end() &&
             chain.size() < TheUnitList.roster.size();
             up = up->m_superior)
            chain.push_back(up);
        // Walked backwards so that the highest superior's row comes first and each row follows the
        // one above it. The set is shared with CollectUnitRows, so no unit is added twice.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (seen.insert(*it).second && oob_)
                AppendRow(*oob_, (*it)->m_idName, store);
        CollectUnitRows(*army, store, seen, 0);
        if (side == App.playerKey.levels[0])
            playerRows = static_cast<int32_t>(store.rows.size() - before);
    }
    // Above 100 rows a battle in a town moves to an open field. The draw gives 0 to 100: from 70
    // up, 31 values of 101, it is kBattleOpenField, below that kBattleOpenField2.
    if ((battle.flags & (kBattleTownA | kBattleTownB)) && store.rows.size() > kMaxBattleRows) {
        battle.flags &= ~(kBattleTownA | kBattleTownB);
        battle.flags |= QV.math.GetRand() % 101 >= 70 ? kBattleOpenField : kBattleOpenField2;
    }
    store.DropLinkField();
    return playerRows;
}

// Adds the unit's row before those of its subordinates. The set stops at units already added,
// which also ends a circle in the chain of command.
void SbcCampaign::CollectUnitRows(const CUnit& unit, OrderOfBattle& store,
                                  std::set<const CUnit*>& seen, size_t depth) {
    if (!oob_ || depth > TheUnitList.roster.size() || !seen.insert(&unit).second)
        return;
    AppendRow(*oob_, unit.m_idName, store);
    if (!unit.IsCommander())
        return;
    // Below a regiment the rows come from the order of battle and not from the roster. A
    // subordinate whose record shows fewer than 2 men is left out of the battle.
    if (OobKey::Level(unit.m_key) == 4) {
        std::vector<std::string> ids;
        oob_->CollectSubordinateIds(unit.m_idName, ids);
        for (const std::string& id : ids)
            if (UnitRecordFor(id, 0)[kRecMen] >= 2)
                AppendRow(*oob_, id, store);
        return;
    }
    const auto* hq = dynamic_cast<const CUnitBrig*>(&unit);
    if (!hq)
        return;
    // Support units are included here, while CollectRegimentsFrom passes them over.
    for (const auto* list : {&hq->m_subordinates, &hq->m_artillery, &hq->m_supportUnits})
        for (const CUnit* sub : *list)
            if (sub)
                CollectUnitRows(*sub, store, seen, depth + 1);
}
