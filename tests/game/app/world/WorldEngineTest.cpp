#include "engine/scene/QVCamera.h"
#include "game/app/world/WorldFrame.h"
#include "game/map/BattleMap.h"
#include "tests/engine/core/hub/HubFixture.h"

namespace {

class WorldEngineTest : public HubTest {
protected:
    void TearDown() override {
        if (TheMap.sunLight) {
            QV.gameEngine.lights.RemoveLight(TheMap.sunLight);
        }
        QV.gameEngine.RegisterLevelLoadCallback(nullptr);
        QV.gameEngine.camera = nullptr;
        TheMap = BattleMap{};
        HubTest::TearDown();
    }
    void Modes(std::vector<D3DDISPLAYMODE> modes) {
        Script().adapters.at(0).modes = std::move(modes);
    }
};

TEST_F(WorldEngineTest, StartsWithTheChosenModeCameraLightAndCallbacks) {
    Modes({{800, 600, 60, D3DFMT_X8R8G8B8},
           {1280, 1024, 60, D3DFMT_R5G6B5},
           {1280, 1024, 60, D3DFMT_X8R8G8B8},
           {1600, 1200, 60, D3DFMT_X8R8G8B8}});
    int32_t width = 800;
    int32_t height = 600;
    InitWorldEngine(width, height, 3);
    EXPECT_EQ(width, 1600);
    EXPECT_EQ(height, 1200);
    EXPECT_EQ(QV.gameEngine.viewWidth, 1600);
    EXPECT_EQ(QV.gameEngine.maxParticles, 5000);
    EXPECT_STREQ(QV.gameEngine.packagePath, "Base\\Maps\\packages\\");
    EXPECT_STREQ(QV.gameEngine.levelPath, "Base\\Maps\\");
    ASSERT_NE(TheMap.camera, nullptr);
    EXPECT_EQ(QV.gameEngine.camera, TheMap.camera);
    EXPECT_EQ(QV.activeCamera, TheMap.camera);
    EXPECT_FLOAT_EQ(TheMap.camera->aspectRatio, 1600.0f / 1200.0f);
    EXPECT_EQ(TheMap.camera->position, D3DXVECTOR3(0, 0, 20));
    ASSERT_NE(TheMap.sunLight, nullptr);
    EXPECT_EQ(TheMap.sunLight->position, D3DXVECTOR3(4000, 4000, 4000));
    EXPECT_EQ(QV.gameEngine.levelLoadCallback, OnLevelLoaded);
}

TEST_F(WorldEngineTest, WithoutALargeModeTheWindowSizeStaysAtLeast1024By768) {
    Modes({{800, 600, 60, D3DFMT_X8R8G8B8}, {1280, 1024, 60, D3DFMT_R5G6B5}});
    int32_t width = 900;
    int32_t height = 700;
    InitWorldEngine(width, height, 0);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
}

} // namespace
