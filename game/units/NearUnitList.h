// The units near a unit for one purpose (enemies in reach, enemies it can
// engage, friends near it) with their distances, and the nearest of them.
// Entries are kept in unit-id order so that every walk and every tie goes the
// same way on every machine.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

#include <climits>
#include <cstdint>
#include <map>

class CUnit;

// The distance of an empty list: larger than any distance on a map.
inline constexpr FixedPos kFarDistance = FixedPos::FromRaw(0x07FFFFFFF0000000);

struct NearUnitList {
    // Closest -1, distance 0, no entries.
    void Clear();
    bool Contains(const CUnit& unit) const;
    // False when the unit is not listed.
    bool DistanceTo(const CUnit& unit, FixedPos& out) const;
    void Add(int16_t id, FixedPos distance) { entries[id] = distance; }
    // Erases the unit; the closest is sought again when it was the closest.
    void Remove(const CUnit& unit);
    // The nearest present unit (on the campaign map any listed unit); equal
    // distances keep the lower id; -1 when none counts.
    void UpdateClosest();
    // Null when there is no closest unit.
    CUnit* ClosestUnit() const;
    // The nearest present unit, skipping retreating ones when asked (the
    // lower id of equals); null when none.
    CUnit* NearestPresent(bool skipRetreating) const;
    FixedPos ClosestDistanceOrFar() const {
        return entries.empty() ? kFarDistance : closestDistance;
    }
    void ResetCursor() { cursor = INT32_MIN; }
    // The next listed unit that is in play (not a placeholder, not hidden, not
    // out of play); false at the end.
    bool Next(CUnit*& unit, FixedPos& distance);

    int16_t closestId = -1;
    FixedPos closestDistance;
    std::map<int16_t, FixedPos> entries;
    // The lowest id the walk of Next may still yield.
    int32_t cursor = INT32_MIN;
};
