// What a headquarters judges for itself and for the AI plug-in: trouble,
// a clear front, the odds, the nearest target and the nearest support.
#include "game/battle/BrigCommandHelpers.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnitBrig.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/OrderTable.h"
#include "game/units/UnitServices.h"
#include "game/units/UnitStates.h"

namespace {

// Answers questions about a headquarters' condition and surroundings from its subordinates'
// current state. The trouble checks build on one another, and asking can change things:
// CheckTrouble runs a pending script event and may drop the current order, and ObjectiveLost goes
// through it. NearestTarget also runs an event when it finds something. The front check and the
// support search change no state.
constexpr int kTroubleLevelsPerUnit = 5;
constexpr int kBrigTooCloseYards = 15;
constexpr int kCommanderSpacingYards = 200;
constexpr int kUnitSpacingYards = 50;

} // namespace

bool CUnitBrig::IsInTrouble() const {
    if (!IsBrigadeLevel() || m_subordinates.empty())
        return false;
    int64_t levels = 0;
    for (const CUnit* unit : m_subordinates)
        levels += unit->AttributeLevel(kAttrMorale);
    // Compares the average level with 5 without dividing: levels 4, 5 and 5 sum to 14, below 15,
    // so that is trouble, while three fives are not.
    return levels < int64_t{kTroubleLevelsPerUnit} * static_cast<int64_t>(m_subordinates.size());
}

bool CUnitBrig::CheckTrouble() {
    if (!IsInTrouble())
        return false;
    RunPendingEvent(kEvtInTrouble);
    // An order survives only if its record is marked hold; one without a record is dropped too.
    // The personality is cleared along with it so that the two stay paired.
    if (m_order && !(m_order->record && m_order->record->hold)) {
        m_order = nullptr;
        m_orderPersonality = nullptr;
    }
    return true;
}

bool CUnitBrig::ObjectiveLost() {
    if (!CheckTrouble())
        return false;
    for (CUnit* unit : m_subordinates) {
        // One subordinate still holding, and neither retreating nor routed, is enough to keep the
        // objective.
        if (unit->IsHoldingObjective(1) && unit->m_state != kStateRetreating &&
            unit->m_state != kStateRouted)
            return false;
    }
    return true;
}

void CUnitBrig::RunPendingEvent(int slot) {
    const int32_t pending = m_scriptEvent[static_cast<size_t>(slot)];
    // The trigger's result replaces the slot, so that value decides whether the event runs again:
    // zero or less silences it.
    if (pending > 0)
        m_scriptEvent[static_cast<size_t>(slot)] = TriggerScriptEvent(pending, *this);
}

bool CUnitBrig::CheckFrontClear(CUnit* unit) {
    if (!unit)
        return true;
    const FixedVec2 at = unit->Location();
    // The headquarters blocks the unit only while it has waypoints itself and is closer than 15
    // yards.
    bool clear = m_waypoints.empty() ||
                 FixedVec2::DistanceSq(Location(), at) >= SquaredYards(kBrigTooCloseYards);
    const FixedPos spacingSq =
        SquaredYards(unit->IsCommander() ? kCommanderSpacingYards : kUnitSpacingYards);
    for (size_t i = 0; clear && i < m_subordinates.size(); ++i) {
        const CUnit* other = m_subordinates[i];
        // Only subordinates listed before the unit can block it. Of two close neighbours on the
        // move, the earlier may go and the later waits, so they do not block each other.
        if (other == unit)
            break;
        if (!other->m_waypoints.empty())
            clear = FixedVec2::DistanceSq(other->Location(), at) > spacingSq;
    }
    return clear;
}

CUnit* CUnitBrig::NearestTarget(FixedPos& distance, bool subordinatesOnly) {
    CUnit* best = nullptr;
    FixedPos bestDistance = kFarDistance;
    if (!subordinatesOnly) {
        best = m_targets.ClosestUnit();
        bestDistance = m_targets.ClosestDistanceOrFar();
    }
    for (CUnit* unit : m_subordinates) {
        FixedPos d;
        CUnit* target = unit->CurrentTarget(d);
        m_weapon = unit->m_weapon;
        // The distance compared is the one the subordinate reports for its own target. If there is
        // no target at all, the caller receives kFarDistance and null.
        if (target && d < bestDistance) {
            best = target;
            bestDistance = d;
        }
    }
    if (best)
        RunPendingEvent(kEvtSeeTarget);
    distance = bestDistance;
    return best;
}

CUnit* CUnitBrig::FindNearestSupport(CUnitBrig& hq, int branch, FixedVec2 point,
                                     FixedPos& distanceSq) {
    // Support is sought one level at a time, so a unit belonging to a lower headquarters wins over
    // a closer one higher up. Ammunition units that have run out are passed over. When the whole
    // chain has none, distanceSq is left untouched.
    for (CUnitBrig* at = &hq; at; at = dynamic_cast<CUnitBrig*>(at->m_superior)) {
        CUnit* best = nullptr;
        FixedPos bestSq = FixedMax;
        for (CUnit* unit : at->m_supportUnits) {
            if (unit->BranchType() != branch || (branch == kBranchAmmunition && unit->m_ammo <= 0))
                continue;
            const FixedPos d = FixedVec2::DistanceSq(point, unit->Location());
            if (!best || d < bestSq) {
                best = unit;
                bestSq = d;
            }
        }
        if (best) {
            distanceSq = bestSq;
            return best;
        }
    }
    return nullptr;
}
