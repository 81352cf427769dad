// The swept-ellipsoid collision against triangle soups: falls stopped by
// floors, slides along walls and creases, pushes out of embedded triangles,
// back faces, grazed edges and traces.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/collision/QVCollision.h"
#include "tests/engine/world/collision/SoupFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Quorvane;

constexpr float kNear = 1e-3f;

// Each test gathers a mesh around a start and a move, then lets QV.collision change the position
// and velocity in place. That collision state is global, so what one test leaves there would reach
// the next.
class SlideTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Colliders go first, while the entities and meshes they were gathered from still exist,
        // and the ellipse returns to the unit sphere for later tests.
        QV.collision.ClearColliders();
        QV.collision.SetCollisionEllipse(D3DXVECTOR3(1.0f, 1.0f, 1.0f));
        for (QVEngineResource* made : resources) {
            QV.DeleteResource(made);
        }
    }
    // The soup as an entity's mesh, gathered for a move from `from` by `by`.
    QVEntity* Gather(const soup::Mesh& mesh, D3DXVECTOR3 from, D3DXVECTOR3 by,
                     D3DXVECTOR3 radii = {1.0f, 1.0f, 1.0f}) {
        // Two resources are added per call, so a second mesh in the same test is named "soup2" and
        // does not clash with "soup0".
        const std::string name = "soup" + std::to_string(resources.size());
        QVObject* object = mesh.Build(name);
        object->CreateCollisionData(4, 0.0f);
        QVEntity* entity = soup::Show(object, name + "e");
        resources.push_back(entity);
        resources.push_back(object);
        QV.collision.SetCollisionEllipse(radii);
        // Drops the triangles of an earlier call, so a test that gathers twice collides only with
        // its latest mesh.
        QV.collision.ClearColliders();
        QV.collision.AddEntityToColliders(entity, &from, &by);
        return entity;
    }
    // Two walls that meet in a vertical crease at x = 0, z = 0. They face -x and -z, so the open
    // side is where both coordinates are negative.
    static soup::Mesh Corner() {
        soup::Mesh mesh;
        mesh.Quad({0, -50, -50}, {0, 50, -50}, {0, 50, 0}, {0, -50, 0}, {-1, 0, 0});
        mesh.Quad({-50, -50, 0}, {-50, 50, 0}, {0, 50, 0}, {0, -50, 0}, {0, 0, -1});
        return mesh;
    }
    // Deleted in this order at the end: each entity before the object it shows.
    std::vector<QVEngineResource*> resources;
};

// With radius 1 over a floor at y = 0 the centre comes to rest at y = 1, after 4 of the 10 units.
TEST_F(SlideTest, AFloorStopsAFallWithNoDownwardVelocityLeft) {
    D3DXVECTOR3 p(10.0f, 5.0f, -30.0f);
    D3DXVECTOR3 v(0.0f, -10.0f, 0.0f);
    Gather(soup::Mesh().Floor(100.0f, 0.0f), p, v);
    EXPECT_EQ(QV.collision.SlidePosition(&p, &v), 1);
    EXPECT_NEAR(p.y, 1.0f, kNear);
    EXPECT_NEAR(p.x, 10.0f, kNear);
    EXPECT_GE(v.y, 0.0f);
}

TEST_F(SlideTest, TheEllipsoidStandsOnItsOwnHeightAndAnEntityMovesItsMesh) {
    D3DXVECTOR3 p(10.0f, 20.0f, -30.0f);
    D3DXVECTOR3 v(0.0f, -20.0f, 0.0f);
    QVEntity* entity = Gather(soup::Mesh().Floor(10.0f, 0.0f), p, v, {2.0f, 4.0f, 2.0f});
    entity->SetPosition(D3DXVECTOR3(10.0f, 3.0f, -30.0f));
    entity->SetScale(D3DXVECTOR3(2.0f, 2.0f, 2.0f));
    // Gathered again because the entity has moved since. The floor now lies at y = 3, so a
    // vertical radius of 4 puts the centre at 7; scaling cannot change that height, as the mesh is
    // flat at its own y = 0.
    QV.collision.ClearColliders();
    QV.collision.AddEntityToColliders(entity, &p, &v);
    EXPECT_EQ(QV.collision.SlidePosition(&p, &v), 1);
    EXPECT_NEAR(p.y, 7.0f, kNear);
}

// The sphere touches the wall at x = -1 after 0.4 of the move, at z = -16. The slide then applies
// the full z velocity of 10, not the 6 left over, and ends at z = -6.
TEST_F(SlideTest, AWallDeflectsTheMoveAlongItself) {
    D3DXVECTOR3 p(-5.0f, 0.0f, -20.0f);
    D3DXVECTOR3 v(10.0f, 0.0f, 10.0f);
    Gather(Corner(), p, v);
    EXPECT_EQ(QV.collision.SlidePosition(&p, &v), 1);
    EXPECT_NEAR(p.x, -1.0f, kNear);
    EXPECT_NEAR(p.z, -6.0f, kNear);
    EXPECT_NEAR(v.x, 0.0f, kNear);
    EXPECT_NEAR(v.z, 10.0f, kNear);
}

// Both walls are touched at 0.4 of the move, when y has reached 1.2. Only the y velocity survives,
// and it is applied in full: 1.2 + 3 = 4.2. Without a y velocity the sphere stays in the corner.
TEST_F(SlideTest, ACornerKeepsOnlyTheMoveAlongItsCrease) {
    const struct {
        D3DXVECTOR3 velocity;
        float endY;
    } cases[] = {{{5.0f, 3.0f, 5.0f}, 1.2f + 3.0f}, {{5.0f, 0.0f, 5.0f}, 0.0f}};
    for (const auto& c : cases) {
        D3DXVECTOR3 p(-3.0f, 0.0f, -3.0f);
        D3DXVECTOR3 v = c.velocity;
        Gather(Corner(), p, v);
        EXPECT_EQ(QV.collision.SlidePosition(&p, &v), 1);
        EXPECT_NEAR(p.x, -1.0f, kNear);
        EXPECT_NEAR(p.z, -1.0f, kNear);
        EXPECT_NEAR(p.y, c.endY, kNear);
    }
}

TEST_F(SlideTest, AnEmbeddedSphereIsPushedOutByMoreThanItsDepth) {
    D3DXVECTOR3 p(10.0f, 0.5f, -30.0f);
    // The fall of 0.01 is smaller than the 0.05 of clearance the push leaves, so the floor does
    // not stop the move a second time.
    D3DXVECTOR3 v(1.0f, -0.01f, 0.0f);
    Gather(soup::Mesh().Floor(100.0f, 0.0f), p, v);
    EXPECT_EQ(QV.collision.SlidePosition(&p, &v), 1);
    EXPECT_NEAR(p.y, 0.5f + 0.55f - 0.01f, kNear) << "out, then the whole move";
    EXPECT_NEAR(p.x, 11.0f, kNear);
}

TEST_F(SlideTest, BackFacesAndGrazedEdgesLetTheSpherePass) {
    D3DXVECTOR3 p(10.0f, 5.0f, -30.0f);
    D3DXVECTOR3 v(0.0f, -10.0f, 0.0f);
    Gather(soup::Mesh().Floor(100.0f, 0.0f, false), p, v);
    EXPECT_EQ(QV.collision.SlidePosition(&p, &v), 0);
    EXPECT_NEAR(p.y, -5.0f, kNear);

    // A fall past the triangle's edge on z = 0, half a radius away from it.
    soup::Mesh edge;
    // Wound to face up, against the fall, so it is the edge and not the winding that lets the
    // sphere through: the centre's path misses the triangle although the sphere overlaps it.
    edge.Triangle({-10, 0, 0}, {-10, 0, 10}, {10, 0, 0});
    D3DXVECTOR3 q(0.0f, 5.0f, -0.5f);
    D3DXVECTOR3 w(0.0f, -10.0f, 0.0f);
    Gather(edge, q, w);
    EXPECT_EQ(QV.collision.SlidePosition(&q, &w), 0);
    EXPECT_NEAR(q.y, -5.0f, kNear);
}

TEST_F(SlideTest, ATinyMoveChangesNothing) {
    D3DXVECTOR3 p(10.0f, 1.5f, -30.0f);
    D3DXVECTOR3 v(0.0f, -1e-5f, 0.0f);
    Gather(soup::Mesh().Floor(100.0f, 0.0f), p, v);
    EXPECT_EQ(QV.collision.SlidePosition(&p, &v), 0);
    // Compared exactly: near 1.5 a float can still resolve a step of 1e-5, so even this small move
    // would show if it were applied.
    EXPECT_EQ(p, D3DXVECTOR3(10.0f, 1.5f, -30.0f));
}

// Unlike a slide, a trace ends at the contact. Without one it writes the move itself into the
// normal, so the return value must be checked before that vector is used as a surface normal.
TEST_F(SlideTest, ATraceStopsAtTheFirstContactOrMovesTheWholeWay) {
    D3DXVECTOR3 p(10.0f, 5.0f, -30.0f);
    D3DXVECTOR3 v(0.0f, -10.0f, 0.0f);
    D3DXVECTOR3 normal;
    Gather(soup::Mesh().Floor(100.0f, 0.0f), p, v);
    EXPECT_EQ(QV.collision.TraceCheck(&p, &v, &normal), 1);
    EXPECT_NEAR(p.y, 1.0f, kNear);
    EXPECT_NEAR(normal.y, 1.0f, kNear);

    D3DXVECTOR3 q(10.0f, 5.0f, -30.0f);
    D3DXVECTOR3 sideways(7.0f, 0.0f, 0.0f);
    EXPECT_EQ(QV.collision.TraceCheck(&q, &sideways, &normal), 0);
    EXPECT_EQ(q, D3DXVECTOR3(17.0f, 5.0f, -30.0f));
    EXPECT_EQ(normal, sideways);
}

} // namespace
