/*
 * Offsets a pose's position along or across its facing, and measures bearings from dot and cross
 * products. The offsets are true distances only while the facing has length 1.0.
 */
#include "game/foundation/fixed/FixedPose.h"

#include <cmath>

FixedVec2 FixedPose::PointAhead(const FixedPose& pose, FixedPos d) {
    return pose.position + FixedVec2::Scaled(pose.facing, d);
}

FixedVec2 FixedPose::PointBehind(const FixedPose& pose, FixedPos d) {
    return pose.position - FixedVec2::Scaled(pose.facing, d);
}

FixedVec2 FixedPose::PointLeft(const FixedPose& pose, FixedPos d) {
    return pose.position + FixedVec2::Scaled(FixedVec2::PerpLeft(pose.facing), d);
}

FixedVec2 FixedPose::PointRight(const FixedPose& pose, FixedPos d) {
    return pose.position + FixedVec2::Scaled(FixedVec2::PerpRight(pose.facing), d);
}

FixedPos FixedPose::AngleTo(const FixedPose& pose, FixedVec2 point, bool toward) {
    FixedVec2 d = toward ? point - pose.position : pose.position - point;
    FixedVec2::Normalize(d);
    const FixedVec3 dir = FixedVec3::FromVec2(d), face = FixedVec3::FromVec2(pose.facing);
    const FixedPos c = FixedVec3::Dot(dir, face);
    const FixedPos k = FixedVec3::Cross(face, dir).height;
    const FixedPos one = FixedPos::FromInt(1);
    // Rounding can push the dot product of two unit vectors past 1 or -1, where acos would give
    // NaN.
    if (c >= one) {
        return FixedPos{};
    }
    if (c <= -one) {
        return Fixed180Degrees;
    }
    FixedPos a = FixedPos::FromDouble(std::acos(FixedPos::ToDouble(c)));
    a = FixedMul(a, FixedDiv(Fixed180Degrees, FixedPi));
    // acos covers only 0 to 180, so the cross product picks the side: facing (1, 0) with a
    // direction of (0, -1) has k = -1, and 90 becomes 270.
    return k.raw < 0 ? Fixed360Degrees - a : a;
}
