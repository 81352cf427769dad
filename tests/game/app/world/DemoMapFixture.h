// The game's world started on the hub with the content folder as the game
// folder, so that the demo map loads through the map settings as the game
// loads it: its INI, its level library and the objects package.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/render/CZelkRend.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/terrain/QVTerrain.h"
#include "game/app/core/Startup.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "tests/engine/core/hub/HubFixture.h"
#include "tests/support/TempDir.h"

#include <string>

class DemoMapTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        savedFolder = QV.fileSystem.GetCurrentFolder();
        savedStart = QV.fileSystem.GetStartPath();
        GameFolder = std::string(VUX_CONTENT_DIR) + "/";
        UserDataFolder = dir.path() + "/";
        ScanContentSources(false, true);
        QV.fileSystem.InitPath(GameFolder);
        QV.fileSystem.GoStartPath();
        InitWorldEngine(width, height, -1);
        QV.gameEngine.RegisterPackageFunction(PackageFolderCallback);
    }
    void TearDown() override {
        FreeLevelWorld();
        QV.gameEngine.RegisterPackageFunction(nullptr);
        QV.gameEngine.RegisterLevelLoadCallback(nullptr);
        QV.gameEngine.RegisterDrawObjCallback(nullptr);
        QV.gameEngine.RegisterRenderStagingFunction(nullptr);
        QV.gameEngine.projectSettings = Quorvane::QV_ProjectSettings{};
        QV.gameEngine.camera = nullptr;
        QV.gameEngine.lights.RemoveLight(TheMap.sunLight);
        TheMap = BattleMap{};
        MapSize = 0;
        CoarseGridSize = 0;
        ContentSources.clear();
        GameFolder.clear();
        UserDataFolder.clear();
        QV.fileSystem.InitPath(savedStart + "/");
        QV.fileSystem.SetCurrentFolder(savedFolder);
        HubTest::TearDown();
    }

    // Loads the demo map and stands the camera `up` above the middle of the
    // map, looking `ahead` along z at the ground.
    void LoadDemo(float up = 1500.0f, float ahead = 1500.0f) {
        ASSERT_TRUE(LoadMapSettings("demo", TheMap));
        ASSERT_NE(TheMap.terrain, nullptr);
        const Quorvane::QVTerrain& terrain = *TheMap.terrain;
        const float middle = static_cast<float>(MapSize) / 2.0f;
        TheMap.camera->SetPosition(
            D3DXVECTOR3(middle, terrain.GetHeight(middle, middle) + up, middle));
        TheMap.camera->SetTarget(
            D3DXVECTOR3(middle, terrain.GetHeight(middle, middle + ahead), middle + ahead));
    }

    TempDir dir;
    int32_t width = 1024;
    int32_t height = 768;
    std::string savedFolder;
    std::string savedStart;
};
