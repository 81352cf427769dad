/*
 * Checks the spheres and boxes used for culling: their own arithmetic, their test against a
 * frustum's planes, and the clip codes boxes get from the active camera. A box is judged by its
 * transformed corners, so Transform has to run between SetExtent and a frustum test. The frustum
 * tests build their own camera, while the clip code tests use the fixture's.
 */
#include "tests/engine/scene/SceneFixture.h"

#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVFrustum.h"
#include "engine/world/gameengine/QVQuadTreeNode.h"

#include <cmath>

namespace scenetest {
namespace {

// The frustum of an eye at the origin looking along +z with a 90-degree view
// and clip distances 1 and 100.
QVFrustum ViewFrustum() {
    QVCamera camera;
    D3DXMATRIX projection;
    // With a 90-degree view and an aspect of 1, the side planes lie where |x| or |y| equals z,
    // which makes the expected results easy to work out.
    EXPECT_TRUE(camera.MakeProjectionMatrix(&projection, 3.14159265f / 2.0f, 1.0f, 1.0f, 100.0f));
    const D3DXMATRIX view = scene::Identity();
    camera.CalculatePlanes(1, &view, &projection);
    return camera.frustum;
}

QVBoundingSphere Sphere(float x, float y, float z, float r) {
    QVBoundingSphere s;
    s.centre = D3DXVECTOR4(x, y, z, 1.0f);
    s.radius = r;
    return s;
}

QVBoundingBox Box(D3DXVECTOR3 low, D3DXVECTOR3 high) {
    QVBoundingBox box;
    box.SetExtent(low, high);
    // The identity matrix copies the corners into the transformed ones, which the frustum reads.
    // No clip codes are wanted, hence the null array and the final 0.
    box.Transform(nullptr, kBoxCorners, scene::Identity(), 0);
    return box;
}

TEST(FrustumTest, SpheresAreJudgedPlaneByPlane) {
    const QVFrustum frustum = ViewFrustum();
    // The sphere at z 1 has its centre on the near plane, so a radius of 2 reaches both sides of
    // it.
    const struct {
        QVBoundingSphere sphere;
        int32_t expected;
    } cases[] = {
        {Sphere(0, 0, 50, 1), QV_INSIDE},
        {Sphere(0, 0, -50, 1), QV_OUTSIDE},
        {Sphere(0, 0, 150, 1), QV_OUTSIDE},
        {Sphere(0, 0, 1, 2), QV_INTERSECTING},
        // On the left plane with no radius: inside.
        {Sphere(-50, 0, 50, 0), QV_INSIDE},
        // Crossing the left plane decides before the far plane is looked at.
        {Sphere(-200, 0, 200, 1), QV_INTERSECTING},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frustum.ContainsBoundingSphere(c.sphere), c.expected)
            << c.sphere.centre.x << "," << c.sphere.centre.z;
    }
}

TEST(FrustumTest, BoxesAreJudgedByTheirTransformedCorners) {
    const QVFrustum frustum = ViewFrustum();
    EXPECT_EQ(frustum.ContainsBoundingBox(Box({-1, -1, 40}, {1, 1, 60})), QV_INSIDE);
    EXPECT_EQ(frustum.ContainsBoundingBox(Box({-1, -1, -10}, {1, 1, -5})), QV_OUTSIDE);
    // Wholly beyond the far plane although it straddles the side planes.
    EXPECT_EQ(frustum.ContainsBoundingBox(Box({-300, -1, 150}, {300, 1, 160})), QV_OUTSIDE);
    // The side plane is at x 50 to 52 for these depths, between the box's 40 and 60.
    EXPECT_EQ(frustum.ContainsBoundingBox(Box({40, -1, 50}, {60, 1, 52})), QV_INTERSECTING);
}

TEST(BoundingSphereTest, TransformFollowsTheFirstAxisScale) {
    const QVBoundingSphere unit = Sphere(1, 0, 0, 1);
    QVBoundingSphere out;
    unit.Transform(matrix::Scaling(2, 1, 1), &out);
    EXPECT_FLOAT_EQ(out.radius, 2.0f);
    EXPECT_FLOAT_EQ(out.centre.x, 2.0f);
    // The radius takes the x scale alone, so a y scale of 3 leaves it at 1.
    unit.Transform(matrix::Scaling(1, 3, 1), &out);
    EXPECT_FLOAT_EQ(out.radius, 1.0f);
}

TEST(BoundingSphereTest, MergeKeepsABoundingSphereOfBoth) {
    QVBoundingSphere big = Sphere(0, 0, 0, 10);
    // The small sphere reaches 1 + 1 = 2 from the big one's centre, well within 10, so the big one
    // stays exactly as it was.
    big.Merge(Sphere(1, 0, 0, 1));
    EXPECT_EQ(big.radius, 10.0f);
    QVBoundingSphere small = Sphere(1, 0, 0, 1);
    // The other way round, the small sphere takes over both the centre and the radius of the one
    // that contains it.
    small.Merge(Sphere(0, 0, 0, 10));
    EXPECT_EQ(small.radius, 10.0f);
    EXPECT_EQ(small.centre.x, 0.0f);
    QVBoundingSphere left = Sphere(0, 0, 0, 1);
    // Together they span x from -1 to 11, so the radius is 12 / 2 = 6 about x 5.
    left.Merge(Sphere(10, 0, 0, 1));
    EXPECT_FLOAT_EQ(left.radius, 6.0f);
    EXPECT_FLOAT_EQ(left.centre.x, 5.0f);
    // The w of 1 has to survive the merge, or a later matrix transform would lose its translation.
    EXPECT_EQ(left.centre.w, 1.0f);
}

TEST(BoundingBoxTest, ExtentOrdersTheCornersAndGivesTheRadius) {
    QVBoundingBox box;
    box.SetExtent({-1, 0, 2}, {3, 4, 6});
    // Corner 0 is the low end and corner 6 the high end; corner 2 has the high x and y but still
    // the low z.
    EXPECT_EQ(box.corners[0], D3DXVECTOR3(-1, 0, 2));
    EXPECT_EQ(box.corners[2], D3DXVECTOR3(3, 4, 2));
    EXPECT_EQ(box.corners[6], D3DXVECTOR3(3, 4, 6));
    EXPECT_EQ(box.centre, D3DXVECTOR3(1, 2, 4));
    // Half the extent is 2 on each axis, so the radius is the square root of 12.
    EXPECT_FLOAT_EQ(box.CalculateRadius(), 2.0f * std::sqrt(3.0f));
}

using BoxClipTest = SceneTest;

TEST_F(BoxClipTest, ClipCodesFollowTheActiveCamera) {
    camera->SetFarClip(1000.0f);
    QVBoundingBox box;
    box.SetExtent({-1, -1, 5}, {30, 1, 2000});
    int32_t codes[kBoxCorners] = {};
    // A mark in w, set before Transform so that the check further down can tell whether it was
    // overwritten.
    box.transformedCorners[0].w = 7.0f;
    box.Transform(codes, kBoxCorners, scene::Identity(), 1);
    // Nearer than the near clip distance (10): 0x20 and nothing else.
    EXPECT_EQ(codes[0], 0x20);
    EXPECT_EQ(codes[1], 0x20);
    // At z = 2000: beyond the far clip; x = 30 is inside there.
    EXPECT_EQ(codes[4], 0x01);
    EXPECT_EQ(codes[5], 0x01);
    // The affine transform leaves w alone.
    EXPECT_EQ(box.transformedCorners[0].w, 7.0f);
    EXPECT_EQ(box.transformedCorners[6].z, 2000.0f);
}

// A box is outside only when all its corners share one clip plane.
TEST_F(BoxClipTest, ABoxIsOutsideOnlyBeyondOneCommonPlane) {
    camera->SetFarClip(1000.0f);
    struct Case {
        const char* what;
        D3DXVECTOR3 low, high, offset;
        bool outside;
    };
    // The near clip distance is 10 here. The box from z 2 to 2000 has corners beyond both clips,
    // but the near corners and the far ones share no plane, so it may still cross the view and
    // must not be dropped. The offset shifts the box before the test: z 20 + 5000 is past 1000.
    const Case cases[] = {
        {"nearer than the near clip", {-1, -1, 2}, {1, 1, 5}, {0, 0, 0}, true},
        {"beyond the far clip", {-1, -1, 2000}, {1, 1, 3000}, {0, 0, 0}, true},
        {"from near to far, no plane common", {-1, -1, 2}, {1, 1, 2000}, {0, 0, 0}, false},
        {"in view", {-1, -1, 20}, {1, 1, 30}, {0, 0, 0}, false},
        {"moved beyond the far clip", {-1, -1, 20}, {1, 1, 30}, {0, 0, 5000}, true},
    };
    for (const Case& c : cases) {
        QVBoundingBox box;
        box.SetExtent(c.low, c.high);
        EXPECT_EQ(BoxOutsideView(box, c.offset, scene::Identity()), c.outside) << c.what;
    }
}

} // namespace
} // namespace scenetest
