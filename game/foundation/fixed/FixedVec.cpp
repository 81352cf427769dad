/*
 * Builds lengths, distances, directions and products of vectors on FixedMul and the wrapping sum.
 * Lengths and distances go through a range check before and after squaring, so an overflow
 * saturates there instead of wrapping. RotateDeg takes its sine and cosine from FixedSinCos and
 * ends in Normalize.
 */
#include "game/foundation/fixed/FixedVec.h"

#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/fixed/FixedTrig.h"

FixedPos FixedDotN(const FixedPos* a, const FixedPos* b, int n) {
    FixedPos sum;
    for (int i = 0; i < n; ++i) {
        // Each product is truncated before it is added, so every term can lose up to one unit.
        sum += FixedMul(a[i], b[i]);
    }
    return sum;
}

FixedVec2 FixedVec2::ToYards(FixedVec2 v) {
    return {FixedDiv(v.x, UnitsPerYard), FixedDiv(v.y, UnitsPerYard)};
}

FixedPos FixedVec2::Dot(FixedVec2 a, FixedVec2 b) {
    const FixedPos u[] = {a.x, a.y}, w[] = {b.x, b.y};
    return FixedDotN(u, w, 2);
}

namespace {

bool BeyondRoot(FixedVec2 v) {
    // The test must come before squaring, since FixedMul would wrap a square beyond FixedMax,
    // possibly to a plausible positive value.
    return FixedAbs(v.x) > FixedSqrtMax || FixedAbs(v.y) > FixedSqrtMax;
}

FixedPos SquaredSum(FixedVec2 v) {
    return FixedMul(v.y, v.y) + FixedMul(v.x, v.x);
}

} // namespace

FixedPos FixedVec2::LengthSq(FixedVec2 v) {
    if (BeyondRoot(v)) {
        return FixedMax;
    }
    const FixedPos s = SquaredSum(v);
    // Two squares can each fit while their sum does not: 150000 in both components gives 4.5e10,
    // above FixedMax at about 3.4e10, and wraps to a negative value.
    return s.raw < 0 ? FixedMax : s;
}

FixedPos FixedVec2::Length(FixedVec2 v) {
    if (BeyondRoot(v)) {
        return FixedSqrtMax;
    }
    const FixedPos s = SquaredSum(v);
    if (s.raw < 0) {
        return FixedSqrtMax;
    }
    // FixedSqrt returns 8192 units even for 0, so without this exit a zero vector would have a
    // length.
    if (FixedPos::LessThanReal(s, 1e-7)) {
        return FixedPos{};
    }
    return FixedSqrt(s);
}

FixedPos FixedVec2::DistanceSq(FixedVec2 a, FixedVec2 b) {
    return a == b ? FixedPos{} : LengthSq(b - a);
}

FixedPos FixedVec2::Distance(FixedVec2 a, FixedVec2 b) {
    return a == b ? FixedPos{} : Length(b - a);
}

FixedPos FixedVec2::DistanceYards(FixedVec2 a, FixedVec2 b) {
    // The offset is converted before squaring: at 16 units per yard, (48, 64) becomes (3, 4) and
    // the result is 5.
    return a == b ? FixedPos{} : Length(ToYards(a - b));
}

void FixedVec2::Normalize(FixedVec2& v) {
    const FixedPos ax = FixedAbs(v.x), ay = FixedAbs(v.y), one = FixedPos::FromInt(1);
    // Dividing by the smaller magnitude first keeps the squares in range.
    if (v.x.raw != 0 && v.y.raw != 0 && ax > one && ay > one && ax != ay) {
        // For (300, 400) this gives about (1, 1.333), whose root is about 1.667, and the result is
        // (0.6, 0.8).
        if (ax > ay) {
            v.x = FixedDiv(v.x, ay);
            v.y = FixedDiv(v.y, ay);
        } else {
            v.y = FixedDiv(v.y, ax);
            v.x = FixedDiv(v.x, ax);
        }
    }
    // For a zero vector the root is 8192 units, so the inverse is 32768.0 and the products stay 0.
    const FixedPos inverse = FixedDiv(one, FixedSqrt(SquaredSum(v)));
    v.x = FixedMul(v.x, inverse);
    v.y = FixedMul(v.y, inverse);
}

void FixedVec2::RotateDeg(FixedVec2& v, FixedPos degrees, bool toLeft) {
    if (degrees.raw == 0) {
        return;
    }
    const FixedPos radians = FixedMul(degrees, FixedDiv(FixedPi, FixedPos::FromInt(180)));
    FixedPos s, c;
    FixedSinCos(radians, &s, &c);
    // Both rows read both old components, so the result is built apart from v. Turning (1, 0) by
    // 90 gives about (0, 1) to the left and (0, -1) to the right.
    FixedVec2 turned;
    if (toLeft) {
        turned = {FixedMul(v.x, c) - FixedMul(v.y, s), FixedMul(v.x, s) + FixedMul(v.y, c)};
    } else {
        turned = {FixedMul(v.x, c) + FixedMul(v.y, s), FixedMul(v.y, c) - FixedMul(v.x, s)};
    }
    Normalize(turned);
    v = turned;
}

FixedPos FixedVec3::Dot(const FixedVec3& a, const FixedVec3& b) {
    const FixedPos u[] = {a.x, a.height, a.y}, w[] = {b.x, b.height, b.y};
    return FixedDotN(u, w, 3);
}

namespace {

// p*q + (-r)*s as a two-term dot product.
FixedPos CrossTerm(FixedPos p, FixedPos q, FixedPos r, FixedPos s) {
    const FixedPos a[] = {p, -r}, b[] = {q, s};
    return FixedDotN(a, b, 2);
}

} // namespace

// For two flat vectors only the height is non-zero, positive when v lies counter-clockwise of u;
// FixedPose::AngleTo relies on this sign.
FixedVec3 FixedVec3::Cross(const FixedVec3& u, const FixedVec3& v) {
    return {CrossTerm(v.height, u.y, u.height, v.y), CrossTerm(v.y, u.x, u.y, v.x),
            CrossTerm(v.x, u.height, u.x, v.height)};
}
