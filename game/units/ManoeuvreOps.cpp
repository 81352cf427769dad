/*
 * Does the manoeuvres' small sums in fixed point, so fractions never pass through floating point
 * here. The left and right oblique points share one helper, and squared distances build on the
 * yard conversion. Nothing is kept between calls.
 */
#include "game/units/ManoeuvreOps.h"

#include "game/app/shared/MapSettings.h"
#include "game/units/CUnit.h"

#include <algorithm>

namespace {

FixedVec2 PointOblique(const FixedPose& pose, FixedPos distance, bool left) {
    // The turn is made on a copy, so the caller's pose keeps its facing.
    FixedPose turned = pose;
    FixedVec2::RotateDeg(turned.facing, FixedPos::FromInt(45), left);
    return FixedPose::PointAhead(turned, distance);
}

} // namespace

void ClampToMap(FixedVec2& point, FixedPos margin) {
    const FixedPos high = FixedPos::FromInt(MapSize) - margin;
    const auto clamp = [&](FixedPos v) { return v < margin ? margin : v > high ? high : v; };
    point = {clamp(point.x), clamp(point.y)};
}

FixedVec2 PointObliqueLeft(const FixedPose& pose, FixedPos distance) {
    return PointOblique(pose, distance, true);
}

FixedVec2 PointObliqueRight(const FixedPose& pose, FixedPos distance) {
    return PointOblique(pose, distance, false);
}

void ScaleShare(FixedPos fraction, int32_t& value, int32_t& rest) {
    const int64_t whole = FixedPos::ToInt(FixedMul(FixedPos::FromInt(value), fraction));
    const auto kept = static_cast<int32_t>(whole);
    // The rest is taken by subtraction, before value is overwritten, so no man is lost to
    // truncation: 7 at one half gives 3 and 4.
    rest = value - kept;
    value = kept;
}

FixedPos YardsToUnits(int32_t yards) {
    return FixedPos::MulInt(UnitsPerYard, yards);
}

int FiguresInUse(const CUnit& unit) {
    return std::min<int>(unit.m_figureCount, static_cast<int>(unit.m_men.size()));
}

FixedPos SquaredYards(int32_t yards) {
    const FixedPos units = YardsToUnits(yards);
    return FixedMul(units, units);
}
