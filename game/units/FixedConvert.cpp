/*
 * Combines fixed-point values with doubles by converting the double first, so that the
 * multiplication, division or subtraction itself runs in fixed point. Beside these stand a
 * tangent, a change from world units to yards and a test for a point inside a four-cornered shape.
 * The functions keep no state of their own; only the map size and the units per yard come from
 * outside.
 */
#include "game/foundation/fixed/FixedConvert.h"

#include "game/app/shared/MapSettings.h"
#include "game/foundation/fixed/FixedTrig.h"

void FixedMulFloatInPlace(FixedPos& value, double f) {
    value = FixedMul(value, FixedPos::FromDouble(f));
}

void FixedMulDoubleInPlace(FixedPos& value, double f) {
    value = FixedMul(value, FixedPos::FromDouble(f));
}

FixedPos FixedMulDouble(double f, FixedPos value) {
    return FixedMul(value, FixedPos::FromDouble(f));
}

FixedPos FixedMulDoubleAlt(double f, FixedPos value) {
    return FixedMulDouble(f, value);
}

FixedPos FixedDivFloat(FixedPos value, double f) {
    return FixedDiv(value, FixedPos::FromDouble(f));
}

void FixedDivFloatInPlace(FixedPos& value, double f) {
    value = FixedDivFloat(value, f);
}

FixedPos FloatDivFixed(double f, FixedPos divisor) {
    return FixedDiv(FixedPos::FromDouble(f), divisor);
}

FixedPos FixedSubDouble(FixedPos value, double f) {
    return value - FixedPos::FromDouble(f);
}

double FixedToDouble(FixedPos value) {
    return FixedPos::ToDouble(value);
}

int64_t FixedValue(FixedPos value) {
    return value.raw;
}

FixedPos FixedTan(FixedPos angle) {
    FixedPos sine;
    FixedPos cosine;
    FixedSinCos(angle, &sine, &cosine);
    return FixedDiv(sine, cosine);
}

FixedPos UnitsToYards(FixedPos distance) {
    return FixedDiv(distance, UnitsPerYard);
}

int32_t GetMapExtent() {
    return MapSize;
}

// Counts the edges crossed from the point toward higher x; an odd count means inside. The corners
// must follow one another around the shape. For a square from 0 to 10 and the point (4, 5), only
// the edge at x = 10 counts, so the point is inside.
bool PointInQuad(FixedVec2 point, const FixedVec2 corners[4]) {
    bool inside = false;
    for (int i = 0, previous = 3; i < 4; previous = i++) {
        const FixedVec2 c1 = corners[previous];
        const FixedVec2 c2 = corners[i];
        if ((c1.y >= point.y) == (c2.y >= point.y)) {
            continue;
        }
        if (c1.x >= point.x && c2.x >= point.x) {
            inside = !inside;
        } else if ((c1.x >= point.x) != (c2.x >= point.x)) {
            // The edge's ends lie on different sides of the point's y here, so the divisor cannot
            // be zero.
            const FixedPos crossing =
                c2.x - FixedDiv(FixedMul(c2.y - point.y, c1.x - c2.x), c1.y - c2.y);
            if (crossing >= point.x) {
                inside = !inside;
            }
        }
    }
    return inside;
}
