// Boxes moved and traced through the brushes of a placed level: a floor, a
// wall and a low step, in level axes (z up); the world's y is the level's z.
#include "engine/core/QVEngine.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "tests/engine/world/bsp/BspFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane;

// Finer than the 0.01 gap kept by a move, so a box stopped at 59.99 is told apart from one at 60.
constexpr float kNear = 1e-3f;

class BspCollisionTest : public ::testing::Test {
protected:
    void SetUp() override { Build(0); }
    void TearDown() override {
        if (entity) {
            QV.DeleteResource(entity);
        }
    }
    void Build(int32_t wallFlags) {
        level.Clear();
        bsptest::AddBlocks(level, {{{-64, -64, -16}, {64, 64, 0}},
                                   {{64, -64, -16}, {80, 64, 128}, wallFlags},
                                   {{0, -64, 0}, {32, 64, 8}}});
        ASSERT_EQ(level.CheckLevel(), nullptr);
        // The entity is made once and refers to the level member, so a later Build changes the
        // brushes it collides with. TearDown deletes it while the level still exists.
        if (!entity) {
            entity = BspEngine().CreateEntity("room", &level);
        }
    }
    // World points from level-axis ones.
    static D3DXVECTOR3 W(float x, float y, float z) { return D3DXVECTOR3(x, z, y); }
    // The target is also the result: it is overwritten with the place where the box came to rest.
    long Move(D3DXVECTOR3 from, D3DXVECTOR3* to, float step = 0.0f) {
        return entity->CollisionCheck(&from, to, box, step);
    }
    QVBsp level;
    QVBspEntity* entity = nullptr;
    float box[6] = {-4, -4, -4, 4, 4, 4};
};

TEST_F(BspCollisionTest, AWallDeflectsTheBoxAlongItselfAndTouchingItIsNoFloor) {
    D3DXVECTOR3 to = W(100, 40, 20);
    EXPECT_EQ(Move(W(0, 0, 20), &to, 24.0f), 1);
    // The wall starts at x = 64 and the box reaches 4 ahead, so it stops at 64 - 4 - 0.01. The
    // sideways 40 is kept in full.
    EXPECT_NEAR(to.x, 59.99f, kNear);
    EXPECT_NEAR(to.z, 40.0f, kNear);
    EXPECT_NEAR(to.y, 20.0f, kNear);
}

TEST_F(BspCollisionTest, AFallStopsAHundredthOffTheFloorAndReportsIt) {
    D3DXVECTOR3 to = W(-40, 0, -10);
    EXPECT_EQ(Move(W(-40, 0, 10), &to), 0);
    EXPECT_NEAR(to.y, 4.01f, kNear);
    EXPECT_NEAR(to.x, -40.0f, kNear);
}

TEST_F(BspCollisionTest, ALowStepIsClimbedAndAHighOneIsNot) {
    D3DXVECTOR3 to = W(20, 0, 4.01f);
    EXPECT_EQ(Move(W(-20, 0, 4.01f), &to, 16.0f), 0);
    // On top of the step the centre rests at 8 + 4 + 0.01. With a climb of only 2 the box stays
    // before the step's edge, at 0 - 4 - 0.01.
    EXPECT_NEAR(to.y, 12.01f, kNear);
    EXPECT_NEAR(to.x, 20.0f, 0.1f);

    D3DXVECTOR3 blocked = W(20, 0, 4.01f);
    Move(W(-20, 0, 4.01f), &blocked, 2.0f);
    EXPECT_NEAR(blocked.x, -4.01f, kNear);
}

TEST_F(BspCollisionTest, ATraceFromInsideABrushReportsSolidAndStaysPut) {
    D3DXVECTOR3 normal;
    // The start lies within the wall, which fills x from 64 to 80.
    D3DXVECTOR3 from = W(70, 0, 50);
    D3DXVECTOR3 to = W(0, 0, 60);
    EXPECT_EQ(entity->TraceCheck(&from, &to, box, &normal), 4);
    EXPECT_EQ(to, from);

    from = W(0, 0, 20);
    to = W(100, 0, 20);
    EXPECT_EQ(entity->TraceCheck(&from, &to, box, &normal), 1);
    // A trace ends at the contact itself, without the 0.01 gap of a move.
    EXPECT_NEAR(to.x, 60.0f, kNear);
    EXPECT_NEAR(normal.x, -1.0f, kNear);
}

TEST_F(BspCollisionTest, SurfaceFlagsLetTheBoxThroughAndScaleStretchesTheLevel) {
    for (int32_t flags : {0x80, 0x400}) {
        Build(flags);
        D3DXVECTOR3 to = W(100, 0, 20);
        EXPECT_EQ(Move(W(0, 0, 20), &to), 1);
        EXPECT_NEAR(to.x, 100.0f, kNear) << flags;
    }
    Build(0);
    entity->SetScale(2.0f);
    D3DXVECTOR3 to = W(200, 0, 30);
    Move(W(0, 0, 30), &to);
    // Scaling moves the wall to 128 but leaves the box its size: 128 - 4 - 0.01.
    EXPECT_NEAR(to.x, 123.99f, kNear);
}

} // namespace
