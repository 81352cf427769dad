// The demo level (made by the level builder: terrain, sky dome, cloud plane,
// water and fog) drawn by one world frame on the OpenGL device, checked by
// its screenshot's pixels; and its water, raised over the lowest ground,
// drawn as the plain plane (the sky picture looked up through its bump map)
// and as the shader surface.
#include "WorldFixture.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/terrain/QVTerrain.h"
#include "platform/d3d9/gl/GlContext.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/support/ScreenshotPixels.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Quorvane;

// Skipped where no OpenGL context can be made.
class GlWorldFrameTest : public OnGlDevice<WorldTest> {
protected:
    void SetUp() override {
        OnGlDevice<WorldTest>::SetUp();
        if (!plat::gld3d::GlContext::Open(nullptr)) {
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        }
    }
};

constexpr int kWidth = 800;
constexpr int kHeight = 600;

uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * kWidth + x];
}

int Red(uint32_t p) {
    return static_cast<int>(p >> 16 & 0xFF);
}
int Green(uint32_t p) {
    return static_cast<int>(p >> 8 & 0xFF);
}
int Blue(uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

class GlWaterTest : public GlWorldFrameTest {
protected:
    // The demo with the game camera 1,500 above water raised 1,500 over the
    // lowest ground, looking down at that spot.
    void LoadFlooded(bool shaderWater) {
        if (shaderWater) {
            QV.gameEngine.RegisterLevelLoadCallback(
                [] { QV.gameEngine.projectSettings.settings.reflectiveWater = 1; });
        }
        LoadDemo();
        QV.gameEngine.RegisterLevelLoadCallback(nullptr);
        QVTerrain& terrain = *QV.gameEngine.terrain;
        terrain.timeOfDay = 1.0f;
        D3DXVECTOR3 low(0.0f, 1e9f, 0.0f);
        for (float x = 1000.0f; x < 15000.0f; x += 250.0f) {
            for (float z = 1000.0f; z < 15000.0f; z += 250.0f) {
                const float h = terrain.GetHeight(x, z);
                if (h < low.y) {
                    low = D3DXVECTOR3(x, h, z);
                }
            }
        }
        QV.gameEngine.projectSettings.settings.waterHeight = low.y + 1500.0f;
        const D3DXVECTOR3 at(low.x, low.y + 1500.0f, low.z);
        QV.gameEngine.camera->SetPosition(at + D3DXVECTOR3(-1500.0f, 1500.0f, -1500.0f));
        QV.gameEngine.camera->SetTarget(at);
    }
    // The frame's pixel below the centre, with the water at its height and
    // sunk far below the ground.
    std::pair<uint32_t, uint32_t> WaterAndGround(const char* name) {
        float& height = QV.gameEngine.projectSettings.settings.waterHeight;
        TempDir folder;
        QV.gameEngine.DrawWorld(1.0f, false);
        const uint32_t water = At(ScreenshotPixels(folder.path(), name, kWidth, kHeight), 400, 550);
        const float raised = height;
        height = -100000.0f;
        QV.gameEngine.DrawWorld(1.0f, false);
        const uint32_t ground = At(
            ScreenshotPixels(folder.path(), std::string(name) + "dry", kWidth, kHeight), 400, 550);
        height = raised;
        return {water, ground};
    }
};

TEST_F(GlWorldFrameTest, TheDemoLevelShowsSkyAndGround) {
    LoadDemo();
    // Standing 1,500 above the middle of the map, looking down the slope
    // ahead, inside the fog's clear range.
    QVTerrain& terrain = *QV.gameEngine.terrain;
    terrain.timeOfDay = 1.0f;
    const float height = terrain.GetHeight(8192.0f, 8192.0f);
    QV.gameEngine.camera->SetPosition(D3DXVECTOR3(8192.0f, height + 1500.0f, 8192.0f));
    QV.gameEngine.camera->SetTarget(
        D3DXVECTOR3(8192.0f, terrain.GetHeight(8192.0f, 9692.0f), 9692.0f));
    QV.gameEngine.DrawWorld(1.0f, false);
    TempDir folder;
    const std::vector<uint32_t> pixels = ScreenshotPixels(folder.path(), "world", kWidth, kHeight);
    const uint32_t sky = At(pixels, 400, 5);
    const uint32_t ground = At(pixels, 400, 590);
    constexpr uint32_t kFog = 0xA0AAB9;
    EXPECT_GE(Blue(sky), Red(sky)) << std::hex << sky;
    EXPECT_NE(ground, sky) << std::hex << ground;
    EXPECT_NE(ground, kFog) << "the ground near the camera is not fogged over";
    EXPECT_NE(ground, 0u);
}

TEST_F(GlWaterTest, ThePlainWaterPlaneCoversTheLowGround) {
    LoadFlooded(false);
    ASSERT_NE(QV.gameEngine.projectSettings.settings.waterEntity, nullptr);
    const auto [water, ground] = WaterAndGround("plain");
    EXPECT_NE(water, ground) << std::hex << water;
    // The water adds the sky it reflects over what lies below it.
    EXPECT_GT(Blue(water), Red(water)) << std::hex << water;
    EXPECT_GT(Red(water) + Green(water) + Blue(water), Red(ground) + Green(ground) + Blue(ground))
        << std::hex << water << " over " << ground;
}

TEST_F(GlWaterTest, TheShaderWaterDrawsItsSeaColour) {
    LoadFlooded(true);
    ASSERT_NE(QV.gameEngine.projectSettings.settings.water.entity, nullptr);
    const auto [water, ground] = WaterAndGround("shader");
    EXPECT_NE(water, ground) << std::hex << water;
    EXPECT_GT(Green(water), Red(water)) << std::hex << water;
    EXPECT_GT(Blue(water), Red(water)) << std::hex << water;
}

} // namespace
