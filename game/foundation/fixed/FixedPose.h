// A position with a facing direction (normalised to length 1.0 by whoever
// sets it), and the points and angles around it.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

struct FixedPose {
    FixedVec2 position;
    FixedVec2 facing;

    static constexpr void InitZero(FixedPose& pose) { pose = FixedPose{}; }
    static constexpr void Copy(FixedPose& to, const FixedPose& from) { to = from; }
    static constexpr FixedPose FromValues(FixedPos px, FixedPos py, FixedPos fx, FixedPos fy) {
        return {{px, py}, {fx, fy}};
    }

    // Points at distance d ahead of, behind, left of and right of the pose.
    static FixedVec2 PointAhead(const FixedPose& pose, FixedPos d);
    static FixedVec2 PointBehind(const FixedPose& pose, FixedPos d);
    static FixedVec2 PointLeft(const FixedPose& pose, FixedPos d);
    static FixedVec2 PointRight(const FixedPose& pose, FixedPos d);
    // Degrees in [0, 360), counter-clockwise from the facing to the direction
    // toward the point (or away from it when toward is false).
    static FixedPos AngleTo(const FixedPose& pose, FixedVec2 point, bool toward);

    friend constexpr bool operator==(const FixedPose& a, const FixedPose& b) = default;
};
