/*
 * Checks two- and three-component fixed-point vectors and FixedPose, a position with a direction.
 * Most results are compared as raw units through CheckVec, so a change in the last bit shows;
 * turned vectors and most slanting angles are compared as doubles with a tolerance. Several
 * expected values come from the behaviour of FixedSqrt and the division underneath, so changing
 * those changes the results here too.
 */
#include "game/foundation/fixed/FixedVec.h"
#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/fixed/FixedPose.h"

#include <gtest/gtest.h>

namespace {

FixedPos VecF(int32_t n) {
    return FixedPos::FromInt(n);
}
FixedPos VecR(int64_t r) {
    return FixedPos::FromRaw(r);
}
FixedVec2 V(int32_t x, int32_t y) {
    return FixedVec2::FromInts(x, y);
}
// Normalize works in place, so this takes a copy and hands it back for use inside an expression.
FixedVec2 Normalized(FixedVec2 v) {
    FixedVec2::Normalize(v);
    return v;
}
// Converts the number only; the angle must already be in degrees.
double Degrees(FixedPos a) {
    return FixedPos::ToDouble(a);
}

struct VecGolden {
    const char* what;
    int64_t got;
    int64_t want;
};

void CheckVec(std::initializer_list<VecGolden> cases) {
    for (const VecGolden& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.what;
    }
}

TEST(FixedVec, LengthsSaturate) {
    // The largest value is just under 2^35, about 3.436e10. 200000 squared is 4e10 and too large
    // by itself, while 150000 squared fits and only the sum of two, 4.5e10, does not; both cases
    // must saturate instead of wrapping. Ten units squared are 100 / 2^28 of a unit, which is cut
    // to 0, and a zero square gives length 0 rather than the 8192 units that FixedSqrt returns for
    // 0.
    CheckVec({
        {"length (3, 4)", FixedVec2::Length(V(3, 4)).raw, FixedSqrt(VecF(25)).raw},
        {"length (0, 0)", FixedVec2::Length(V(0, 0)).raw, 0},
        {"length (10 units, 0)", FixedVec2::Length({VecR(10), VecR(0)}).raw, 0},
        {"length (200000, 0)", FixedVec2::Length(V(200000, 0)).raw, FixedSqrtMax.raw},
        {"length (150000, 150000)", FixedVec2::Length(V(150000, 150000)).raw, FixedSqrtMax.raw},
        {"length sq (150000, 150000)", FixedVec2::LengthSq(V(150000, 150000)).raw, INT64_MAX},
        {"length sq (200000, 0)", FixedVec2::LengthSq(V(200000, 0)).raw, INT64_MAX},
        {"length sq (3, -4)", FixedVec2::LengthSq(V(3, -4)).raw, VecF(25).raw},
        {"distance to itself", FixedVec2::Distance(V(7, 9), V(7, 9)).raw, 0},
        {"distance", FixedVec2::Distance(V(1, 1), V(4, 5)).raw, FixedSqrt(VecF(25)).raw},
        {"distance sq", FixedVec2::DistanceSq(V(1, 1), V(4, 5)).raw, VecF(25).raw},
        {"distance in yards", FixedVec2::DistanceYards(V(0, 0), V(48, 64)).raw,
         FixedSqrt(VecF(25)).raw},
    });
}

TEST(FixedVec, NormalizeAndRotate) {
    // The zero vector stays zero instead of being divided by its length. Unit vectors are only
    // nearly of length 1.0: (5, 0) ends one unit short, and the x of (3, 4) is 161061278 where 0.6
    // is 161061273.6.
    CheckVec({
        {"(0, 0).x", Normalized(V(0, 0)).x.raw, 0},
        {"(0, 0).y", Normalized(V(0, 0)).y.raw, 0},
        {"(5, 0).x", Normalized(V(5, 0)).x.raw, 268435455},
        {"(5, 0).y", Normalized(V(5, 0)).y.raw, 0},
        {"(3, 4).x", Normalized(V(3, 4)).x.raw, 161061278},
        {"(3, 4).y", Normalized(V(3, 4)).y.raw, 214748370},
        {"(1000, 10).x", Normalized(V(1000, 10)).x.raw, 268422100},
        {"(1000, 10).y", Normalized(V(1000, 10)).y.raw, 2684221},
    });
    FixedVec2 v = V(3, 4);
    // A turn by zero has to give back the exact input, although the sine of 0 is 2 units and the
    // cosine of 0 is one unit above 1.0.
    FixedVec2::RotateDeg(v, VecF(0), true);
    EXPECT_EQ(v, V(3, 4));
    FixedVec2 left = V(1, 0), right = V(1, 0);
    // With true the turn is counter-clockwise, (1, 0) to (0, 1); with false it is clockwise, to
    // (0, -1).
    FixedVec2::RotateDeg(left, VecF(90), true);
    FixedVec2::RotateDeg(right, VecF(90), false);
    EXPECT_NEAR(FixedPos::ToDouble(left.x), 0.0, 1e-6);
    EXPECT_NEAR(FixedPos::ToDouble(left.y), 1.0, 1e-6);
    EXPECT_NEAR(FixedPos::ToDouble(right.y), -1.0, 1e-6);
}

TEST(FixedVec, ComponentOperations) {
    const FixedVec2 a = V(1, 2), b = V(4, 6);
    // The first argument is subtracted from the second: (4, 6) - (1, 2).
    EXPECT_EQ(FixedVec2::Difference(a, b), V(3, 4));
    FixedVec2 c = b;
    FixedVec2::SubtractInPlace(c, a);
    EXPECT_EQ(c, V(3, 4));
    EXPECT_EQ(FixedVec2::PerpLeft(V(1, 2)), V(-2, 1));
    EXPECT_EQ(FixedVec2::PerpRight(V(1, 2)), V(2, -1));
    EXPECT_EQ(FixedVec2::ToYards(V(32, -48)), V(2, -3));
    EXPECT_EQ(FixedVec2::Dot(a, b).raw, VecF(16).raw);
    EXPECT_TRUE(FixedVec2NotEqual(a, b));
    FixedVec2 box = V(0, 0);
    FixedVec2::RaiseX(box, VecF(5));
    FixedVec2::LowerY(box, VecF(-5));
    // The bound 9 is above the current 5, so x stays as it is.
    FixedVec2::LowerX(box, VecF(9));
    EXPECT_EQ(box, V(5, -5));
    // Cross returns v x u in the engine's x, height, y order.
    const FixedVec3 u{VecF(1), VecF(2), VecF(3)}, w{VecF(4), VecF(5), VecF(6)};
    const FixedVec3 k = FixedVec3::Cross(u, w);
    // The usual product u x w would be (-3, 6, -3); the swapped order turns every sign.
    EXPECT_EQ(k, (FixedVec3{VecF(3), VecF(-6), VecF(3)}));
    EXPECT_EQ(FixedVec3::Dot(u, w).raw, VecF(32).raw);
    const FixedPos terms[] = {VecF(1), VecF(2)};
    // With a count of 0 the sum is 0, whatever the arrays hold.
    EXPECT_EQ(FixedDotN(terms, terms, 0).raw, 0);
    struct Engine3 {
        float x, y, z;
    };
    // The flat y goes into z, and the height in the middle is set to 0. The way back drops the
    // height, so the 9.0 below disappears.
    const Engine3 e = FixedVec2::ToVector3<Engine3>(FixedVec2{VecF(2), FixedPos::FromDouble(-0.5)});
    EXPECT_EQ(e.x, 2.0f);
    EXPECT_EQ(e.y, 0.0f);
    EXPECT_EQ(e.z, -0.5f);
    EXPECT_EQ(FixedVec2::FromVector3(Engine3{1.5f, 9.0f, -3.0f}),
              (FixedVec2{FixedPos::FromDouble(1.5), VecF(-3)}));
}

TEST(FixedPose, PointsAndAngles) {
    // Stands at (10, 20) and faces along +x, so left is +y and right is -y.
    const FixedPose pose = FixedPose::FromValues(VecF(10), VecF(20), VecF(1), VecF(0));
    EXPECT_EQ(FixedPose::PointLeft(pose, VecF(2)), V(10, 22));
    EXPECT_EQ(FixedPose::PointRight(pose, VecF(2)), V(10, 18));
    EXPECT_EQ(FixedPose::PointAhead(pose, VecF(2)), V(12, 20));
    EXPECT_EQ(FixedPose::PointBehind(pose, VecF(2)), V(8, 20));
    EXPECT_EQ(FixedPose::AngleTo(pose, V(30, 20), true).raw, 0);
    // The point is 16.0 behind, and 1/16 is exact in binary, so the angle is exactly 180. With the
    // flag false the same point gives 0.
    EXPECT_EQ(FixedPose::AngleTo(pose, V(-6, 20), true).raw, VecF(180).raw);
    EXPECT_EQ(FixedPose::AngleTo(pose, V(-6, 20), false).raw, 0);
    // 1.0 / 10.0 truncates, so a point 10.0 behind lies a hair short of 180.
    EXPECT_EQ(FixedPose::AngleTo(pose, V(0, 20), true).raw, 48315130206);
    EXPECT_NEAR(Degrees(FixedPose::AngleTo(pose, V(10, 30), true)), 90.0, 1e-4);
    // With the flag true a point on the right gives 270, not 90 or -90: the angle grows
    // counter-clockwise from the facing direction.
    EXPECT_NEAR(Degrees(FixedPose::AngleTo(pose, V(10, 10), true)), 270.0, 1e-4);
    EXPECT_NEAR(Degrees(FixedPose::AngleTo(pose, V(20, 30), true)), 45.0, 1e-4);
}

} // namespace
