/*
 * Checks the collision shapes against results worked out by hand: a cylinder swept against a
 * standing one, boxes built around cylinders, boxes overlapping and merging, and the quick radius
 * tests for segments and entities. Whether mere contact counts differs between them: BoxesOverlap
 * says no to touching boxes, while the radius tests say yes at exactly the sum of the radii.
 */
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "engine/world/collision/QVBox.h"
#include "engine/world/collision/QVCollision.h"
#include "engine/world/collision/QVCylinder.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane;

QVCylinder Cylinder(D3DXVECTOR3 centre, float bottom, float top, float radius) {
    QVCylinder c;
    c.centre = centre;
    c.bottom = bottom;
    c.top = top;
    c.radius = radius;
    return c;
}

// Compares with a tolerance, as the stops and merged boxes come out of float arithmetic.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct SweepCase {
    const char* name;
    D3DXVECTOR3 start;
    D3DXVECTOR3 end;
    bool hit;
    // On a hit: the fraction kept, the normal and the shortened end.
    float fraction;
    D3DXVECTOR3 normal;
    D3DXVECTOR3 stop;
};

TEST(CylinderTest, SweptContactsStopJustShortWithTheFaceNormal) {
    // Both stand 2 high with radius 1; the static one on the origin.
    const QVCylinder still = Cylinder({0, 0, 0}, 0.0f, 2.0f, 1.0f);
    // Its own centre plays no part in the path, which comes from `start` and `end`.
    const QVCylinder moving = Cylinder({0, 0, 0}, 0.0f, 2.0f, 1.0f);
    // In "side" the radii add up to 2, so contact is at x = -2, 3 of the 10 units along. The
    // fraction is 0.3 less 0.001, and the stop -5 + 10 * 0.299 = -2.01. In "landing on top"
    // contact comes after 3 of 4 units: 0.749, stopping at y = 5 - 4 * 0.749 = 2.004. A cylinder
    // that already overlaps is held at fraction 0 when moving inward but may move out.
    const SweepCase cases[] = {
        {"side", {-5, 0, 0}, {5, 0, 0}, true, 0.299f, {-1, 0, 0}, {-2.01f, 0, 0}},
        {"beside", {-5, 0, 3}, {5, 0, 3}, false, 0, {}, {}},
        {"landing on top", {0, 5, 0}, {0, 1, 0}, true, 0.749f, {0, 1, 0}, {0, 2.004f, 0}},
        {"rising into the bottom",
         {0, -12, 0},
         {0, 0, 0},
         true,
         10.0f / 12.0f - 0.001f,
         {0, -1, 0},
         {0, -2.012f, 0}},
        {"over", {-5, 3, 0}, {5, 3, 0}, false, 0, {}, {}},
        {"under", {-5, -3, 0}, {5, -3, 0}, false, 0, {}, {}},
        {"rising clear before the side", {-5, 0, 0}, {5, 20, 0}, false, 0, {}, {}},
        {"inside, toward the axis", {1, 0, 0}, {0, 0, 0}, true, 0.0f, {1, 0, 0}, {0, 0, 0}},
        {"inside, away from the axis", {1, 0, 0}, {2, 0, 0}, false, 0, {}, {}},
        {"still, nearby", {3, 0, 0}, {3, 0, 0}, false, 0, {}, {}},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXVECTOR3 end = c.end;
        // Values no case expects, so a hit that leaves the normal or fraction unwritten fails.
        D3DXVECTOR3 normal(9, 9, 9);
        float fraction = -1.0f;
        ASSERT_EQ(still.CollisionCheck(&c.start, &end, &moving, &normal, &fraction), c.hit);
        if (!c.hit) {
            // Compared exactly: a miss must leave the end untouched.
            EXPECT_EQ(end, c.end);
            continue;
        }
        EXPECT_NEAR(fraction, c.fraction, 1e-5f);
        ExpectNear(normal, c.normal);
        ExpectNear(end, c.stop);
    }
}

TEST(CylinderTest, BoxExtentsEncloseAStandingAndAMovingCylinder) {
    const QVCylinder c = Cylinder({1, 2, 3}, -1.0f, 3.0f, 2.0f);
    QVBoxExtent standing;
    standing.FromCylinder(&c);
    // The height runs from 2 - 1 = 1 to 2 + 3 = 5: centre 3, half 2.
    EXPECT_EQ(standing.centre, D3DXVECTOR3(1, 3, 3));
    EXPECT_EQ(standing.half, D3DXVECTOR3(2, 2, 2));
    const D3DXVECTOR3 start(0, 0, 0);
    const D3DXVECTOR3 end(4, 10, -2);
    QVBoxExtent swept;
    swept.FromMovingCylinder(&start, &end, &c);
    // The path replaces the cylinder's centre. In y it covers 0 - 1 to 10 + 3, so centre 6 and
    // half 7; in x, -2 to 6.
    EXPECT_EQ(swept.centre, D3DXVECTOR3(2, 6, -1));
    EXPECT_EQ(swept.half, D3DXVECTOR3(4, 7, 3));
}

TEST(CylinderTest, BoxesOverlapOnlyWhenApartLessThanTheirHalvesOnEveryAxis) {
    QVBoxExtent a;
    a.half = D3DXVECTOR3(1, 1, 1);
    QVBoxExtent b = a;
    b.centre = D3DXVECTOR3(2, 0, 0);
    EXPECT_FALSE(QVCollision::BoxesOverlap(&a, &b)); // touching
    b.centre = D3DXVECTOR3(1.9f, 0, 0);
    EXPECT_TRUE(QVCollision::BoxesOverlap(&a, &b));
    // Still overlapping in x, but one separated axis is enough to part them.
    b.centre.z = 5.0f;
    EXPECT_FALSE(QVCollision::BoxesOverlap(&a, &b));
    // Merged into one of its inputs.
    QVCollision::MergeBoxes(&a, &b, &a);
    // In x, -1 to 1 joined with 0.9 to 2.9 gives -1 to 2.9; in z, -1 to 6.
    ExpectNear(a.centre, D3DXVECTOR3(0.95f, 0, 2.5f));
    ExpectNear(a.half, D3DXVECTOR3(1.95f, 1, 3.5f));
}

TEST(CylinderTest, RadiusTestsCompareEachAxisWithTheSumOfTheRadii) {
    QVSegment s1;
    QVSegment s2;
    s1.boundingSphere.radius = 1.0f;
    s2.boundingSphere.radius = 1.0f;
    // A corner apart: outside a sphere test, inside the box test.
    s2.boundingSphere.centre = D3DXVECTOR4(2, 2, 2, 1);
    EXPECT_TRUE(QVCollision::SegmentCollideRadius(&s1, &s2));
    s2.boundingSphere.centre = D3DXVECTOR4(2.1f, 0, 0, 1);
    EXPECT_FALSE(QVCollision::SegmentCollideRadius(&s1, &s2));

    QVObject small;
    small.boundingSphere.radius = 1.0f;
    QVObject large;
    large.boundingSphere.radius = 2.0f;
    QVEntity e1;
    QVEntity e2;
    e1.object = &small;
    e2.object = &large;
    e2.transform.position = D3DXVECTOR3(3, 3, -3);
    // 1 + 2 = 3 on each axis, exactly the distance.
    EXPECT_TRUE(QVCollision::EntityCollideRadius(&e1, &e2));
    e2.transform.position.x = 3.1f;
    EXPECT_FALSE(QVCollision::EntityCollideRadius(&e1, &e2));
    // The sphere's 1.5 and the object's 2 reach past the 3.1 in x.
    EXPECT_TRUE(QVCollision::SphereInEntity(&e2, D3DXVECTOR3(0, 0, 0), 1.5f));
    // Without an object an entity has no radius of its own.
    QVEntity bare;
    EXPECT_TRUE(QVCollision::SphereInEntity(&bare, D3DXVECTOR3(0.5f, 0, 0), 0.5f));
    EXPECT_FALSE(QVCollision::SphereInEntity(&bare, D3DXVECTOR3(0.6f, 0, 0), 0.5f));
}

} // namespace
