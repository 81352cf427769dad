// Spots a headquarters finds for its units on behalf of the AI plug-in:
// beside a unit, in the line of the engaged unit, in front of a target.
#include "game/app/shared/GameApp.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/log/GameLog.h"
#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPlacement.h"
#include "game/units/UnitStates.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Looks for free spots where a unit can be sent: to either side of a reference unit, in front of a
// target, or in its own slot of the line held by an engaged unit. SpotBeside is the shared search;
// PlaceUnitNear feeds it an enemy and PlaceUnitInLine feeds it units holding an objective.
// SpotInLine starts from the engaged unit remembered in m_engagedSub and lets LineSlotPosition
// turn that unit's slot into the asking unit's slot. The spot functions return false when nothing
// fits.
constexpr int kSideStepYards = 75;
constexpr int kSideSteps = 4;
constexpr int kFiringMarginYards = 20;

// Retreating, or standing or moving on the way somewhere.
bool OnTheMove(const CUnit& enemy) {
    if (enemy.m_state == kStateRetreating)
        return true;
    const bool walking = enemy.m_state == kStateWalking || enemy.m_state == kStateRunning;
    // A walking or running unit whose destination equals its location does not count as on the
    // move, so NearestEnemyTo can still choose it.
    return walking && enemy.Destination().position != enemy.Location();
}

// The index of the unit in the list; -1 when it is not there.
int IndexIn(const std::vector<CUnit*>& list, const CUnit* unit) {
    const auto at = std::find(list.begin(), list.end(), unit);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

// Slot positions of the whole formation with slot 0 at the pose: the
// headquarters' figures first, then the units in slot order.
std::vector<FixedVec2> LayOut(CUnitBrig& hq, const FormationDef& formation,
                              const CUnitBrig::SlotMap& slots, const FixedPose& pose) {
    std::vector<FixedBox> extents(kMaxSlots, FixedBox{});
    std::vector<FixedVec2> positions(kMaxSlots);
    positions[0] = pose.position;
    // The clamp keeps the figure loop inside the kMaxSlots arrays.
    const int figures = std::clamp<int>(hq.m_figureCount, 0, kMaxSlots);
    for (int i = 1; i < figures; ++i) {
        // The anchor is read from the positions filled so far, so figures have to be laid out in
        // rising order.
        const FixedPose anchor{positions[static_cast<size_t>(formation.AnchorSlot(i))],
                               pose.facing};
        positions[static_cast<size_t>(i)] =
            formation.SlotPosition(i, anchor, {}, {}, GetMapExtent());
    }
    const int last = slots.empty() ? 0 : slots.rbegin()->first;
    for (int v = std::max(figures, 1); v <= last; ++v) {
        const auto at = slots.find(v);
        // A slot without a unit is still passed to SlotPose, with a null unit.
        CUnit* unit = at == slots.end() ? nullptr : hq.SlotUnit(at->second);
        hq.SlotPose(extents, positions, formation, v, pose, unit);
    }
    return positions;
}

// Searches the slot map backwards, from unit index to slot. Returns -1 when the formation gave the
// unit no slot.
int SlotOf(const CUnitBrig::SlotMap& slots, int unitIndex) {
    for (const auto& [slot, index] : slots) {
        if (index == unitIndex)
            return slot;
    }
    return -1;
}

FixedPos ClampToExtent(FixedPos v) {
    return std::clamp(v, FixedPos{}, FixedPos::FromInt(GetMapExtent()));
}

} // namespace

CUnit* CUnitBrig::FindEngagedSub() {
    // The remembered unit is kept while it is still firing with a melee target, so the answer does
    // not jump between engaged units.
    if (m_engagedSub && m_engagedSub->m_meleeTarget && m_engagedSub->m_state == kStateFiring)
        return m_engagedSub;
    m_engagedSub = nullptr;
    for (CUnit* unit : m_subordinates) {
        // The loop does not stop at a match, so the last qualifying subordinate wins: if the
        // second and fourth qualify, the fourth is remembered.
        if (unit->m_state == kStateFiring && unit->m_meleeTarget)
            m_engagedSub = unit;
    }
    return m_engagedSub;
}

// Merges what the subordinates and the headquarters have seen and measures afresh from the given
// unit, not from whoever made the sighting. An enemy on several lists is simply compared again.
CUnit* CUnitBrig::NearestEnemyTo(FixedPos& distance, const CUnit& unit) {
    std::vector<const NearUnitList*> lists;
    for (const CUnit* sub : m_subordinates)
        lists.push_back(&sub->m_enemiesSeen);
    lists.push_back(&m_enemiesSeen);
    const FixedVec2 at = unit.Location();
    CUnit* best = nullptr;
    FixedPos bestSq;
    for (const NearUnitList* list : lists) {
        for (const auto& entry : list->entries) {
            CUnit* enemy = TheUnitList.GetUnit(entry.first);
            if (!enemy || OnTheMove(*enemy))
                continue;
            const FixedPos d = FixedVec2::DistanceSq(enemy->Location(), at);
            if (!best || d < bestSq) {
                best = enemy;
                bestSq = d;
            }
        }
    }
    // The search compares squared distances; the caller gets the plain distance, or 1 when no
    // enemy was found.
    distance = best ? FixedSqrt(bestSq) : FixedPos::FromInt(1);
    return best;
}

// Tries both sides of the reference at 75, 150, 225 and 300 yards, so a close spot on the far side
// is taken before a wider one on the near side. The out value is written only on success.
bool CUnitBrig::SpotBeside(const CUnit& reference, const CUnit& unit, FixedVec2& out) {
    const FixedPose anchor = reference.FormationAnchor();
    const FixedVec2 at = unit.Location();
    for (int i = 1; i <= kSideSteps; ++i) {
        const FixedPos d = YardsToUnits(i * kSideStepYards);
        FixedVec2 first = FixedPose::PointLeft(anchor, d);
        FixedVec2 second = FixedPose::PointRight(anchor, d);
        // Puts the side closer to the unit first; on equal distances the left side stays first.
        if (FixedVec2::DistanceSq(second, at) < FixedVec2::DistanceSq(first, at))
            std::swap(first, second);
        for (const FixedVec2 p : {first, second}) {
            if (SpotIsFree(p, unit, false)) {
                out = p;
                return true;
            }
        }
    }
    return false;
}

bool CUnitBrig::PlaceUnitNear(CUnit* reference, const CUnit& unit, FixedVec2& out) {
    // Without a reference the nearest enemy that is not on the move stands in for it; if there is
    // none the result is false.
    if (!reference) {
        FixedPos distance;
        reference = NearestEnemyTo(distance, unit);
    }
    return reference && SpotBeside(*reference, unit, out);
}

bool CUnitBrig::PlaceUnitInLine(const CUnit& unit, FixedVec2& out) {
    // Nearest first; equal distances keep the list order.
    std::multimap<FixedPos, CUnit*> holders;
    const FixedVec2 at = unit.Location();
    for (CUnit* sub : m_subordinates) {
        // Units out of the fight and placeholders cannot anchor a line.
        const bool gone = (sub->m_unitFlags & kUnitEliminated) || sub->m_outOfPlay ||
                          sub->m_hidden || sub->IsPlaceholder();
        if (!gone && sub->IsHoldingObjective(1))
            holders.emplace(FixedVec2::DistanceSq(sub->Location(), at), sub);
    }
    for (const auto& [distance, holder] : holders) {
        if (SpotBeside(*holder, unit, out))
            return true;
    }
    return false;
}

// Aims for the point on the line from the target to the shooter that lies 20 yards inside the
// shooter's fire range. With a range of 200 yards the spot is 180 yards from the target.
bool CUnitBrig::SpotAhead(const CUnit& target, const CUnit& unit, const CUnit& shooter,
                          FixedVec2& out) {
    const FixedVec2 from = target.FormationAnchor().position;
    FixedVec2 direction = shooter.Location() - from;
    FixedVec2::Normalize(direction);
    FixedPos range;
    shooter.FireRange(range);
    range -= YardsToUnits(kFiringMarginYards);
    const FixedVec2 spot = from + FixedVec2::Scaled(direction, range);
    if (SpotIsFree(spot, unit, false)) {
        out = spot;
        return true;
    }
    // The ideal spot is taken, so an open one near it is sought, facing back along the line
    // towards the target.
    return FindOpenSpotNear({spot, -direction}, shooter, out, true);
}

// Finds where one unit of the formation belongs, given the pose of another that already stands in
// it. Both indexes count the headquarters' figures first and then the subordinates, as SpotInLine
// passes them.
bool CUnitBrig::LineSlotPosition(const FixedPose& pose, int unitIndex, int standing,
                                 FixedVec2& out) {
    const int32_t id = PreferredFormationId();
    const FormationDef* formation = id >= 0 ? App.drills->ById(id) : nullptr;
    if (!formation) {
        Log("BAD FORMATION ID: %d\n", id);
        return false;
    }
    const SlotMap slots = AssignSlots(*formation);
    const int own = SlotOf(slots, unitIndex);
    const int from = SlotOf(slots, standing);
    if (own < 0 || from < 0)
        return false;
    // Laid out around the map's centre so that no slot is held at the edge;
    // walking back from the standing slot gives slot 0, walking on the
    // unit's slot.
    const FixedPos centre = FixedPos::FromInt(GetMapExtent() / 2);
    const FixedVec2 origin{centre, centre};
    const std::vector<FixedVec2> layout = LayOut(*this, *formation, slots, {origin, pose.facing});
    // With the standing slot laid out 30 right of the origin and the unit's slot 20 left of it, a
    // standing unit at x 500 puts slot 0 at 470 and the unit at 450.
    const FixedVec2 slot0 = pose.position - (layout[static_cast<size_t>(from)] - origin);
    const FixedVec2 spot = slot0 + (layout[static_cast<size_t>(own)] - origin);
    // A slot that falls beyond the map is pulled back to its edge.
    out = {ClampToExtent(spot.x), ClampToExtent(spot.y)};
    return true;
}

bool CUnitBrig::SpotInLine(const CUnit& unit, FixedVec2& out, FixedVec2& facing) {
    CUnit* engaged = FindEngagedSub();
    const int own = IndexIn(m_subordinates, &unit);
    if (!engaged || own < 0)
        return false;
    const int standing = m_figureCount + IndexIn(m_subordinates, engaged);
    const FixedPose pose = engaged->FormationAnchor();
    FixedVec2 spot;
    if (!LineSlotPosition(pose, m_figureCount + own, standing, spot))
        return false;
    // A unit already on its slot gets false as well, so it is not sent to where it stands.
    if (spot == unit.Location() || !SpotIsFree(spot, unit, false) || !CanEnterTile(spot, unit))
        return false;
    out = spot;
    facing = pose.facing;
    return true;
}
