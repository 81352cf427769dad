/*
 * Checks planes and the rays that are tested against them, against spheres and against triangles,
 * and rays sent out from screen pixels. A hit is reported as a result code plus t, a distance
 * along the unit direction. Mind the sign of a plane's d: planes built from points and the
 * half-space test take the surface as normal * p = d, while the distance and side functions add d,
 * which puts the surface at -d.
 */
#include "engine/core/QVEngine.h"
#include "engine/world/collision/QVPlane.h"
#include "engine/world/collision/QVRay.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using namespace Quorvane;

// Three vertices whose camera-space positions are the given points.
struct Triangle {
    // The vertices point into this object's own `data`, so a copied Triangle would still refer to
    // the original's points.
    Triangle(D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c) {
        const D3DXVECTOR3 points[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            data[i].cameraX = points[i].x;
            data[i].cameraY = points[i].y;
            data[i].cameraZ = points[i].z;
            vertices[i].data = &data[i];
        }
    }
    int32_t Hit(const QVRay& ray, float* t) const {
        return ray.IntersectsTriangle(&vertices[0], &vertices[1], &vertices[2], t);
    }
    std::array<QV_VERTEX_DATA, 3> data{};
    std::array<QV_VERTEX, 3> vertices{};
};

// Rays start at the origin, which is the eye in camera space.
QVRay Through(float x, float y, float z) {
    QVRay ray;
    EXPECT_EQ(ray.FromPoints(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(x, y, z)), 1);
    return ray;
}

// Stores the numbers as given, without normalizing, so callers pass a unit normal where they
// expect true distances.
QVPlane Plane(float a, float b, float c, float d) {
    QVPlane plane;
    plane.a = a;
    plane.b = b;
    plane.c = c;
    plane.d = d;
    return plane;
}

TEST(PlaneTest, ThreePointsGiveTheUnitNormalAndDistanceAndALineGivesNone) {
    const QVPlane plane(D3DXVECTOR3(0, 0, 5), D3DXVECTOR3(2, 0, 5), D3DXVECTOR3(0, 3, 5));
    EXPECT_FLOAT_EQ(plane.c, 1.0f);
    EXPECT_FLOAT_EQ(plane.d, 5.0f);
    const QVPlane line(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(2, 2, 2));
    EXPECT_EQ(line.a, 0.0f);
    EXPECT_EQ(line.b, 0.0f);
    EXPECT_EQ(line.c, 0.0f);
    QVPlane scaled;
    scaled.b = 2.0f;
    scaled.d = 4.0f;
    scaled.Normalize();
    // The normal has length 2, and d is divided by it as well: 4 becomes 2.
    EXPECT_FLOAT_EQ(scaled.b, 1.0f);
    EXPECT_FLOAT_EQ(scaled.d, 2.0f);
    // Two coincident points leave the plane zero.
    const QVPlane point(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 3, 5));
    EXPECT_EQ(point.d, 0.0f);
    EXPECT_EQ(point.c, 0.0f);
}

TEST(PlaneTest, DistancesAndSidesAddTheDistanceTerm) {
    // y + 2 = 0: the plane y = -2.
    const QVPlane plane = Plane(0, 1, 0, 2);
    // 1 + 2 = 3; below, -3 + 2 = -1.
    EXPECT_FLOAT_EQ(plane.DistanceFromPoint(D3DXVECTOR3(5, 1, 5)), 3.0f);
    // w plays no part.
    EXPECT_FLOAT_EQ(plane.DistanceFromPoint4(D3DXVECTOR4(5, -3, 5, 7)), -1.0f);
    EXPECT_EQ(plane.ClassifyPoint(D3DXVECTOR4(0, -3, 0, 1)), QV_NEGATIVE_SIDE);
    EXPECT_EQ(plane.ClassifyPoint(D3DXVECTOR4(9, -2, 9, 1)), QV_ON_PLANE);
    EXPECT_EQ(plane.ClassifyPoint(D3DXVECTOR4(0, 0, 0, 0)), QV_POSITIVE_SIDE);
}

TEST(RayTest, PointsMakeAUnitDirectionAndCoincidentPointsKeepTheLength) {
    QVRay ray;
    ASSERT_EQ(ray.FromPoints(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 6, 3)), 1);
    // The offset (3, 4, 0) has length 5, so the direction is (0.6, 0.8, 0).
    EXPECT_FLOAT_EQ(ray.length, 5.0f);
    EXPECT_FLOAT_EQ(ray.direction.x, 0.6f);
    EXPECT_FLOAT_EQ(ray.direction.y, 0.8f);
    // On failure the origin moves and the direction becomes zero, but the length keeps its last
    // value, so callers must look at the result.
    EXPECT_EQ(ray.FromPoints(D3DXVECTOR3(7, 7, 7), D3DXVECTOR3(7, 7, 7)), 0);
    EXPECT_FLOAT_EQ(ray.length, 5.0f);
    EXPECT_EQ(ray.direction, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(ray.origin, D3DXVECTOR3(7, 7, 7));
}

TEST(RayTest, ClipEndsARayAtADistance) {
    QVRay ray;
    ray.FromPoints(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(11, 0, 0));
    QVRay other;
    ray.Clip(&other, 4.0f);
    EXPECT_EQ(other.origin, ray.origin);
    EXPECT_EQ(other.direction, ray.direction);
    // 1 + 4 along x.
    EXPECT_EQ(other.end, D3DXVECTOR3(5, 0, 0));
    EXPECT_EQ(other.length, 4.0f);
    // The ray may be its own output: origin and direction survive for the new end.
    ray.Clip(&ray, 2.0f);
    EXPECT_EQ(ray.end, D3DXVECTOR3(3, 0, 0));
    EXPECT_EQ(ray.length, 2.0f);
    EXPECT_EQ(ray.origin, D3DXVECTOR3(1, 0, 0));
}

// A ray from one point to another, the result expected of a test and the t
// it writes (-1: none).
struct RayCase {
    const char* name;
    D3DXVECTOR3 from;
    D3DXVECTOR3 to;
    int32_t result;
    float t;
};

template <size_t N, typename Test> void ExpectRays(const RayCase (&cases)[N], Test test) {
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        QVRay ray;
        ray.FromPoints(c.from, c.to);
        // No case expects a written t of -1, so this shows whether the test stored one.
        float t = -1.0f;
        EXPECT_EQ(test(ray, &t), c.result);
        EXPECT_FLOAT_EQ(t, c.t);
    }
}

TEST(RayTest, HalfSpaceCodesAndTheDistanceAlongTheRay) {
    // Inside where y <= 2.
    const QVPlane plane = Plane(0, 1, 0, 2);
    // "leaving" and "entering" are both 5 long and cross y = 2 halfway, so t is 2.5; code 3 means
    // going out, 5 coming in. A ray wholly inside gets its full length as t. A start on the plane
    // counts as inside, so going outward from there leaves at t = 0.
    const RayCase cases[] = {
        {"both inside", {0, 0, 0}, {3, 0, 4}, QV_RAY_WHOLLY_INSIDE, 5.0f},
        {"leaving", {0, 0, 0}, {0, 4, 3}, 3, 2.5f},
        {"entering", {0, 4, 0}, {0, 0, 3}, 5, 2.5f},
        {"both outside", {0, 3, 0}, {5, 9, 1}, QV_RAY_MISSES, -1.0f},
        {"parallel inside", {0, 1, 0}, {9, 1, 0}, QV_RAY_WHOLLY_INSIDE, 9.0f},
        {"parallel outside", {0, 3, 0}, {9, 3, 0}, QV_RAY_MISSES, -1.0f},
        {"from the plane outward", {0, 2, 0}, {0, 5, 0}, 3, 0.0f},
    };
    ExpectRays(cases,
               [&](const QVRay& ray, float* t) { return ray.IntersectsHalfSpace(&plane, t); });
}

TEST(RayTest, SpheresAreMetAheadOfTheOriginWhateverTheLength) {
    // The sphere spans z = 8 to 12. From outside t is the near side, 8, although the ray is only 1
    // long; from z = 10 inside it is the far side, 2 ahead. At x = 2 the ray just touches, which
    // counts as a hit.
    const RayCase cases[] = {
        {"from outside", {0, 0, 0}, {0, 0, 1}, 1, 8.0f},
        {"from inside", {0, 0, 10}, {0, 0, 11}, 1, 2.0f},
        {"behind", {0, 0, 20}, {0, 0, 30}, 0, -1.0f},
        {"beside", {3, 0, 0}, {3, 0, 20}, 0, -1.0f},
        {"grazing", {2, 0, 0}, {2, 0, 1}, 1, 10.0f},
    };
    ExpectRays(cases, [](const QVRay& ray, float* t) {
        return ray.IntersectsSphere(D3DXVECTOR3(0, 0, 10), 2.0f, t);
    });
}

TEST(RayTest, TriangleHitsReportTheDistanceAlongTheRay) {
    const Triangle facing(D3DXVECTOR3(-10, -10, 100), D3DXVECTOR3(10, -10, 100),
                          D3DXVECTOR3(0, 10, 100));
    float t = -1.0f;
    EXPECT_EQ(facing.Hit(Through(0, 0, 65535), &t), 1);
    EXPECT_FLOAT_EQ(t, 100.0f);
    // Beside the triangle, behind the eye, and a triangle without area.
    EXPECT_EQ(facing.Hit(Through(50, 0, 100), &t), 0);
    const Triangle behind(D3DXVECTOR3(-10, -10, -100), D3DXVECTOR3(10, -10, -100),
                          D3DXVECTOR3(0, 10, -100));
    EXPECT_EQ(behind.Hit(Through(0, 0, 65535), &t), 0);
    // All three corners lie on one line.
    const Triangle flat(D3DXVECTOR3(0, 0, 100), D3DXVECTOR3(1, 1, 100), D3DXVECTOR3(2, 2, 100));
    EXPECT_EQ(flat.Hit(Through(1, 1, 100), &t), 0);
    // Parallel to the plane; and ending short of it, which still gives t.
    QVRay parallel;
    parallel.FromPoints(D3DXVECTOR3(0, 0, 50), D3DXVECTOR3(0, 1, 50));
    t = -1.0f;
    // A parallel ray leaves t alone, but one that stops at 60 still writes 100 while returning 0,
    // so t alone does not prove a hit.
    EXPECT_EQ(facing.Hit(parallel, &t), 0);
    EXPECT_EQ(t, -1.0f);
    EXPECT_EQ(facing.Hit(Through(0, 0, 60), &t), 0);
    EXPECT_FLOAT_EQ(t, 100.0f);
    // A first edge without extent along the first test axis.
    const Triangle upright(D3DXVECTOR3(0, -10, 100), D3DXVECTOR3(0, 10, 100),
                           D3DXVECTOR3(10, 0, 100));
    EXPECT_EQ(upright.Hit(Through(2, 0, 100), &t), 1);
    EXPECT_EQ(upright.Hit(Through(-2, 0, 100), &t), 0);
}

TEST(RayTest, ScreenRaysLeaveTheEyeThroughThePixel) {
    QVViewport view;
    view.Open(0, 0, 799, 599);
    // The function reads the global viewport, so the test swaps in its own and puts the old one
    // back.
    QVViewport* saved = QV.activeViewport;
    QV.activeViewport = &view;
    QVRay ray;
    // The middle of an 800 x 600 view looks straight ahead.
    ray.FromScreenCoordinates(400, 300);
    EXPECT_FLOAT_EQ(ray.direction.z, 1.0f);
    ray.FromScreenCoordinates(800, 0);
    // The top right corner: screen y counts down while the ray's y points up, so both are
    // positive. x, y and z are equal, which makes each part of the direction 1 / sqrt(3).
    EXPECT_FLOAT_EQ(ray.end.x, 65535.0f);
    EXPECT_FLOAT_EQ(ray.end.y, 65535.0f);
    EXPECT_NEAR(ray.direction.x, 1.0f / std::sqrt(3.0f), 1e-6f);
    QV.activeViewport = nullptr;
    ray.FromScreenCoordinates(400, 300);
    // The ray had a length before this call, so the zero is set by the call when there is no
    // viewport.
    EXPECT_EQ(ray.length, 0.0f);
    // `view` is about to go out of scope. The checks above are EXPECT rather than ASSERT, so a
    // failed one still gets here.
    QV.activeViewport = saved;
}

} // namespace
