#include "engine/scene/QVArrays.h"
#include "engine/scene/QVObject.h"
#include "engine/world/collision/QVBox.h"
#include "engine/world/collision/QVPolytope.h"
#include "engine/world/collision/QVRay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Quorvane;

struct VolumeCase {
    const char* name;
    D3DXVECTOR3 from;
    D3DXVECTOR3 to;
    int32_t code;
    // The distances written, as fractions of the ray's length: the box's
    // entry, the polytope's first contact (the exit when leaving).
    float boxT;
    float polytopeT;
};

// Rays against the unit cube [0, 1]^3, as a box and as a polytope.
const VolumeCase kCubeCases[] = {
    {"from inside out", {0.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 3, 0.0f, 0.2f},
    {"wholly inside", {0.2f, 0.2f, 0.2f}, {0.8f, 0.7f, 0.6f}, QV_RAY_WHOLLY_INSIDE, 0.0f, 1.0f},
    {"through", {-1, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 1, 0.25f, 0.25f},
    {"from outside in", {0.5f, 0.5f, -3}, {0.5f, 0.5f, 0.5f}, 5, 6.0f / 7.0f, 6.0f / 7.0f},
    // Across the corner of two slabs: x is entered after y is left.
    {"beside", {-1, 0.5f, 0.5f}, {0.5f, 2, 0.5f}, QV_RAY_MISSES, -1.0f, -1.0f},
    {"parallel beside", {-1, 2, 0.5f}, {3, 2, 0.5f}, QV_RAY_MISSES, -1.0f, -1.0f},
    {"short of it", {-3, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, QV_RAY_MISSES, -1.0f, -1.0f},
    // Entering two slabs: the later entry is where the cube begins.
    {"entering two faces", {-1, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 5, 2.0f / 3.0f, 2.0f / 3.0f},
};

QVBox UnitBox() {
    QVBox box;
    box.maximum = D3DXVECTOR3(1, 1, 1);
    return box;
}

// The cube's six faces as half-spaces n · p <= d: low x, high x, low y, ...
std::unique_ptr<QVPolytope> UnitCube() {
    auto cube = std::make_unique<QVPolytope>();
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {-1.0f, 1.0f}) {
            auto plane = std::make_unique<QVPlane>();
            (axis == 0 ? plane->a : (axis == 1 ? plane->b : plane->c)) = sign;
            plane->d = sign > 0.0f ? 1.0f : 0.0f;
            cube->planes.push_back(std::move(plane));
        }
    }
    return cube;
}

QVRay Between(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
    QVRay ray;
    EXPECT_EQ(ray.FromPoints(from, to), 1);
    return ray;
}

TEST(RayVolumeTest, BoxCodesAndEntryDistances) {
    for (const VolumeCase& c : kCubeCases) {
        SCOPED_TRACE(c.name);
        const QVRay ray = Between(c.from, c.to);
        float t = -1.0f;
        EXPECT_EQ(ray.IntersectsBox(UnitBox(), &t), c.code);
        if (c.code != QV_RAY_MISSES) {
            EXPECT_NEAR(t, c.boxT * ray.length, 1e-5f);
        }
    }
}

TEST(RayVolumeTest, PolytopeCodesDistancesAndEnteringPlanes) {
    const std::unique_ptr<QVPolytope> cube = UnitCube();
    for (const VolumeCase& c : kCubeCases) {
        SCOPED_TRACE(c.name);
        const QVRay ray = Between(c.from, c.to);
        float t = -1.0f;
        int32_t entering = -1;
        EXPECT_EQ(ray.IntersectsPolytope(cube.get(), &t, &entering), c.code);
        if (c.code != QV_RAY_MISSES) {
            EXPECT_NEAR(t, c.polytopeT * ray.length, 1e-5f);
            EXPECT_EQ(entering != 0, (c.code & QV_RAY_ORIGIN_INSIDE) == 0);
        }
    }
    // The planes entered through, by index.
    float t = 0.0f;
    int32_t entering = 0;
    Between({-1, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}).IntersectsPolytope(cube.get(), &t, &entering);
    EXPECT_EQ(entering, 0b000101);
}

TEST(RayVolumeTest, PolytopeEdgeCases) {
    const QVRay ray = Between({0, 0, 0}, {0, 0, 4});
    float t = -1.0f;
    int32_t entering = -1;
    QVPolytope empty;
    EXPECT_EQ(empty.GetNumPlanes(), 0);
    EXPECT_EQ(ray.IntersectsPolytope(&empty, &t, &entering), QV_RAY_WHOLLY_INSIDE);
    EXPECT_EQ(t, 4.0f);
    EXPECT_EQ(entering, 0);
    // Planes past index 31 share the top bit of the mask.
    QVPolytope many;
    for (int k = 0; k < 40; ++k) {
        auto plane = std::make_unique<QVPlane>();
        plane->c = -1.0f;
        plane->d = k == 39 ? -2.0f : 1.0f; // only the last one is entered
        many.planes.push_back(std::move(plane));
    }
    EXPECT_EQ(ray.IntersectsPolytope(&many, &t, &entering), 5);
    EXPECT_EQ(static_cast<uint32_t>(entering), 0x80000000u);
    EXPECT_FLOAT_EQ(t, 2.0f);
}

// An object whose one segment has the given triangles, each corner's
// transformed position being the point.
class PolytopeObject {
public:
    explicit PolytopeObject(const std::vector<std::vector<D3DXVECTOR3>>& triangles) {
        QVSegment* s = object.AddSegment("hull");
        s->vertexCount = static_cast<int32_t>(triangles.size() * 3);
        s->faceCount = static_cast<int32_t>(triangles.size());
        s->vertices = AllocArray<QV_VERTEX>(s->vertexCount);
        s->vertexData = AllocArray<QV_VERTEX_DATA>(s->vertexCount);
        s->faces = AllocArray<QV_FACE>(s->faceCount);
        for (int32_t i = 0; i < s->vertexCount; ++i) {
            const D3DXVECTOR3& p =
                triangles[static_cast<size_t>(i / 3)][static_cast<size_t>(i % 3)];
            s->vertexData[i].cameraX = p.x;
            s->vertexData[i].cameraY = p.y;
            s->vertexData[i].cameraZ = p.z;
            s->vertices[i].data = &s->vertexData[i];
            s->faces[i / 3].corners[i % 3] = &s->vertices[i];
        }
    }
    QVObject object;
};

TEST(RayVolumeTest, APolytopeHoldsEachDistinctFacePlaneOnce) {
    // Two faces on z = 0 (one nudged by less than 0.001), one on x = 0, and
    // a face without a transformed corner.
    PolytopeObject mesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                         {{0, 0, 0.0005f}, {1, 1, 0.0005f}, {0, 1, 0.0005f}},
                         {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                         {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}});
    mesh.object.segments[0]->faces[3].corners[1]->data = nullptr;
    const std::unique_ptr<QVPolytope> hull = mesh.object.CreatePolytope(0);
    ASSERT_TRUE(hull);
    ASSERT_EQ(hull->GetNumPlanes(), 2);
    EXPECT_FLOAT_EQ(hull->planes[0]->c, 1.0f);
    EXPECT_EQ(hull->FindPlaneInList(hull->planes[1].get()), 1);
    QVPlane apart = *hull->planes[0];
    apart.d += 0.002f;
    EXPECT_EQ(hull->FindPlaneInList(&apart), -1);
    EXPECT_EQ(mesh.object.CreatePolytope(1), nullptr);
}

} // namespace
