// The carried-over units taken over by the new battle's roster: each roster
// unit takes the state of every stored unit that stands for it.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/UiUtilities.h"
#include "game/foundation/files/PathText.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <climits>

namespace {

// Holds a 64-bit sum within int32_t: 3000000000 becomes 2147483647 rather than a negative count.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Split-off units and those that started without men stand for nobody. A roster unit of army 0
// matches any army, names match without regard to case, and the id names decide only when both are
// filled in.
bool StandsFor(const CUnit& stored, const CUnit& unit) {
    if ((stored.m_flags & kWorkSplitOff) || stored.m_menStart < 1)
        return false;
    const uint8_t army = unit.m_key.levels[0];
    if (army != 0 && stored.m_key.levels[0] != army)
        return false;
    if (!EqualNoCase(stored.m_name, unit.m_name))
        return false;
    return stored.m_idName.empty() || unit.m_idName.empty() || stored.m_idName == unit.m_idName;
}

FixedPose LeadPose(const CUnit& unit) {
    return unit.m_men.empty() ? FixedPose{} : unit.m_men.front().pose;
}

// The last of the commanders that replaced one another, starting at a
// removed commander; the walk ends at an id outside the stored list.
const CUnit& LastReplacement(const CUnit& start,
                             const std::vector<std::unique_ptr<CUnit>>& stored) {
    const CUnit* current = &start;
    // Ids index the stored list, and each step must lead to a higher one, which keeps the walk
    // from circling. With 4 replaced by 9 and 9 by 12, the walk stops at 12 if he is in play; if 9
    // is out of play without a successor, 9 is the result.
    while (current->m_offshootId > current->m_id &&
           static_cast<size_t>(current->m_offshootId) < stored.size()) {
        current = stored[static_cast<size_t>(current->m_offshootId)].get();
        if (!current->m_outOfPlay)
            break;
    }
    return *current;
}

void TakeCommander(CUnit& unit, const CUnit& stored,
                   const std::vector<std::unique_ptr<CUnit>>& all) {
    // Only a commander who was removed and replaced hands over another's name and attributes;
    // otherwise the roster's own stay.
    if (stored.m_outOfPlay && stored.m_offshootId > stored.m_id) {
        const CUnit& last = LastReplacement(stored, all);
        unit.m_name = last.m_name;
        unit.m_attrLevel = last.m_attrLevel;
        unit.m_attrValue = last.m_attrValue;
    }
    if ((App.carryOver & 2) && !unit.m_men.empty() && !stored.m_men.empty())
        unit.m_men.front().pose = stored.m_men.front().pose;
}

// Starts at the superior, so the unit's own count is the caller's task; a unit without superior
// changes nothing.
void AddUpChain(CUnit& unit, int32_t men) {
    if (unit.m_superior)
        CUnitBrig::AddHeadCountUpChain(unit.m_superior, men);
}

// Morale and fatigue levels after the scenario's settings, held within the
// attribute's levels; the raw values follow the levels.
void TakeLevels(CUnit& unit, const CUnit& stored) {
    const UnitAttributeTable& table = *App.unitAttributes;
    const struct {
        int attribute;
        int32_t take;
        int32_t add;
    } rules[] = {{kAttrMorale, App.carryOverMorale, App.carryOverMoraleValue},
                 {kAttrFatigue, App.carryOverFatigue, App.carryOverFatigueValue}};
    for (const auto& rule : rules) {
        const auto slot = static_cast<size_t>(rule.attribute);
        if (slot >= unit.m_attrLevel.size() || slot >= unit.m_attrValue.size())
            continue;
        // Counted in 64 bits so that the setting's addition cannot overflow before the clamp.
        int64_t level = unit.m_attrLevel[slot];
        if (rule.take && slot < stored.m_attrLevel.size())
            level = stored.m_attrLevel[slot];
        level += rule.add;
        // The highest level the table knows, raised to at least 0 because std::clamp needs ordered
        // bounds. A stored level of 5 with 2 added and a top of 6 gives 6.
        const int top = std::max(table.LevelOf(rule.attribute, INT32_MAX), 0);
        level = std::clamp<int64_t>(level, 0, top);
        unit.m_attrLevel[slot] = static_cast<int16_t>(level);
        unit.m_attrValue[slot] =
            static_cast<int16_t>(table.LevelValue(rule.attribute, static_cast<int>(level)));
    }
}

void Surrender(CUnit& unit) {
    // The cast gives null for a missing superior or one of another type; the unit is then still
    // marked as eliminated and out of play.
    if (auto* hq = dynamic_cast<CUnitBrig*>(unit.m_superior)) {
        CUnitBrig::RemoveSub(*hq, &unit, true);
        CUnitBrig::AddRouted(*hq, &unit);
    }
    unit.m_unitFlags |= kUnitEliminated;
    unit.m_outOfPlay = true;
}

void TakeMen(CUnit& unit, const CUnit& stored) {
    // The share of the losses that returns: of 100 men with 60 left and a share of 0.25, 10 of the
    // 40 lost come back and 70 are carried over.
    const float share = std::clamp(App.carryOverCasPct, 0.0f, 1.0f);
    const double lost = static_cast<double>(int64_t{stored.m_menStart} - stored.m_menNow);
    const int64_t returning = RoundToNearest(static_cast<float>(lost * share));
    const int32_t men = Saturate(int64_t{stored.m_menNow} + returning);
    // Read before AllocMen, which gets the pose for the men it sets up; without bit 2 the unit
    // keeps its own place.
    const FixedPose lead = (App.carryOver & 2) ? LeadPose(stored) : LeadPose(unit);
    // A stored part of another unit adds its men to what the roster unit already has, and leaves
    // levels and sprite alone.
    if (stored.m_primaryId > 0) {
        unit.m_menStart = Saturate(int64_t{unit.m_menStart} + men);
        unit.m_menNow = Saturate(int64_t{unit.m_menNow} + men);
        unit.AllocMen(0, lead);
        AddUpChain(unit, men);
        return;
    }
    // The old strength leaves the chain before the new one enters: a unit of 500 that becomes 70
    // changes its superiors' total by -430 in all.
    AddUpChain(unit, Saturate(-int64_t{unit.m_menNow}));
    // Assigned, not added, so men from earlier candidates are replaced; a part has to follow its
    // primary unit in the stored list to count.
    unit.m_menStart = unit.m_menNow = men;
    unit.AllocMen(0, lead);
    AddUpChain(unit, unit.m_menNow);
    TakeLevels(unit, stored);
    unit.ChangeSpriteState(1);
    if ((stored.m_unitFlags & kUnitEliminated) || unit.m_menStart < 1)
        Surrender(unit);
}

} // namespace

void UnitList::ApplyCarryOver(std::vector<std::unique_ptr<CUnit>>& stored) {
    for (CUnit* unit : roster) {
        if (!unit)
            continue;
        // The search does not stop at the first match, since several stored units can stand for
        // one roster unit. StandsFor sees the unit as changed so far, including a name just taken
        // from a replacement.
        for (const auto& candidate : stored) {
            if (!StandsFor(*candidate, *unit))
                continue;
            if (candidate->IsCommander())
                TakeCommander(*unit, *candidate, stored);
            else
                TakeMen(*unit, *candidate);
        }
    }
    // Freed only after the whole roster is done, because LastReplacement looks up other stored
    // units by index; the caller gets its vector back empty.
    for (auto& unit : stored)
        unit.reset();
    stored.clear();
}
