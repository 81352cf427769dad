/*
 * Checks planes built from points, rays tested against triangles and rays cast through screen
 * pixels. The triangle tests place their points in the camera-space fields of the vertex data and
 * shoot from the origin, which stands for the eye. The screen test swaps the engine's active
 * viewport for its own and puts the old one back at the end.
 */
#include "engine/core/QVEngine.h"
#include "engine/world/QVPlane.h"
#include "engine/world/QVRay.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using namespace Quorvane;

// Three vertices whose camera-space positions are the given points.
struct Triangle {
    Triangle(D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c) {
        const D3DXVECTOR3 points[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            data[i].cameraX = points[i].x;
            data[i].cameraY = points[i].y;
            data[i].cameraZ = points[i].z;
            // The vertices point into this object's own data array, so a copied Triangle would
            // still refer to the original's points.
            vertices[i].data = &data[i];
        }
    }
    int32_t Hit(const QVRay& ray, float* t) const {
        return ray.IntersectsTriangle(&vertices[0], &vertices[1], &vertices[2], t);
    }
    std::array<QV_VERTEX_DATA, 3> data{};
    std::array<QV_VERTEX, 3> vertices{};
};

QVRay Through(float x, float y, float z) {
    QVRay ray;
    EXPECT_EQ(ray.FromPoints(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(x, y, z)), 1);
    return ray;
}

TEST(PlaneTest, ThreePointsGiveTheUnitNormalAndDistanceAndALineGivesNone) {
    // The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6), which scales to a normal
    // of (0, 0, 1). The distance is positive 5, the dot product of the normal with a point on the
    // plane.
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
    EXPECT_FLOAT_EQ(scaled.b, 1.0f);
    EXPECT_FLOAT_EQ(scaled.d, 2.0f);
}

TEST(RayTest, TriangleHitsReportTheDistanceAlongTheRay) {
    const Triangle facing(D3DXVECTOR3(-10, -10, 100), D3DXVECTOR3(10, -10, 100),
                          D3DXVECTOR3(0, 10, 100));
    float t = -1.0f;
    EXPECT_EQ(facing.Hit(Through(0, 0, 65535), &t), 1);
    // The result is a length and not a fraction of the ray, which is 65535 long here.
    EXPECT_FLOAT_EQ(t, 100.0f);
    // Beside the triangle, behind the eye, and a triangle without area.
    EXPECT_EQ(facing.Hit(Through(50, 0, 100), &t), 0);
    const Triangle behind(D3DXVECTOR3(-10, -10, -100), D3DXVECTOR3(10, -10, -100),
                          D3DXVECTOR3(0, 10, -100));
    EXPECT_EQ(behind.Hit(Through(0, 0, 65535), &t), 0);
    // The ray goes straight through the middle point, but three points on a line enclose nothing
    // to hit.
    const Triangle flat(D3DXVECTOR3(0, 0, 100), D3DXVECTOR3(1, 1, 100), D3DXVECTOR3(2, 2, 100));
    EXPECT_EQ(flat.Hit(Through(1, 1, 100), &t), 0);
    // A first edge without extent along the first test axis.
    const Triangle upright(D3DXVECTOR3(0, -10, 100), D3DXVECTOR3(0, 10, 100),
                           D3DXVECTOR3(10, 0, 100));
    EXPECT_EQ(upright.Hit(Through(2, 0, 100), &t), 1);
    EXPECT_EQ(upright.Hit(Through(-2, 0, 100), &t), 0);
}

TEST(RayTest, ScreenRaysLeaveTheEyeThroughThePixel) {
    QVViewport view;
    view.Open(0, 0, 799, 599);
    QVViewport* saved = QV.activeViewport;
    QV.activeViewport = &view;
    QVRay ray;
    ray.FromScreenCoordinates(400, 300);
    EXPECT_FLOAT_EQ(ray.direction.z, 1.0f);
    // The window is 800 by 600, so (800, 0) is its top right corner. Screen y runs downwards,
    // hence the positive end.y, and equal x, y and z give a direction of 1/sqrt(3) each.
    ray.FromScreenCoordinates(800, 0);
    EXPECT_FLOAT_EQ(ray.end.x, 65535.0f);
    EXPECT_FLOAT_EQ(ray.end.y, 65535.0f);
    EXPECT_NEAR(ray.direction.x, 1.0f / std::sqrt(3.0f), 1e-6f);
    QV.activeViewport = nullptr;
    ray.FromScreenCoordinates(400, 300);
    EXPECT_EQ(ray.length, 0.0f);
    // The viewport is local to this test, so the engine must not keep pointing at it.
    QV.activeViewport = saved;
}

} // namespace
