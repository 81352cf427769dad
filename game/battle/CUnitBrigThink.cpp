// The headquarters' think step: the rally pulse that steadies units near the
// commander, the search for stragglers, and the choice of a new objective.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocationPhrase.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/BrigadeServices.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"

#include <algorithm>
#include <array>

namespace {

// Runs two countdowns for a headquarters and supplies the rally and objective searches around
// them. Think lowers both counters and, when the rally one drops below zero, RallyPulse reloads it
// and raises morale among rested friends inside the command radius, then among the headquarters'
// own shaken units if it is a brigade. Objective choice is a separate path: ReEvalTactics has
// ScoreObjectives rank the open map locations inside m_taskArea, with NeedsBonus adding weight
// where SumAttribute shows the command running low, and queues a tactics command for the best one.
// The task area must therefore be set before ReEvalTactics is called.
constexpr int kAttrRallyInterval = 7;
constexpr int kAttrRallyStrength = 8;
constexpr int kAttrRallyDistance = 11;
constexpr int kAttrNeeds = 17;
constexpr int kAmmunition = 9;
constexpr GameTick kTicksPerSecond = 360;
constexpr GameTick kRestTicks = 64800;
constexpr GameTick kTacticsHeld = -10;
constexpr int kRallyAllLevel = 7;
constexpr int kShakenLevel = 3;
constexpr int kRallyReasonNear = 3;
constexpr int kRallyReasonOwn = 4;
constexpr int kRallyReasonDetached = 6;
constexpr int kOwnRallyAmount = 10;
constexpr int kRallyFloorYards = 20;
constexpr int kRallyReductionYards = 5;
constexpr int kLowAmmunitionPerMan = 30;
// Base command radius in yards by the number of unused levels below the key.

int MoraleLevelOf(const CUnit& unit) {
    return App.unitAttributes->LevelOf(kAttrMorale, unit.AttributeValue(kAttrMorale));
}

// A unit missing from m_friendsNear counts as out of command, whatever its real position. Both
// sides of the comparison are squared, so no root is needed.
bool WithinCommand(const CUnitBrig& hq, const CUnit& unit) {
    FixedPos distanceSq;
    return hq.m_friendsNear.DistanceTo(unit, distanceSq) && distanceSq < hq.m_commandRadiusSq;
}

// The commander's own units that have lost heart and have no leader with
// them.
void RallyOwn(const std::vector<CUnit*>& units, const CUnitBrig& hq, int reason) {
    // The size is read again on each turn, so the index stays in bounds even if the list changes
    // length while morale is being changed.
    for (size_t i = 0; i < units.size(); ++i) {
        CUnit* unit = units[i];
        if (!unit->IsCommander() && unit->AttributeLevel(kAttrMorale) <= kShakenLevel &&
            unit->m_leaderBonus == 0 && WithinCommand(hq, *unit) && CUnitBrig::IsRested(*unit) &&
            unit->Attribute8Level() <= kRallyAllLevel)
            unit->ChangeMorale(reason, kOwnRallyAmount);
    }
}

bool InArea(const FixedBox& area, FixedVec2 point) {
    // The area's corners may come in any order, so they are sorted first: {10, 20, 4, 8} becomes
    // {4, 8, 10, 20}.
    const FixedPos box[4] = {std::min(area[0], area[2]), std::min(area[1], area[3]),
                             std::max(area[0], area[2]), std::max(area[1], area[3])};
    return FixedBoxContains(box, point);
}

int32_t TopValue(int attribute) {
    const UnitAttributeTable& table = *App.unitAttributes;
    return table.LevelValue(attribute, table.LevelCount(attribute));
}

// The average of an attribute over the command is below the limit (in
// its cross-multiplied form); `count` receives how many units were summed.
bool AverageBelow(const CUnitBrig& hq, int attribute, int64_t limitTimes, int64_t limit,
                  int32_t& count) {
    count = 0;
    const int64_t sum = hq.SumAttribute(attribute, count);
    // Multiplying out avoids division and its rounding. With a limit of 200 and limitTimes of 20,
    // three units summing to 29 pass because 580 < 600, while a sum of 30 gives 600 and fails. An
    // empty command is not below any limit.
    return count >= 1 && sum * limitTimes < limit * count;
}

// The score a location gains for what the command needs most.
int32_t NeedsBonus(const CUnitBrig& hq, const MapLocationInfo& location, int needs) {
    int32_t bonus = 0;
    int32_t count = 0;
    // The location's own bonus is tested before AverageBelow, so the walk through the command is
    // skipped where it could add nothing. Each AverageBelow call resets count, which lets the
    // three needs share it.
    if ((needs & 1) && location.moraleBonus >= 1 &&
        AverageBelow(hq, kAttrMorale, 20, TopValue(kAttrMorale), count))
        bonus += count * location.moraleBonus;
    if ((needs & 2) && location.fatigueBonus >= 1 &&
        AverageBelow(hq, kAttrFatigue, 2, TopValue(kAttrFatigue), count))
        bonus += count * location.fatigueBonus;
    // Here count is men, not units, so the test is rounds per man: 20000 rounds among 800 men is
    // below 30 each (24000), and the location gains 800 times its ammoBonus.
    if ((needs & 4) && location.ammoBonus >= 1 &&
        AverageBelow(hq, kAmmunition, 1, kLowAmmunitionPerMan, count))
        bonus += count * location.ammoBonus;
    return bonus;
}

} // namespace

void CUnitBrig::Think(int ticks, bool fullPass) {
    m_rallyCountdown -= ticks;
    m_tacticsCountdown -= ticks;
    if (m_rallyCountdown < 0)
        RallyPulse();
    // Once negative, the counter is put back to -10 at each step, so it stays below zero without
    // running ever lower.
    if (m_tacticsCountdown < 0)
        m_tacticsCountdown = kTacticsHeld;
    CUnit::Think(ticks, fullPass);
}

bool CUnitBrig::IsRested(const CUnit& unit) {
    // 64800 ticks at 360 a second means three minutes must have passed since the last shock.
    return unit.m_state == 1 && CurrentGameTime - unit.m_lastShockTime >= kRestTicks &&
           !unit.IsEngaged() && !unit.IsDeployed();
}

bool CUnitBrig::IsBrigadeLevel() const {
    const auto& levels = m_key.levels;
    return levels[1] && levels[2] && levels[3] && levels[4] && !levels[5];
}

void CUnitBrig::RallyPulse() {
    // Reloading comes first, so the pulse is spaced by the current attribute levels. A sum of 10
    // gives 3600 ticks.
    m_rallyCountdown = OwnModifierSum(kAttrRallyInterval) * kTicksPerSecond;
    const int strength = OwnModifierSum(kAttrRallyStrength);
    std::vector<CUnit*> near;
    // The units are collected before any morale changes, so the walk over m_friendsNear is
    // finished by the time ChangeMorale runs. An id that no longer resolves leaves a null, which
    // the next loop skips.
    for (const auto& [id, distanceSq] : m_friendsNear.entries) {
        if (distanceSq < m_commandRadiusSq)
            near.push_back(TheUnitList.GetUnit(id));
    }
    for (CUnit* unit : near) {
        if (unit && IsRested(*unit) && MoraleLevelOf(*unit) <= kRallyAllLevel)
            unit->ChangeMorale(kRallyReasonNear, strength);
    }
    if (!IsBrigadeLevel())
        return;
    // These passes come on top of the one above: a subordinate that meets both sets of conditions
    // is rallied twice in one pulse, by strength and then by kOwnRallyAmount.
    RallyOwn(m_subordinates, *this, kRallyReasonOwn);
    RallyOwn(m_detachedUnits, *this, kRallyReasonDetached);
}

bool CUnitBrig::GatherRally(FixedVec2 point, CUnit*& unit, FixedPos& distanceSq, int moraleLimit) {
    // A unit passed in sets the distance to beat, so calls on several headquarters can be chained
    // to find the nearest overall. When nothing closer turns up, both outputs keep their values
    // and the result is false.
    FixedPos best = unit ? distanceSq : FixedMax;
    bool found = false;
    for (CUnit* candidate : m_subordinates) {
        if (MoraleLevelOf(*candidate) > moraleLimit || !IsRested(*candidate))
            continue;
        const FixedPos d = FixedVec2::DistanceSq(point, candidate->Location());
        if (d < best) {
            best = d;
            unit = candidate;
            found = true;
        }
    }
    if (found)
        distanceSq = best;
    return found;
}

FixedPos CUnitBrig::RallyDistance() const {
    const int32_t yards = OwnModifierSum(kAttrRallyDistance);
    FixedPos distance = YardsToUnits(yards);
    // A sum of zero or less acts as an adjustment to the command radius instead of a distance of
    // its own: -10 with a radius of 100 yards gives 90.
    if (yards <= 0)
        distance += CommandRadius(*this);
    // The floor is applied before the reduction, so the result is at least 15 yards: 12 becomes
    // 20, then 15.
    distance = std::max(distance, YardsToUnits(kRallyFloorYards));
    return distance - YardsToUnits(kRallyReductionYards);
}

void CUnitBrig::ResetTactics() {
    m_taskAreaSet = 1;
    m_taskKind = 2;
    const FixedPos extent = FixedPos::FromInt(GetMapExtent());
    // CUnitCorp::ReEvalTactics tests for this pairing of kind 2 with the whole map, so the two
    // must stay in step.
    m_taskArea = {FixedPos{}, FixedPos{}, extent, extent};
}

void CUnitBrig::ReEvalTactics() {
    m_taskAreaSet = 0;
    const auto scored = ScoreObjectives();
    if (scored.empty()) {
        m_taskIndex = -1;
        return;
    }
    GameCommand tactics = CommandFor(*this, CmdTactics, 0);
    tactics.arg = 3;
    // The list is sorted upwards, so the last entry has the highest score, and its second member
    // is the map location's index.
    tactics.aux1 = scored.back().second;
    SetCommandText(tactics.text,
                   UnitRules.orders.NearestByValue(AttributeValue(kAttrStyle), BranchType()));
    App.QueueCommands(1, &tactics);
}

std::vector<std::pair<int32_t, int32_t>> CUnitBrig::ScoreObjectives() {
    const int needs = OwnModifierSum(kAttrNeeds);
    std::vector<std::pair<int32_t, int32_t>> scored;
    const int32_t count = BrigadeServices.mapLocationCount();
    for (int32_t index = 0; index < count; ++index) {
        MapLocationInfo location;
        if (!BrigadeServices.mapLocation(index, location) || !location.open ||
            !InArea(m_taskArea, location.position))
            continue;
        const int32_t score =
            BrigadeServices.objectiveValue(*this, index) + NeedsBonus(*this, location, needs);
        scored.emplace_back(score, index);
    }
    // Equal scores keep index order, so the caller, taking the last entry, gets the higher index
    // of a tie: 40 at index 2 and 40 at index 5 yields 5.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return scored;
}

int64_t CUnitBrig::SumAttribute(int attribute, int32_t& count) const {
    int64_t sum = 0;
    for (const CUnit* unit : m_subordinates) {
        if (const auto* hq = dynamic_cast<const CUnitBrig*>(unit)) {
            // A nested headquarters contributes its units but not its own value. The count is only
            // added to, never reset here, so the outermost caller must start it at zero.
            sum += hq->SumAttribute(attribute, count);
        } else if (attribute == kAmmunition) {
            sum += unit->m_ammo;
            count += unit->m_menNow;
        } else {
            sum += unit->AttributeValue(attribute);
            ++count;
        }
    }
    return sum;
}
