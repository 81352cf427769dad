/*
 * Starts the world engine on the hub fixture's scripted device and checks what the start, the land
 * render and the freeing of a level leave behind. InitWorldEngine takes the window size by
 * reference, picks a display mode, and creates the camera and sun light that TheMap and the engine
 * then share. The later calls work on those shared pointers, so it has to run before RenderLand or
 * a map load. The fixture's teardown clears the pointers before the hub itself is taken down.
 */
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVLight.h"
#include "engine/world/entities/QVGameEntity.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "tests/engine/core/hub/HubFixture.h"
#include "tests/support/TempDir.h"

namespace {

class WorldEngineTest : public HubTest {
protected:
    // The light is removed before TheMap is emptied, because TheMap holds the pointer needed to
    // find it. The callbacks and the camera are cleared while the hub is still up.
    void TearDown() override {
        if (TheMap.sunLight) {
            QV.gameEngine.lights.RemoveLight(TheMap.sunLight);
        }
        QV.gameEngine.RegisterLevelLoadCallback(nullptr);
        QV.gameEngine.RegisterDrawObjCallback(nullptr);
        QV.gameEngine.camera = nullptr;
        TheMap = BattleMap{};
        HubTest::TearDown();
    }
    // Replaces the modes of the first adapter. Call it before InitWorldEngine, which chooses from
    // them.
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
    // Only two modes are both large and 32-bit, so index 3 is past the end and the last of them,
    // 1600 x 1200, is taken.
    InitWorldEngine(width, height, 3);
    EXPECT_EQ(width, 1600);
    EXPECT_EQ(height, 1200);
    EXPECT_EQ(QV.gameEngine.viewWidth, 1600);
    EXPECT_EQ(QV.gameEngine.maxParticles, 5000);
    EXPECT_EQ(QV.gameEngine.quadTreeMinHeight, 0.0f);
    EXPECT_EQ(QV.gameEngine.quadTreeMaxHeight, 60000.0f);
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
    EXPECT_EQ(QV.gameEngine.drawObjectCallback, DrawObjectFilter);
}

TEST_F(WorldEngineTest, LandRenderPlacesTheSunAndLeavesTheGameCameraActive) {
    int32_t width = 1024;
    int32_t height = 768;
    InitWorldEngine(width, height, -1);
    Quorvane::QVCamera other;
    // Another camera is made active first, so the check at the end shows that RenderLand switched
    // back to the game's own.
    other.SetActive();
    QV.gameEngine.sunDirection = D3DXVECTOR3(0.5f, 1.0f, -0.25f);
    TheMap.plainView = 1;
    RenderLand(360);
    // The sun stands at its direction times 1000: 0.5 gives 500 and -0.25 gives -250.
    EXPECT_EQ(TheMap.sunLight->position, D3DXVECTOR3(500, 1000, -250));
    EXPECT_EQ(QV.activeCamera, TheMap.camera);
}

TEST_F(WorldEngineTest, ObjectsWithoutSceneEntityOrModelAreNotDrawn) {
    EXPECT_FALSE(DrawObjectFilter(nullptr));
    // This entity has no scene entity or model, and the filter must return before it reads through
    // either.
    Quorvane::QVGameEntity bare;
    EXPECT_FALSE(DrawObjectFilter(&bare));
}

TEST_F(WorldEngineTest, WithoutALargeModeTheWindowSizeStaysAtLeast1024By768) {
    Modes({{800, 600, 60, D3DFMT_X8R8G8B8}, {1280, 1024, 60, D3DFMT_R5G6B5}});
    int32_t width = 900;
    int32_t height = 700;
    // One mode is too small and the other is 16-bit, so index 0 finds nothing and the window's own
    // size is raised to the minimum.
    InitWorldEngine(width, height, 0);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
}

// Counts the level loads and frees of the map load.
class CountingLevelLink : public MapLevelLink {
public:
    // Hands no terrain to the engine, so the map loads without one and the test is left with the
    // camera, the light and the counts.
    bool LoadLevel(const std::string&) override {
        ++loads;
        return true;
    }
    void InitUnitRenderer() override {}
    void FreeUnitRenderer() override {}
    void FreeLevel() override { ++frees; }
    int loads = 0;
    int frees = 0;
};

// Repeats the load and free three times, so that a light or camera left behind by one cycle would
// show up in the counts of the next.
TEST_F(WorldEngineTest, LoadAndFreeCyclesLeaveOnlyAFreshCameraAndLight) {
    TempDir dir;
    dir.Write("Game/Base/Maps/plain.ini", "[Files]\nVDLFile=plain.vdl\n[SunLight]\nSunY=900\n");
    GameFolder = dir.path() + "/Game/";
    UserDataFolder = dir.path() + "/User/";
    ScanContentSources(false, true);
    CountingLevelLink link;
    InstallMapLevelLink(&link);
    int32_t width = 1024;
    int32_t height = 768;
    InitWorldEngine(width, height, -1);
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_TRUE(LoadMapSettings("plain", TheMap));
        // The light from the engine start and the one from the map's INI are both in the list
        // until the level is freed.
        EXPECT_EQ(QV.gameEngine.lights.GetCount(), 2);
        // Fills the cells by hand, as otherwise the check that freeing empties them could pass
        // without any work done.
        TheMap.cells.resize(4);
        FreeLevelWorld();
        EXPECT_EQ(QV.gameEngine.lights.GetCount(), 1);
        EXPECT_EQ(TheMap.sunLight, QV.gameEngine.lights.GetLight(0));
        // The INI put the sun at a height of 900, so 4000 shows that the map's own light is gone.
        EXPECT_EQ(TheMap.sunLight->position, D3DXVECTOR3(4000, 4000, 4000));
        EXPECT_EQ(QV.ResourceList(Quorvane::QV_RESOURCE_CAMERA).GetNumResources(), 1);
        EXPECT_NE(TheMap.camera, nullptr);
        EXPECT_EQ(QV.activeCamera, TheMap.camera);
        EXPECT_EQ(QV.gameEngine.camera, TheMap.camera);
        EXPECT_FLOAT_EQ(TheMap.camera->aspectRatio, 1024.0f / 768.0f);
        EXPECT_TRUE(TheMap.cells.empty());
        EXPECT_TRUE(TheMap.coarseCells.empty());
        EXPECT_EQ(TheMap.terrain, nullptr);
    }
    EXPECT_EQ(link.loads, 3);
    EXPECT_EQ(link.frees, 3);
    // The link is a local, so it is taken out before it goes out of scope.
    InstallMapLevelLink(nullptr);
    ContentSources.clear();
    GameFolder.clear();
    UserDataFolder.clear();
}

} // namespace
