/*
 * Tests two sets of helpers: quaternions, with their products, matrices and interpolation, and the
 * shadow geometry of spheres, boxes, rays, cones and frustums. The quaternion tests build
 * rotations about z with AboutZ and compare them through ExpectNear. The shadow tests use boxes
 * and matrices simple enough to work out each expected number by hand.
 */
#include "engine/core/QVQuaternion.h"
#include "engine/core/QVShadowGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quorvane;

namespace {

constexpr float kPi = 3.1415927f;

// Compares component by component, so q and -q count as different although they are the same
// rotation.
void ExpectNear(const QVQuaternion& a, const QVQuaternion& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.w, b.w, tolerance);
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The quaternion holds half the angle: w is cos(angle / 2) and z is sin(angle / 2).
QVQuaternion AboutZ(float angle) {
    QVQuaternion q;
    const D3DXVECTOR3 axis(0, 0, 1);
    q.FromVector(&axis, angle);
    return q;
}

} // namespace

TEST(QVQuaternion, ConstructionAxisAngleAndProducts) {
    // A default quaternion is (w 0, x 1, 0, 0), a half turn about x and not the identity.
    const QVQuaternion half;
    EXPECT_EQ(half.w, 0.0f);
    EXPECT_EQ(half.x, 1.0f);
    ExpectNear(AboutZ(kPi / 2), QVQuaternion(std::cos(kPi / 4), 0, 0, std::sin(kPi / 4)));
    ExpectNear(AboutZ(kPi / 4) * AboutZ(kPi / 4), AboutZ(kPi / 2));
    // Unary minus sets w to 0 and negates only x, y and z, so 0.5 is dropped. It gives neither the
    // conjugate nor the full negative; the Slerp test builds minusQ by component.
    const QVQuaternion negated = -QVQuaternion(0.5f, 1, 2, 3);
    ExpectNear(negated, QVQuaternion(0, -1, -2, -3));
}

TEST(QVQuaternion, ToMatrix) {
    D3DXMATRIX m, identity;
    D3DXMatrixIdentity(&identity);
    QVQuaternion(1, 0, 0, 0).ToMatrix(&m);
    EXPECT_EQ(m, identity);
    // A quaternion of zero length gives the identity too, not a matrix of zeros or NaNs.
    QVQuaternion(0, 0, 0, 0).ToMatrix(&m);
    EXPECT_EQ(m, identity);
    AboutZ(kPi / 2).ToMatrix(&m);
    // The matrix of this quaternion maps (1, 0, 0) to (0, 1, 0) as a column.
    EXPECT_NEAR(m._11, 0.0f, 1e-6f);
    // D3DX multiplies row vectors from the left, so its transform functions turn the other way
    // with this matrix: (1, 0, 0) goes to the first row, (0, -1, 0).
    EXPECT_NEAR(m._12, -1.0f, 1e-6f);
    EXPECT_NEAR(m._21, 1.0f, 1e-6f);
    EXPECT_EQ(m._44, 1.0f);
}

TEST(QVQuaternion, Slerp) {
    const QVQuaternion q = AboutZ(0.7f);
    const QVQuaternion minusQ(-q.w, -q.x, -q.y, -q.z);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        QVQuaternion out;
        q.Slerp(&out, &q, t, 0);
        ExpectNear(out, q);
        // The target is the same rotation with the opposite sign. The result must stay at q for
        // each t, even at 1, where plain blending would end at minusQ.
        q.Slerp(&out, &minusQ, t, 0);
        ExpectNear(out, q);
    }
    QVQuaternion eighth;
    const QVQuaternion quarter = AboutZ(kPi / 2);
    AboutZ(0.0f).Slerp(&eighth, &quarter, 0.5f, 0);
    ExpectNear(eighth, AboutZ(kPi / 4));
}

TEST(ShadowGeometry, GrowsSpheresAndTransformsBoxes) {
    BoundingSphere sphere;
    GrowSphereAroundPoints({{0, 0, 0}, {2, 0, 0}}, &sphere);
    EXPECT_EQ(sphere.centre, D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(sphere.radius, 1.0f);

    const BoundingBox box{{-1, -2, -3}, {4, 5, 6}};
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    BoundingBox out;
    TransformBox(box, &out, &m);
    EXPECT_EQ(out.minPt, box.minPt);
    EXPECT_EQ(out.maxPt, box.maxPt);
    m._41 = 10;
    TransformBox(box, &out, &m);
    // Only x moves: -1 + 10 = 9.
    EXPECT_EQ(out.minPt, D3DXVECTOR3(9, -2, -3));
}

TEST(ShadowGeometry, RayAgainstBox) {
    const BoundingBox box{{0, 0, 0}, {2, 2, 2}};
    float t = -1;
    // The direction comes before the origin. From x = -3 along +x the face at x = 0 is 3 away;
    // from inside, at x = 0.5, the distance is to the exit at x = 2, so 1.5.
    EXPECT_TRUE(RayHitsBox(box, {1, 0, 0}, {-3, 1, 1}, &t));
    EXPECT_FLOAT_EQ(t, 3.0f);
    EXPECT_TRUE(RayHitsBox(box, {1, 0, 0}, {0.5f, 1, 1}, &t)); // from inside
    EXPECT_FLOAT_EQ(t, 1.5f);
    EXPECT_FALSE(RayHitsBox(box, {-1, 0, 0}, {-3, 1, 1}, &t));
    EXPECT_FALSE(RayHitsBox(box, {1, 0, 0}, {-3, 5, 1}, &t));
    // On the plane of a face, even outside the box.
    EXPECT_TRUE(RayHitsBox(box, {1, 0, 0}, {0, 7, 1}, &t));
    EXPECT_EQ(t, 0.0f);
}

TEST(ShadowGeometry, FitsConesAroundBoxes) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const std::vector<BoundingBox> boxes{{{-1, -1, 9}, {1, 1, 11}}};
    ShadowCone cone;
    // The direction has length 2 and comes back normalized. Seen from the origin, the box spans z
    // from 9 to 11, which sets the planes. The angles are half-angles and come from the nearer
    // face, where 1 sideways at depth 9 needs more room than at depth 11.
    FitConeToBoxes({0, 0, 2}, {0, 0, 0}, &cone, boxes, &identity);
    EXPECT_EQ(cone.direction, D3DXVECTOR3(0, 0, 1));
    EXPECT_FLOAT_EQ(cone.nearPlane, 9.0f);
    EXPECT_FLOAT_EQ(cone.farPlane, 11.0f);
    EXPECT_FLOAT_EQ(cone.fovX, std::atan(1.0f / 9.0f));
    EXPECT_FLOAT_EQ(cone.fovY, std::atan(1.0f / 9.0f));

    ShadowCone centred;
    FitConeToBoxesCentred(boxes, &centred, &identity, {0, 0, 0});
    // The grown sphere's centre is near the box's, not on it.
    EXPECT_NEAR(centred.direction.z, 1.0f, 1e-2f);
    EXPECT_NEAR(centred.nearPlane, 9.0f, 0.1f);
    EXPECT_GT(centred.fovX, 0.0f);

    // Without boxes the cone falls back to a fixed direction and an identity view, and keeps the
    // given apex. Reusing centred shows that the earlier fit is overwritten.
    FitConeToBoxesCentred({}, &centred, &identity, {1, 2, 3});
    EXPECT_EQ(centred.direction, D3DXVECTOR3(0, 0, -1));
    EXPECT_EQ(centred.view, identity);
    EXPECT_EQ(centred.apex, D3DXVECTOR3(1, 2, 3));
}

TEST(ShadowGeometry, FrustumOfAnOrthographicVolume) {
    // x, y in [-1, 1] and z in [-1, 1] for the identity's planes.
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    // The near corners lie at z = -1, not at 0 where Direct3D's clip volume starts.
    const ShadowFrustum frustum(&m);
    EXPECT_FLOAT_EQ(frustum.planes[0].a, -1.0f); // 1 - x >= 0
    EXPECT_FLOAT_EQ(frustum.planes[1].a, 1.0f);  // 1 + x >= 0
    EXPECT_EQ(frustum.cornerIndex[0], 1);
    EXPECT_EQ(frustum.cornerIndex[1], 0);
    // Absolute values check that the corners lie on the cube without fixing their order; the last
    // two checks pin x for corners 7 and 0.
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(std::fabs(frustum.corners[i].x), 1.0f) << i;
        EXPECT_FLOAT_EQ(std::fabs(frustum.corners[i].y), 1.0f) << i;
        EXPECT_FLOAT_EQ(std::fabs(frustum.corners[i].z), 1.0f) << i;
    }
    EXPECT_FLOAT_EQ(frustum.corners[7].x, 1.0f); // plane 0 is x = 1
    EXPECT_FLOAT_EQ(frustum.corners[0].x, -1.0f);
}
