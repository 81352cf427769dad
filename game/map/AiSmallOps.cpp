/*
 * Small fixed-point helpers that scale and round values, test points against the map bounds and
 * turn a facing vector into degrees.
 */
#include "game/map/AiSmallOps.h"

#include "game/app/shared/MapSettings.h"

#include <cmath>

FixedPos FixedMulFloat(FixedPos value, float f) {
    return FixedMul(value, FixedPos::FromFloat(f));
}

FixedPos FixedCeil(FixedPos value) {
    const FixedPos floor = FixedFloor(value);
    // A whole value is returned as it is, as adding 1 would overshoot: 3 stays 3, while 2.25
    // becomes 2 + 1 = 3.
    return floor == value ? value : FixedPos::Sum(floor, FixedPos::FromInt(1));
}

bool IsPointOnMap(FixedVec2 point) {
    const FixedPos extent = FixedPos::FromInt(MapSize);
    return point.x.raw >= 0 && point.x < extent && point.y.raw >= 0 && point.y < extent;
}

bool InPlayArea(FixedVec2 point) {
    const FixedPos low = FixedPos::FromInt(CameraMargin);
    const FixedPos high = FixedPos::FromInt(MapSize - CameraMargin);
    return point.x >= low && point.x < high && point.y >= low && point.y < high;
}

FixedPos DirectionToDegrees(FixedVec2 facing) {
    const FixedPos r = FixedPos::Negate(facing.y);
    FixedPos heading;
    // Rounding can push the component of a unit vector past 1, where acos gives NaN, so both ends
    // are settled without it.
    if (r >= FixedPos::FromInt(1)) {
        heading = FixedPos{};
    } else if (r <= FixedPos::FromInt(-1)) {
        heading = Fixed180Degrees;
    } else {
        const FixedPos radians = FixedPos::FromDouble(std::acos(FixedPos::ToDouble(r)));
        heading = FixedMul(radians, FixedPos::FromDouble(180.0 / FixedPos::ToDouble(FixedPi)));
    }
    // acos covers only 0 to 180, so the sign of x picks the side: (-1, 0) gives 90 and (1, 0)
    // gives 360 - 90 = 270.
    return facing.x.raw > 0 ? Fixed360Degrees - heading : heading;
}
