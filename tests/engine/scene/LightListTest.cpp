/*
 * Runs a light list's transform against the global engine and checks where the lights end up. Each
 * light goes through the scene matrix and the view, active or not, but just the active ones join
 * the engine's shared list, in the order they were added.
 */
#include "tests/engine/scene/SceneFixture.h"

#include "engine/core/QVMatrixMath.h"

namespace scenetest {
namespace {

using LightListTest = SceneTest;

TEST_F(LightListTest, TransformCarriesLightsIntoTheViewAndAddsTheActiveOnes) {
    QVLightList lights;
    lights.Transform();
    EXPECT_EQ(QV.sceneLights.GetCount(), 0);

    QV.sceneMatrix = matrix::Translation(0, 0, 1);
    QVLight* lamp = lights.AddLight();
    lamp->SetPosition(D3DXVECTOR3(1, 2, 3));
    QVLight* spot = lights.AddLight();
    spot->SetType(QV_LIGHT_SPOT);
    spot->SetPosition(D3DXVECTOR3(0, 0, 0));
    spot->SetTarget(D3DXVECTOR3(0, 5, 0));
    QVLight* off = lights.AddLight();
    off->SetPosition(D3DXVECTOR3(4, 0, 0));
    off->SetActive(false);
    lights.Transform();

    // The fixture's view moves the world 100 units away; the scene matrix
    // adds one more.
    EXPECT_EQ(lamp->transformedPosition, D3DXVECTOR3(1, 2, 104));
    // The offset to the target, (0, 5, 0), becomes a unit vector, and translations leave a
    // direction alone.
    EXPECT_EQ(spot->hardwareDirection, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(off->transformedPosition, D3DXVECTOR3(4, 0, 101));
    ASSERT_EQ(QV.sceneLights.GetCount(), 2);
    EXPECT_EQ(QV.sceneLights.GetLight(0), lamp);
    EXPECT_EQ(QV.sceneLights.GetLight(1), spot);
    // The shared list points at lights of the local list, so it is emptied before that list goes
    // out of scope.
    QV.sceneLights.Clear();
}

} // namespace
} // namespace scenetest
