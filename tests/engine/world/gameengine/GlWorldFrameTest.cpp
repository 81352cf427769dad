// The demo level (made by the level builder: terrain, sky dome, cloud plane,
// water and fog) drawn by one world frame on the OpenGL device, checked by
// its screenshot's pixels; and the shader water drawn through its effect.
#include "WorldFixture.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/terrain/QVTerrain.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/support/ScreenshotPixels.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Quorvane;

using GlWorldFrameTest = OnGlDevice<WorldTest>;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * kWidth + x];
}

int Red(uint32_t p) {
    return static_cast<int>(p >> 16 & 0xFF);
}
int Blue(uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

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

} // namespace
