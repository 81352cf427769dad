// The GUI tests' hub with the console initialised from the GUI content folder
// with the GUI's font at a quarter of its size (8-pixel letters).
#pragma once

#include "tests/engine/core/gui/GuiHubFixture.h"

#include <string>

class ConsoleTest : public GuiHubTest {
protected:
    void SetUp() override {
        GuiHubTest::SetUp();
        QV.console = Quorvane::QVConsole{};
        QV.console.SetPath(GuiFolder());
        QV.console.Initialize(16, 0.25f, "prototype.pft", "ConsoleBack.tga", "ConsoleLine.tga");
    }

    void TearDown() override {
        QV.console.CloseConsole();
        QV.console = Quorvane::QVConsole{};
        GuiHubTest::TearDown();
    }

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
};
