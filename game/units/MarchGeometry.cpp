/*
 * Works out steps, directions and bearings with fixed-point vectors, keeping no state.
 */
#include "game/units/MarchGeometry.h"

void StepAlongDir(FixedPos distance, FixedPose& pose) {
    if (distance.raw == 0)
        return;
    pose.position = pose.position + FixedVec2::Scaled(pose.facing, distance);
}

FixedPos FixedSquare(FixedPos v) {
    return FixedMul(v, v);
}

FixedVec2 DirectionTo(FixedVec2 from, FixedVec2 to) {
    FixedVec2 d = to - from;
    FixedVec2::Normalize(d);
    return d;
}

FixedPos BearingTo(FixedVec2 facing, FixedVec2 from, FixedVec2 to) {
    // A zero facing has no angle to measure from, so +y stands in.
    if (FixedVec2::IsZero(facing))
        facing = FixedVec2::FromInts(0, 1);
    return FixedPose::AngleTo(FixedPose{from, facing}, to, true);
}
