// The demo level loaded on the memory device with a game camera over its
// middle, the sun light and the batched renderer, for the world-frame tests.
#pragma once

#include "engine/core/CBench.h"
#include "engine/render/CZelkRend.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "tests/engine/core/hub/HubFixture.h"

#include <string>

class WorldTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        QV.gameEngine.RegisterPackageFunction(Package);
        savedFolder = QV.fileSystem.GetCurrentFolder();
        savedStart = QV.fileSystem.GetStartPath();
    }
    void TearDown() override {
        QV.gameEngine.FreeLevel();
        QV.gameEngine.projectSettings = Quorvane::QV_ProjectSettings{};
        for (auto* hook : {&QV.gameEngine.postDrawFunction, &QV.gameEngine.hudFunction,
                           &QV.gameEngine.endRenderFunction}) {
            *hook = nullptr;
        }
        QV.gameEngine.RegisterPackageFunction(nullptr);
        QV.gameEngine.RegisterDrawObjCallback(nullptr);
        QV.gameEngine.camera = nullptr;
        QV.gameEngine.quadTreeMaxHeight = 0.0f;
        QV.gameEngine.outdoorMode = 0;
        while (QV.gameEngine.lights.GetCount() > 0) {
            QV.gameEngine.lights.RemoveLight(QV.gameEngine.lights.GetLight(0));
        }
        Quorvane::CZelkRend::Free();
        gbBench = 0;
        gBenchMark.clear();
        QV.fileSystem.InitPath(savedStart + "/");
        QV.fileSystem.SetCurrentFolder(savedFolder);
        HubTest::TearDown();
    }

    // The hub started with the game engine's viewport over the back buffer.
    plat::memd3d::MemoryDevice& StartWorld() {
        auto& device = Start();
        QV.gameEngine.viewport.Open(0, 0, 799, 599);
        QV.gameEngine.viewport.SetActive();
        device.Log().Clear();
        return device;
    }

    static void Package(char* name) {
        const std::string full = std::string(VUX_CONTENT_BUILD_DIR "/Base/Maps/packages/") + name;
        std::snprintf(name, 256, "%s", full.c_str());
    }

    // The demo level with the camera at `eye` looking at `at`; the call log
    // is emptied.
    plat::memd3d::MemoryDevice& LoadDemo(D3DXVECTOR3 eye = {6500.0f, 2500.0f, 5000.0f},
                                         D3DXVECTOR3 at = {6500.0f, 0.0f, 7000.0f}) {
        auto& device = StartWorld();
        Quorvane::CZelkRend::Init();
        auto& engine = QV.gameEngine;
        engine.camera = static_cast<Quorvane::QVCamera*>(
            QV.CreateResource("game", Quorvane::QV_RESOURCE_CAMERA));
        engine.camera->SetPosition(eye);
        engine.camera->SetTarget(at);
        engine.camera->SetNearClip(1.0f);
        engine.camera->SetFarClip(20000.0f);
        engine.camera->SetAspectRatio(0.75f);
        engine.lights.AddLight();
        // The node boxes span the demo's ground; the terrain's shader comes
        // from the content folder.
        engine.quadTreeMinHeight = 0.0f;
        engine.quadTreeMaxHeight = 45000.0f;
        QV.fileSystem.InitPath(std::string(VUX_CONTENT_DIR) + "/");
        QV.fileSystem.GoStartPath();
        engine.LoadLevel(VUX_CONTENT_BUILD_DIR "/Base/Maps/demo.lvl");
        engine.outdoorMode = 1;
        engine.drawMode = 1;
        engine.camera->SetActive();
        device.Log().Clear();
        return device;
    }

    static bool Opened(const std::string& label) { return gBenchMark.count(label) > 0; }

    std::string savedFolder;
    std::string savedStart;
};
