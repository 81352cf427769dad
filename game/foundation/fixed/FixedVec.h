// 2D and 3D vectors of FixedPos. Map x is the engine's x axis and map y the
// engine's z axis; the engine's y axis is height, kept apart by the simulation.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

// Sum over i < n of FixedMul (a[i], b[i]), added in order and wrapping; 0 for n <= 0.
FixedPos FixedDotN(const FixedPos* a, const FixedPos* b, int n);

struct FixedVec2 {
    FixedPos x;
    FixedPos y;

    static constexpr FixedVec2 FromXY(FixedPos x, FixedPos y) { return FixedVec2{x, y}; }
    static constexpr FixedVec2 FromInts(int32_t a, int32_t b) {
        return FixedVec2{FixedPos::FromInt(a), FixedPos::FromInt(b)};
    }
    static FixedVec2 FromFloats(float fx, float fy) {
        return FixedVec2{FixedPos::FromFloat(fx), FixedPos::FromFloat(fy)};
    }
    // From the engine's float 3-vector (any type with float x, y, z); the
    // height y is dropped.
    template <class Vector3> static FixedVec2 FromVector3(const Vector3& v) {
        return FromFloats(v.x, v.z);
    }
    // To the engine's float 3-vector (x, 0, y).
    template <class Vector3> static Vector3 ToVector3(FixedVec2 p) {
        return Vector3{XToFloat(p), 0.0f, YToFloat(p)};
    }
    static float XToFloat(FixedVec2 p) { return FixedPos::ToFloat(p.x); }
    static float YToFloat(FixedVec2 p) { return FixedPos::ToFloat(p.y); }
    static constexpr void Clear(FixedVec2& v) { v = FixedVec2{}; }

    static constexpr FixedVec2 Sum(FixedVec2 a, FixedVec2 b) { return {a.x + b.x, a.y + b.y}; }
    static constexpr void AddInPlace(FixedVec2& a, FixedVec2 b) { a = Sum(a, b); }
    // The vector from point a to point b.
    static constexpr FixedVec2 Difference(FixedVec2 a, FixedVec2 b) {
        return {b.x - a.x, b.y - a.y};
    }
    static constexpr void SubtractInPlace(FixedVec2& a, FixedVec2 b) { a = Difference(b, a); }
    static constexpr FixedVec2 Negate(FixedVec2 v) { return {-v.x, -v.y}; }
    static FixedVec2 Scaled(FixedVec2 v, FixedPos s) {
        return {FixedMul(v.x, s), FixedMul(v.y, s)};
    }
    static void ScaleInPlace(FixedVec2& v, FixedPos s) { v = Scaled(v, s); }
    // A quarter turn from +x toward +y, and the opposite turn.
    static constexpr FixedVec2 PerpLeft(FixedVec2 v) { return {-v.y, v.x}; }
    static constexpr FixedVec2 PerpRight(FixedVec2 v) { return {v.y, -v.x}; }
    // World units to yards (divided by UnitsPerYard).
    static FixedVec2 ToYards(FixedVec2 v);
    static void ToYardsInPlace(FixedVec2& v) { v = ToYards(v); }
    // Grow or shrink one component toward a bound (bounding boxes).
    static constexpr void RaiseX(FixedVec2& v, FixedPos a) { v.x = FixedLarger(v.x, a); }
    static constexpr void LowerX(FixedVec2& v, FixedPos a) { v.x = a < v.x ? a : v.x; }
    static constexpr void RaiseY(FixedVec2& v, FixedPos a) { v.y = FixedLarger(v.y, a); }
    static constexpr void LowerY(FixedVec2& v, FixedPos a) { v.y = a < v.y ? a : v.y; }
    static constexpr bool IsZero(FixedVec2 v) { return v.x.raw == 0 && v.y.raw == 0; }
    static constexpr bool Equals(FixedVec2 a, FixedVec2 b) { return a == b; }
    static FixedPos Dot(FixedVec2 a, FixedVec2 b);

    // x*x + y*y, saturating at FixedMax.
    static FixedPos LengthSq(FixedVec2 v);
    // The root of x*x + y*y: 0 below 26 units squared, FixedSqrtMax on overflow.
    static FixedPos Length(FixedVec2 v);
    static FixedPos DistanceSq(FixedVec2 a, FixedVec2 b);
    static FixedPos Distance(FixedVec2 a, FixedVec2 b);
    static FixedPos DistanceYards(FixedVec2 a, FixedVec2 b);
    // Scales v to length 1.0; a zero vector stays zero.
    static void Normalize(FixedVec2& v);
    // Turns the direction v by an angle in degrees and normalises it; 0 leaves
    // v untouched.
    static void RotateDeg(FixedVec2& v, FixedPos degrees, bool toLeft);

    friend constexpr FixedVec2 operator+(FixedVec2 a, FixedVec2 b) { return Sum(a, b); }
    friend constexpr FixedVec2 operator-(FixedVec2 a, FixedVec2 b) { return Difference(b, a); }
    friend constexpr FixedVec2 operator-(FixedVec2 v) { return Negate(v); }
    friend constexpr bool operator==(FixedVec2 a, FixedVec2 b) = default;
};

constexpr bool FixedVec2NotEqual(FixedVec2 a, FixedVec2 b) {
    return !(a == b);
}

// x, height, y: the order of the engine's x, y, z.
struct FixedVec3 {
    FixedPos x;
    FixedPos height;
    FixedPos y;

    static constexpr void Clear(FixedVec3& v) { v = FixedVec3{}; }
    static constexpr void Copy(FixedVec3& to, const FixedVec3& from) { to = from; }
    static constexpr FixedVec3 FromVec2(FixedVec2 p) { return {p.x, FixedPos{}, p.y}; }
    static FixedPos Dot(const FixedVec3& a, const FixedVec3& b);
    // v x u, each component a two-term FixedDotN with one factor negated.
    static FixedVec3 Cross(const FixedVec3& u, const FixedVec3& v);

    friend constexpr bool operator==(const FixedVec3& a, const FixedVec3& b) = default;
};
