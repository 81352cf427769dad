/*
 * Answers whether one unit sees another, reusing the stored answer while neither has moved far and
 * working it out anew otherwise.
 */
#include "game/units/UnitSight.h"

#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/units/CUnit.h"

namespace {

constexpr int32_t kToleranceYards = 3;

bool NearStored(FixedVec2 now, FixedVec2 stored) {
    return now == stored ||
           FixedVec2::DistanceSq(now, stored) <= FixedPos::MulInt(UnitsPerYard, kToleranceYards);
}

} // namespace

bool HasLineOfSightCached(const CUnit& first, const CUnit& second, FixedPos distance) {
    LosCacheEntry entry;
    if (TheMap.losCache.Find(first.m_id, second.m_id, entry) &&
        LosCacheStillValid(second, entry, first)) {
        return entry.answer;
    }
    const FixedVec2 from = second.Location();
    const FixedVec2 to = first.Location();
    // The places are stored when the line is worked out, not at each lookup, so small moves add up
    // until the entry expires. `distance` plays no part in that test.
    entry = {from, to, ComputeLineOfSight(from, to, distance)};
    TheMap.losCache.Store(first.m_id, second.m_id, entry);
    return entry.answer;
}

bool LosCacheStillValid(const CUnit& second, const LosCacheEntry& entry, const CUnit& first) {
    return NearStored(second.Location(), entry.secondPosition) &&
           NearStored(first.Location(), entry.firstPosition);
}
