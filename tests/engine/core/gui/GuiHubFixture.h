// What the GUI and console tests share: the hub on the memory device with an
// 800x600 viewport and an active camera, the input devices fed by scripted
// SDL events, and the working folder put back after each test. The GUI
// folder is content/Gui, where the build puts the GUI's font "prototype.pft".
#pragma once

#include "engine/core/QVViewport.h"
#include "engine/core/input/QVHostLink.h"
#include "tests/engine/core/gui/GuiCamera.h"
#include "tests/engine/core/hub/HubFixture.h"
#include "tests/support/ScriptedInput.h"

#include <SDL.h>

#include <filesystem>
#include <string>

class GuiHubTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        folder = std::filesystem::current_path();
        Quorvane::HostLink().appActive = 1;
        Quorvane::HostLink().windowed = 1;
        Start();
        viewport.Open(0, 0, 799, 599);
        QV.activeViewport = &viewport;
        MakeGuiCamera();
        QV.input.InitializeDevices();
    }

    void TearDown() override {
        QV.activeCamera = nullptr;
        QV.input.FreeDevices();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        std::filesystem::current_path(folder);
        HubTest::TearDown();
    }

    static std::string GuiFolder() { return std::string(VUX_FIXTURES_DIR) + "/../../content/Gui"; }

    std::filesystem::path folder;
    Quorvane::QVViewport viewport;
};
