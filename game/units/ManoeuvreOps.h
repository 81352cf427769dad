// Small geometry and arithmetic of the manoeuvres: keeping a point on the
// map, the oblique points of a pose, and sharing a count between two halves.
#pragma once

#include "game/foundation/fixed/FixedPose.h"

#include <cstdint>

class CUnit;

// Both coordinates into [margin, map extent - margin].
void ClampToMap(FixedVec2& point, FixedPos margin);
// The point `distance` ahead after turning the facing 45 degrees left or
// right.
FixedVec2 PointObliqueLeft(const FixedPose& pose, FixedPos distance);
FixedVec2 PointObliqueRight(const FixedPose& pose, FixedPos distance);
// `value` becomes value x fraction (truncated), `rest` the difference.
void ScaleShare(FixedPos fraction, int32_t& value, int32_t& rest);
// Whole yards in world units.
FixedPos YardsToUnits(int32_t yards);
// The square of that distance, for comparing squared distances.
FixedPos SquaredYards(int32_t yards);
// The figures a unit has on the field: its count, at most its men.
int FiguresInUse(const CUnit& unit);
