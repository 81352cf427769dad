/*
 * Gives the sight jobs atomic access to a unit's flag byte, a reset of its sight results, and the
 * distance and visibility tests for a pair of units.
 */
#include "game/battle/SightPass.h"
#include "game/units/UnitSight.h"

#include "game/foundation/fixed/FixedMath.h"
#include "game/map/LineOfSight.h"
#include "game/units/CUnit.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/UnitPlacement.h"

#include <atomic>

namespace SightPass {

namespace {

constexpr int32_t kCloseSightYards = 30;

std::atomic_ref<uint8_t> FlagByte(const CUnit& unit) {
    // Written through only for the job's own unit; others only load.
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(unit.m_unitFlags));
}

} // namespace

uint8_t UnitFlags(const CUnit& unit) {
    return FlagByte(unit).load(std::memory_order_relaxed);
}

void SetFireBlocked(CUnit& unit, bool blocked) {
    if (blocked) {
        // Setting or clearing the bit in one atomic step keeps the byte's other flags. Relaxed
        // order covers this byte alone and orders no other field.
        FlagByte(unit).fetch_or(kUnitFireBlocked, std::memory_order_relaxed);
    } else {
        FlagByte(unit).fetch_and(static_cast<uint8_t>(~kUnitFireBlocked),
                                 std::memory_order_relaxed);
    }
}

void ResetSight(CUnit& unit) {
    CUnit::SetSeen(unit, false);
    SetFireBlocked(unit, false);
    unit.m_leaderBonus = 0;
    unit.m_supportBonus = 0;
    unit.m_targets.Clear();
    unit.m_enemiesSeen.Clear();
    unit.m_friendsNear.Clear();
}

FixedPos CloseSightDistance() {
    return YardsToUnits(kCloseSightYards);
}

bool PairSees(const CUnit& a, const CUnit& b, FixedPos distance, bool withRider) {
    // Ids 7 and 12 put 12 first whichever way the call is made, so both directions ask the cache
    // the same question.
    const bool aFirst = a.m_id >= b.m_id;
    const CUnit& first = aFirst ? a : b;
    const CUnit& second = aFirst ? b : a;
    if (withRider) {
        return ComputeLineOfSight(second.Location(), first.Location(), distance);
    }
    return HasLineOfSightCached(first, second, distance);
}

FixedPos FootprintDistance(const CUnit& a, const CUnit& b) {
    // NearestDistanceTo works in squared distance, hence the root.
    return FixedSqrt(NearestDistanceTo(a, b));
}

} // namespace SightPass
