// Ground use of units: whether a spot can take a unit, an open spot near a
// blocked one, route clean-up, wheels toward a target, escape bearings,
// map corners and high ground for the AI, near units, roster names, and
// leaving a fort.
#pragma once

#include "game/foundation/fixed/FixedPose.h"

#include <cstdint>

class CUnit;
struct MapBrush;

// Neither "no standing" (0x04) nor the water brush (0x80).
bool CellIsOpen(const MapBrush& brush);
bool SpotIsFree(FixedVec2 position, const CUnit& unit, bool strict);
bool IsPassable(FixedVec2 position, const CUnit& unit);
bool CanStandAt(const FixedPose& pose, const CUnit& unit);
bool CanEnterTile(FixedVec2 position, const CUnit& unit);
// The nearer of the points 75 yards to the sides (then, with `aheadBehind`,
// ahead and behind, and the same at 150 and 225 yards) that a unit can take.
bool FindOpenSpotNear(const FixedPose& pose, const CUnit& unit, FixedVec2& out, bool aheadBehind);
// Moves a blocked destination to an open spot and drops blocked way points.
void ValidateRoute(CUnit& unit);
// Wheels or faces about toward the target; false when no order was given.
bool WheelToward(CUnit& unit, const CUnit& target);
// 0..3 by the bearing from the unit's anchor to the pose (or to the ground
// ahead without one).
int CompassQuarter(const FixedPose* pose, const CUnit& unit);
// Degrees (relative to the lead's facing) of the widest gap between the
// enemies within the limit; 0 when surrounded.
FixedPos EscapeBearing(const CUnit& unit, FixedPos limit, bool& surrounded);
void NextMapCorner(const CUnit& unit, FixedVec2& target, bool force);
// Queues a move to high ground (or the artillery point) and a re-form.
bool MoveToBestGround(CUnit& unit, int32_t radius, bool reEvaluate);
FixedPos NearestDistanceTo(const CUnit& a, const CUnit& b);
bool EnoughNearUnits(const CUnit& unit, FixedPos limitSq, int n);
void TakeRosterName(CUnit& unit);
void LeaveFort(CUnit& unit);
