// Callbacks of a unit's three near-unit lists: 1 the enemies within the
// sight radius, 2 the valid targets, 3 the friends near (kept as squared
// distances, rooted before they turn into yards).
#include "game/battle/AiUnitEntries.h"
#include "game/foundation/fixed/FixedMath.h"
#include "game/units/SightList.h"

namespace {

// Which list of the unit an entry reads, and whether it keeps squares.
template <int List> NearUnitList& ListOf(CUnit& unit) {
    // Go by the number and not by the member's name: list 1, the enemies in sight, is m_targets,
    // while list 2, the valid targets, is m_enemiesSeen.
    if constexpr (List == 1)
        return unit.m_targets;
    else if constexpr (List == 2)
        return unit.m_enemiesSeen;
    else
        return unit.m_friendsNear;
}
// List 3 holds squares, so a stored 2500 is rooted to 50 map units before it turns into yards. The
// other two hold plain distances, which a root would falsify.
template <int List> int32_t Yards(FixedPos stored) {
    return WholeYards(List == 3 ? FixedSqrt(stored) : stored);
}
// A negative closestId marks a list without a closest unit; closestDistance means something only
// when this is true.
bool HoldsClosest(const NearUnitList& list) {
    return list.closestId >= 0;
}
FixedPos ClosestOrFar(const NearUnitList& list) {
    return HoldsClosest(list) ? list.closestDistance : kFarDistance;
}

template <int List> VuxUnit* Rewind(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return nullptr;
    // The cursor belongs to the list itself, so each list of a unit has one walk at a time. A
    // second loop over the same list, started inside the first, moves the first one too.
    ListOf<List>(*unit).ResetCursor();
    return u;
}
template <int List> int32_t Next(VuxUnit* u, VuxUnit** out, int32_t* yards) {
    CUnit* unit = UnitOf(u);
    if (!unit || !out)
        return 0;
    CUnit* listed = nullptr;
    FixedPos distance;
    // At the end of the walk `out` and `yards` keep their old values, so the caller must go by the
    // return value.
    if (!ListOf<List>(*unit).Next(listed, distance))
        return 0;
    *out = HandleOf(listed);
    if (yards)
        *yards = Yards<List>(distance);
    return 1;
}
template <int List> VuxUnit* Closest(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    return unit ? HandleOf(ListOf<List>(*unit).ClosestUnit()) : nullptr;
}
template <int List> int32_t ClosestYards(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    return unit ? Yards<List>(ClosestOrFar(ListOf<List>(*unit))) : 0;
}
int32_t List1ClosestYards(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    // An empty list answers -1 here, where ClosestYards gives the far distance for the other
    // lists. A missing unit answers 0.
    if (!unit || !HoldsClosest(unit->m_targets))
        return unit ? -1 : 0;
    return Yards<1>(unit->m_targets.closestDistance);
}
template <int List> int32_t HasClosest(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    return TruthOf(unit && HoldsClosest(ListOf<List>(*unit)));
}
int32_t List3Empty(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    // A missing unit answers 0 as well, so 0 alone does not prove that friends are near.
    return TruthOf(unit && !HoldsClosest(unit->m_friendsNear));
}
int32_t List2DistanceTo(VuxUnit* u, VuxUnit* other, int32_t* yards) {
    CUnit* unit = UnitOf(u);
    FixedPos distance;
    // An unlisted unit leaves `yards` untouched, unlike List1DistanceTo.
    if (!unit || !other || !unit->m_enemiesSeen.DistanceTo(*UnitOf(other), distance))
        return 0;
    if (yards)
        *yards = Yards<2>(distance);
    return 1;
}
int32_t List1DistanceTo(VuxUnit* u, VuxUnit* other, int32_t* yards) {
    CUnit* unit = UnitOf(u);
    if (!unit || !other)
        return 0;
    FixedPos distance;
    const bool listed = unit->m_targets.DistanceTo(*UnitOf(other), distance);
    // Written even when the other unit is not listed, and then as 0, so only the return value
    // tells an absent unit from one close by.
    if (yards)
        *yards = listed ? Yards<1>(distance) : 0;
    return TruthOf(listed);
}
// Notes the other unit as a valid target at the distance.
void List2Add(VuxUnit* u, VuxUnit* other, int32_t yards) {
    CUnit* unit = UnitOf(u);
    if (!unit || !other)
        return;
    // The distance is the caller's word and is not measured here; it goes in as map units,
    // unsquared, as list 2 keeps it.
    SightList::AddUnit(unit->m_enemiesSeen, *UnitOf(other), YardsToUnitsSaturated(yards));
}

} // namespace

void FillUnitListEntries(AiCallbackTable& t) {
    t.AiNearList2HasClosest = HasClosest<2>;
    t.AiNearList2Rewind = Rewind<2>;
    t.AiNearList2Next = Next<2>;
    t.AiNearList1Rewind = Rewind<1>;
    t.AiNearList1Next = Next<1>;
    t.AiNearList3Rewind = Rewind<3>;
    t.AiNearList3Next = Next<3>;
    t.AiNearList2Closest = Closest<2>;
    t.AiNearList2Add = List2Add;
    t.AiNearList2ClosestYards = ClosestYards<2>;
    t.AiNearList2DistanceTo = List2DistanceTo;
    t.AiNearList1DistanceTo = List1DistanceTo;
    t.AiNearList1ClosestYards = List1ClosestYards;
    t.AiNearList1Closest = Closest<1>;
    t.AiNearList3Closest = Closest<3>;
    t.AiNearList3ClosestYards = ClosestYards<3>;
    t.AiNearList3Empty = List3Empty;
}
