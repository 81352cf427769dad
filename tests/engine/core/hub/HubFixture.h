// The hub started on the memory device behind a stand-in window of 800x600:
// the window calls are answered here, fatal errors are captured, and the hub
// is shut down and the device script put back after each test.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/core/QVWindowLink.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "platform/d3d9/memory/MemoryScript.h"
#include "tests/engine/core/FatalErrors.h"
#include "tests/engine/core/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct StandInWindow {
    static StandInWindow& Get() {
        static StandInWindow window;
        return window;
    }
    RECT client{0, 0, 800, 600};
    int32_t desktopBits = 32;
    HWND active = nullptr;
    int foregroundCalls = 0;
    int hiddenCursor = 0;
};

class HubTest : public ::testing::Test {
protected:
    static HWND Window() { return reinterpret_cast<HWND>(uintptr_t{0x5EED}); }

    void SetUp() override {
        StandInWindow::Get() = StandInWindow{};
        Quorvane::QVWindowLink& link = Quorvane::WindowLink();
        link.getClientRect = [](HWND, RECT* rect) {
            *rect = StandInWindow::Get().client;
            return true;
        };
        link.desktopBitsPerPixel = [] { return StandInWindow::Get().desktopBits; };
        link.showAndFocus = [](HWND) {};
        link.setForeground = [](HWND) { ++StandInWindow::Get().foregroundCalls; };
        link.activeWindow = [] { return StandInWindow::Get().active; };
        link.hideCursor = [] { ++StandInWindow::Get().hiddenCursor; };
        link.defaultProcedure = [](HWND, UINT, uintptr_t, intptr_t) -> intptr_t { return 7; };
        QV.log.logSwitch = 0;
        QV.log.Clear();
        QV.config = Quorvane::QVConfig{};
        QV.config.windowed = 1;
        QV.settings.pipelineMode = 1;
        QV.world = Quorvane::QVWorldLink{};
        QV.gameEngine.RegisterEndRenderFunction(nullptr);
        QV.gameEngine.RegisterRenderStagingFunction(nullptr);
        QV.graphics = Quorvane::QVGraphics{};
        Quorvane::deviceLost = false;
        QV.frameStamp = 0; // earlier tests may have run frames
        QV.SetWindow(Window());
    }

    void TearDown() override {
        QV.Shutdown();
        QV.activeViewport = nullptr;
        QV.config = Quorvane::QVConfig{};
        QV.log.logSwitch = 1;
        Quorvane::WindowLink() = Quorvane::QVWindowLink{};
        Script() = plat::memd3d::Direct3DScript::Default();
    }

    static plat::memd3d::Direct3DScript& Script() { return plat::memd3d::NextDirect3DScript(); }

    // Initialize and an 800x600 windowed device; the call log is emptied.
    plat::memd3d::MemoryDevice& Start() {
        QV.Initialize();
        EXPECT_EQ(QV.SetMode(800, 600), 1);
        return Memory();
    }

    static plat::memd3d::MemoryDevice& Memory() {
        auto* memory = plat::memd3d::AsMemoryDevice(QV.device);
        EXPECT_NE(memory, nullptr);
        memory->Log().Clear();
        return *memory;
    }

    static void Frame() {
        QV.NewFrame();
        QV.RenderFrame();
        QV.Flip();
    }

    FatalErrors fatal;
};
