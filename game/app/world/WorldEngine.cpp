#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/files/PackageLoader.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/map/SpriteDraw.h"

void CreateGameCamera(int32_t width, int32_t height) {
    auto* camera =
        static_cast<Quorvane::QVCamera*>(QV.CreateResource("camera", Quorvane::QV_RESOURCE_CAMERA));
    QV.gameEngine.camera = camera;
    TheMap.camera = camera;
    if (!camera) {
        Log("The game camera could not be made");
        return;
    }
    camera->SetPosition(D3DXVECTOR3(0, 0, 20));
    camera->SetTarget(D3DXVECTOR3(0, 0, 0));
    camera->SetMode(0);
    camera->SetNearClip(1.0f);
    camera->SetAspectRatio(static_cast<float>(static_cast<double>(width) / height));
    camera->SetActive();
}

void AddDefaultLight() {
    Quorvane::QVLight* light = QV.gameEngine.lights.AddLight();
    light->SetActive(true);
    light->SetPosition(D3DXVECTOR3(4000, 4000, 4000));
    light->SetType(0);
    light->SetColor(1.0f, 1.0f, 1.0f);
    light->SetStrength(1.0f);
    TheMap.sunLight = light;
}

void InitWorldEngine(int32_t& width, int32_t& height, int32_t modeIndex) {
    Quorvane::QVGameEngine& engine = QV.gameEngine;
    engine.viewWidth = width;
    engine.viewHeight = height;
    engine.maxParticles = 5000;
    engine.maxEmitters = 500;
    engine.quadTreeMinHeight = 0.0f;
    engine.quadTreeMaxHeight = 60000.0f;
    engine.quadTreeSettings = 0;
    QV.string.Copy(engine.packagePath, 128, "Base\\Maps\\packages\\");
    QV.string.Copy(engine.levelPath, 128, "Base\\Maps\\");
    QV.Initialize();
    ChooseDisplayMode(modeIndex, width, height);
    engine.viewWidth = width;
    engine.viewHeight = height;
    if (QV.config.windowed) {
        SetWindowPos(QV.hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    }
    engine.Initialize();
    engine.RegisterRenderStagingFunction(StageSpriteEffect);
    QV.SetD3DPipeline(1);
    CreateGameCamera(width, height);
    AddDefaultLight();
    engine.viewport.Open(0, 0, QV.currentMode.screenWidth - 1, QV.currentMode.screenHeight - 1);
    engine.viewport.SetActive();
    engine.RegisterLevelLoadCallback(OnLevelLoaded);
    engine.RegisterDrawObjCallback(DrawObjectFilter);
    gameMouse.rightPressX = gameMouse.x;
    gameMouse.rightPressY = gameMouse.y;
    gameMouse.leftPressed = false;
    gameMouse.leftClicked = false;
    gameMouse.rightClicked = false;
    gameMouse.doubleClicked = false;
    if (!RegisterPackageLoader(QV.fileSystem)) {
        Log("The engine does not read \".vux\" packages");
    }
}

namespace {

// Every resource type, in the order the level's objects are freed (23 twice).
constexpr int32_t kFreeOrder[] = {4, 12, 24, 21, 20, 19, 18, 11, 22, 23, 10, 17, 23, 14,
                                  5, 6,  8,  16, 15, 2,  3,  7,  0,  1,  9,  13, 25, 26};

} // namespace

void FreeLevelWorld() {
    TheMap.roadPoints.reset();
    TheMap.cells.clear();
    TheMap.coarseCells.clear();
    TheMap.cellObjects.clear();
    ActiveMapLevelLink().FreeUnitRenderer();
    ActiveMapLevelLink().FreeLevel();
    // The sun and the default light it replaced both go.
    Quorvane::QVLightList& lights = QV.gameEngine.lights;
    while (lights.GetCount() > 0) {
        lights.RemoveLight(lights.GetLight(0));
    }
    TheMap.aiGrid.reset();
    TheMap.sunLight = nullptr;
    TheMap.terrain = nullptr;
    TheMap.collisionObjs.clear();
    for (const int32_t kind : kFreeOrder) {
        QV.DeleteAllResource(static_cast<Quorvane::QV_RESOURCE_TYPE>(kind));
    }
    // The level's particle system went with the resources.
    QV.particleEngine.activeParticleSystem = nullptr;
    CreateGameCamera(QV.gameEngine.viewWidth, QV.gameEngine.viewHeight);
    QV.spriteEffect = nullptr;
    AddDefaultLight();
}
