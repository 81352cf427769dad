// The scene the text benchmarks draw in: the memory device with the shared
// bench pipeline, a 64-pixel viewport, an active camera and the game font
// the content build makes. What it loaded is released when it ends.
#pragma once

#include "bench/engine/BenchPipeline.h"
#include "engine/scene/QVCamera.h"
#include "game/screens/fonts/TextDrawing.h"
#include "tests/engine/core/HubDevice.h"

#include <string>

class TextBenchScene {
public:
    TextBenchScene() {
        if (!device.Created()) {
            return;
        }
        PrepareBenchPipeline();
        QV.InitializeDefaultRenderStyle();
        QV.AllocateAlphaBuffers();
        viewport.Open(0, 0, 63, 63);
        QV.activeViewport = &viewport;
        camera.SetActive();
        font.name = "Default";
        font.engineFont =
            QV.LoadFont(std::string(VUX_CONTENT_DIR) + "/Base/Graphics/Fonts/game.pft");
    }

    ~TextBenchScene() {
        if (!device.Created()) {
            return;
        }
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_FONT);
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIAL);
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_TEXTURE);
        QV.FreeAlphaBuffers();
        QV.activeViewport = nullptr;
        QV.activeCamera = nullptr;
    }

    TextBenchScene(const TextBenchScene&) = delete;
    TextBenchScene& operator=(const TextBenchScene&) = delete;

    bool Ready() const { return device.Created(); }

private:
    HubDevice device{D3DCREATE_HARDWARE_VERTEXPROCESSING};
    Quorvane::QVViewport viewport;
    Quorvane::QVCamera camera;

public:
    GameFont font;
};
