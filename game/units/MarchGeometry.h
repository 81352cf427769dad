// Small geometry of the march: moving a pose along its own facing, the
// square of a value, and the bearing of a point from a pose.
#pragma once

#include "game/foundation/fixed/FixedPose.h"

// Moves the pose's position along its facing; a distance of 0 does nothing.
void StepAlongDir(FixedPos distance, FixedPose& pose);
FixedPos FixedSquare(FixedPos v);
// The unit vector from one point to another; zero when they coincide.
FixedVec2 DirectionTo(FixedVec2 from, FixedVec2 to);
// Degrees in [0, 360) from the facing (or, when zero, (0, 1.0)) to the
// direction of the point.
FixedPos BearingTo(FixedVec2 facing, FixedVec2 from, FixedVec2 to);
