// The world's shadows on the demo level: the stencil overlay made at level
// load and freed with the level, the shadow-map engine set up from the
// level's shadow settings and switched on and off, and a shadow-mapped scene
// with the light placed around the camera and the two scene passes run.
#include "engine/world/gameengine/QVGameEngine.h"
#include "tests/engine/world/gameengine/WorldFixture.h"

#include <bit>
#include <limits>

namespace {

using Quorvane::QVShadowMapEngine;

int32_t Bits(float f) {
    return std::bit_cast<int32_t>(f);
}

class WorldShadowsTest : public WorldTest {
protected:
    void TearDown() override {
        QV.gameEngine.casterCallback = nullptr;
        QV.gameEngine.receiverCallback = nullptr;
        WorldTest::TearDown();
        std::destroy_at(&QV.shadowMapEngine);
        std::construct_at(&QV.shadowMapEngine);
    }
    // The shadow settings of a level: map size, ambient 0.3, light range
    // 10 .. 4000, field of view 60, light 800 above at 90 degrees, splits.
    static void Settings(int32_t size, float splits) {
        int32_t* w = QV.gameEngine.projectSettings.shadowMapSettings;
        const int32_t words[12] = {
            0,           size,         Bits(0.3f), Bits(10.0f), Bits(4000.0f),
            Bits(60.0f), Bits(800.0f), Bits(5.0f), Bits(90.0f), Bits(splits),
            0,           Bits(0.5f)};
        std::copy(std::begin(words), std::end(words), w);
    }
};

TEST_F(WorldShadowsTest, LevelLoadMakesTheOverlayAndTheLevelsEndFreesIt) {
    LoadDemo();
    EXPECT_NE(QV.shadowEngine.overlayEntity, nullptr);
    EXPECT_EQ(QV.shadowEngine.GetLightMode(), 1);
    EXPECT_FALSE(QV.shadowMapEngine.Initialized()); // the demo leaves shadow maps off
    QV.gameEngine.FreeLevel();
    EXPECT_EQ(QV.shadowEngine.overlayEntity, nullptr);
    EXPECT_EQ(QV.shadowEngine.overlaySprite, nullptr);
}

TEST_F(WorldShadowsTest, ARefusedMapSizeLeavesShadowMappingOff) {
    LoadDemo();
    Settings(0, 4.0f);
    QV.gameEngine.SetShadowMapping(1);
    EXPECT_FALSE(QV.shadowMapEngine.Initialized());
    EXPECT_EQ(QV.gameEngine.casterCallback, nullptr);
}

TEST_F(WorldShadowsTest, TheSettingsDriveTheEngineAndTheShadowMappedScene) {
    auto& device = LoadDemo();
    Settings(256, 3.7f);
    QV.gameEngine.SetShadowMapping(1);
    QVShadowMapEngine& maps = QV.shadowMapEngine;
    ASSERT_TRUE(maps.Initialized());
    EXPECT_EQ(maps.width, 256);
    EXPECT_FLOAT_EQ(maps.ambient.y, 0.3f);
    EXPECT_EQ(maps.lightNear, 10.0f);
    EXPECT_EQ(maps.lightFar, 4000.0f);
    EXPECT_EQ(maps.fovDegrees, 60.0f);
    EXPECT_EQ(maps.splitCount, 3);
    EXPECT_EQ(maps.splitLambda, 0.5f);
    EXPECT_EQ(maps.splitPower, 0.5f);
    EXPECT_EQ(maps.splitScheme, 0);
    EXPECT_NE(maps.casterCallback, nullptr);
    EXPECT_EQ(maps.casterCallback, QV.gameEngine.casterCallback);
    device.Log().Clear();
    QV.gameEngine.DrawSceneShadowMapped(1.0f);
    const D3DXVECTOR3 eye(6500.0f, 2500.0f, 5000.0f);
    EXPECT_NEAR(maps.lightPosition.x, eye.x + 1000.0f, 1e-2f);
    EXPECT_NEAR(maps.lightPosition.y, eye.y + 800.0f, 1e-2f);
    EXPECT_NEAR(maps.lightPosition.z, eye.z, 1e-2f);
    EXPECT_EQ(maps.lightTarget, D3DXVECTOR3(eye.x, eye.y + 5.0f, eye.z));
    EXPECT_EQ(device.Log().Count("SetRenderTarget"), 6u); // in and out for each split
    EXPECT_EQ(QV.effectOverride, nullptr);
    QV.gameEngine.SetShadowMapping(0);
    EXPECT_FALSE(maps.Initialized());
}

} // namespace
