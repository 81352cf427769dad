// The hub on the memory device with an 800x600 viewport and an active camera,
// the input devices fed by scripted SDL key events, and the console
// initialised from the GUI content folder with the GUI's font at a quarter of
// its size (8-pixel letters); the working folder is put back after each test.
#pragma once

#include "engine/core/QVViewport.h"
#include "engine/core/input/QVHostLink.h"
#include "tests/engine/core/gui/GuiCamera.h"
#include "tests/engine/core/hub/HubFixture.h"
#include "tests/support/ScriptedInput.h"

#include <SDL.h>

#include <filesystem>
#include <string>

class ConsoleTest : public HubTest {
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
        QV.console = Quorvane::QVConsole{};
        QV.console.SetPath(GuiFolder());
        QV.console.Initialize(16, 0.25f, "prototype.pft", "ConsoleBack.tga", "ConsoleLine.tga");
    }

    void TearDown() override {
        QV.console.CloseConsole();
        QV.console = Quorvane::QVConsole{};
        QV.activeCamera = nullptr;
        QV.input.FreeDevices();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        std::filesystem::current_path(folder);
        HubTest::TearDown();
    }

    static std::string GuiFolder() { return std::string(VUX_FIXTURES_DIR) + "/../../content/Gui"; }

    // One frame of the host: the devices are read, then the console updates.
    static void Step(float elapsed = 1.0f) {
        QV.input.ReadDevices();
        QV.console.Update(elapsed);
    }

    // The same inside the hub's frame, where drawing reaches the device.
    static void FrameStep() {
        QV.NewFrame();
        Step();
        QV.RenderFrame();
    }

    // A key pressed and released between two frames.
    static void Tap(SDL_Scancode code) {
        scripted::Key(code, true);
        scripted::Key(code, false);
    }

    // Opens the console with a tilde press and lets it come fully down.
    static void Open() {
        scripted::Key(SDL_SCANCODE_GRAVE, true);
        QV.input.ReadDevices();
        scripted::Key(SDL_SCANCODE_GRAVE, false);
        QV.console.Update(1.0f);
        for (int i = 0; i < 40; ++i) {
            Step();
        }
    }

    static SDL_Scancode ScancodeOf(char c) {
        if (c >= 'a' && c <= 'z') {
            return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
        }
        if (c >= '1' && c <= '9') {
            return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
        }
        switch (c) {
        case '0':
            return SDL_SCANCODE_0;
        case '.':
            return SDL_SCANCODE_PERIOD;
        case '-':
            return SDL_SCANCODE_MINUS;
        default:
            return SDL_SCANCODE_SPACE;
        }
    }

    // Types the text (lower case, digits, space, '.', '-'), 30 characters a
    // frame so that presses and releases fit one buffered read.
    static void Type(const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            Tap(ScancodeOf(text[i]));
            if (i % 30 == 29) {
                Step();
            }
        }
        Step();
    }

    static void Press(SDL_Scancode code) {
        Tap(code);
        Step();
    }

    std::filesystem::path folder;
    Quorvane::QVViewport viewport;
};
