// The hub on the memory or the OpenGL device (1024x768, SDL's offscreen
// driver for OpenGL) with the GUI started over the game's layout folder, for
// the benchmarks that time GUI frames and the fuzz targets that drive layouts.
#pragma once

#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/system/GameGlobals.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/support/StandInWindow.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <string>

class HeadlessGui {
public:
    // `gameFolder` holds "Base/Layout"; the game's content folder when empty.
    explicit HeadlessGui(const char* device, const std::string& gameFolder = {}) {
        setenv("VUX_DEVICE", device, 1);
        UseStandInWindow();
        QV.Initialize();
        ok_ = QV.SetMode(1024, 768) == 1;
        if (!ok_) {
            return;
        }
        if (auto* memory = plat::memd3d::AsMemoryDevice(QV.device)) {
            memory->Log().SetRecording(false);
        }
        GameFolder = gameFolder.empty() ? std::string(VUX_CONTENT_DIR) + "/" : gameFolder;
        UserDataFolder = dir_.path() + "/";
        App.layoutRegistry = std::make_unique<LayoutRegistry>();
        App.layoutRegistry->StartGui();
    }
    ~HeadlessGui() {
        App.layoutRegistry.reset();
        QV.gameEngine.RegisterEndRenderFunction(nullptr);
        QV.Shutdown();
        Quorvane::WindowLink() = Quorvane::QVWindowLink{};
        GameFolder.clear();
        UserDataFolder.clear();
        unsetenv("VUX_DEVICE");
    }
    bool Ok() const { return ok_; }

    // One engine frame, drawn with the GUI or without it; its time in seconds.
    static double Frame(bool withGui) {
        if (withGui) {
            RegisterGuiDrawing();
        } else {
            QV.gameEngine.RegisterEndRenderFunction(nullptr);
        }
        const auto start = std::chrono::steady_clock::now();
        QV.NewFrame();
        QV.RenderFrame();
        QV.Flip();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    TempDir dir_;
    bool ok_ = false;
};
