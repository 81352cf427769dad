// The demo level (made by the level builder: terrain, sky dome, cloud plane,
// water and fog) drawn by one world frame on the OpenGL device, checked by
// its screenshot's pixels; and its water, raised over the lowest ground,
// drawn as the plain plane (the sky picture looked up through its bump map)
// and as the shader surface, which shows the level's objects mirrored.
#include "WorldFixture.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/entities/QVGameEntity.h"
#include "engine/world/terrain/QVTerrain.h"
#include "platform/d3d9/gl/GlContext.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/support/ScreenshotPixels.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <cstdlib>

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
        lookedAt = at;
        QV.gameEngine.camera->SetPosition(at + D3DXVECTOR3(-1500.0f, 1500.0f, -1500.0f));
        QV.gameEngine.camera->SetTarget(at);
    }
    // The point the camera looks at, on the water.
    D3DXVECTOR3 lookedAt;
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

// The tower of the reflection test and whether the frame draws it into the
// reflection.
const QVGameEntity* gTower = nullptr;
bool gDrawnInReflection = true;

TEST_F(GlWaterTest, TheShaderWaterShowsALevelObjectMirrored) {
    LoadFlooded(true);
    auto& engine = QV.gameEngine;
    ASSERT_NE(engine.projectSettings.settings.water.entity, nullptr);
    // A stretch of open water 1,000 long: the camera just above one end
    // looks along the water at a tower standing at the other, so that the
    // water shows its reflection strongly.
    const float water = engine.projectSettings.settings.waterHeight;
    const auto open = [&](D3DXVECTOR3 from, D3DXVECTOR3 to) {
        for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
            const D3DXVECTOR3 p = from + (to - from) * t;
            if (engine.terrain->GetHeight(p.x, p.z) > water - 50.0f) {
                return false;
            }
        }
        return true;
    };
    D3DXVECTOR3 eye(0.0f, -1.0f, 0.0f);
    D3DXVECTOR3 base;
    for (float dx = -1800.0f; dx <= 1800.0f && eye.y < 0.0f; dx += 250.0f) {
        for (float dz = -1800.0f; dz <= 1800.0f && eye.y < 0.0f; dz += 250.0f) {
            for (float turn = 0.0f; turn < 6.2f && eye.y < 0.0f; turn += 0.785f) {
                const D3DXVECTOR3 from(lookedAt.x + dx, water, lookedAt.z + dz);
                const D3DXVECTOR3 to =
                    from + D3DXVECTOR3(std::cos(turn), 0.0f, std::sin(turn)) * 1000.0f;
                if (open(from, to)) {
                    eye = from + D3DXVECTOR3(0.0f, 150.0f, 0.0f);
                    base = to;
                }
            }
        }
    }
    ASSERT_GE(eye.y, 0.0f) << "no open water in the flooded demo";
    engine.camera->SetPosition(eye);
    engine.camera->SetTarget(base + D3DXVECTOR3(0.0f, 100.0f, 0.0f));
    QVGameObject* object = engine.AddObject();
    object->lodObjects[0] = QV.shapeBuilder.BuildCube("tower", nullptr, 200.0f, 1000.0f, 200.0f);
    object->lodMode = 2;
    D3DXVECTOR3 where = base + D3DXVECTOR3(0.0f, 500.0f, 0.0f);
    QVGameEntity* tower = engine.AddInstance(object, &where);
    ASSERT_NE(tower, nullptr);
    tower->visibility = 1;
    // Everything is drawn in the scene in both frames and into the
    // reflection, but for the tower, which the second frame leaves out of it.
    gTower = tower;
    engine.RegisterDrawObjCallback([](QVGameEntity* entity) {
        return entity != gTower || gDrawnInReflection || QV.settings.mirrored == 0;
    });
    TempDir folder;
    std::vector<uint32_t> frames[2];
    for (int n = 0; n < 2; ++n) {
        gDrawnInReflection = n == 0;
        engine.DrawWorld(1.0f, false);
        frames[n] = ScreenshotPixels(folder.path(), "tower" + std::to_string(n), kWidth, kHeight);
    }
    gDrawnInReflection = true;
    gTower = nullptr;
    int changed = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) {
        const uint32_t a = frames[0][i];
        const uint32_t b = frames[1][i];
        const int d =
            std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b));
        changed += d > 24 ? 1 : 0;
    }
    EXPECT_GT(changed, 500) << "pixels of the water that show the tower's reflection";
}

} // namespace
