// How the division and corps AI weigh the open objectives: the first open
// major one, the majors inside an area, and the worth of an objective to a
// headquarters given its raw attribute values.
#pragma once

#include "game/battle/MapLocation.h"
#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>
#include <span>

// Null when no major objective is open.
MapLocation* FirstOpenMajorObjective(const MapLocationSet& set);
// One slot per open major objective, in order: a slot holding -1 is first
// set to 0, then 1 when the objective lies in the box (minimum x, minimum y,
// maximum x, maximum y; edges included). No slot past the span is written.
// True when any lies in the box.
bool MarkMajorObjectivesInArea(const MapLocationSet& set, const FixedPos (&box)[4],
                               std::span<int32_t> slots);
// The worth of the location to the army, from the headquarters' raw
// attribute values (a missing value counts as 0); draws a logged random
// factor.
int32_t ObjectiveValue(const MapLocation& location, std::span<const int16_t> values, int32_t army);
// The worth less the distance from the point in yards.
int32_t ObjectiveValueAtDistance(int32_t army, std::span<const int16_t> values,
                                 const MapLocation& location, FixedVec2 point);
// The summed worth of the open objectives in the box; the first major one of
// the highest worth and that worth go to the outputs (untouched when there
// is none).
int32_t SumObjectiveValuesInArea(const MapLocationSet& set, const FixedPos (&box)[4],
                                 std::span<const int16_t> values, int32_t army, int32_t& bestWorth,
                                 MapLocation*& bestLocation);
