// The hub on the memory device with an 800x600 viewport and an active camera,
// the mouse device fed by scripted SDL events, a GUI mouse and one window
// named "main". The GUI folder is content/Gui, where the build puts the GUI's
// font "prototype.pft".
#pragma once

#include "engine/core/QVViewport.h"
#include "engine/core/input/QVHostLink.h"
#include "tests/engine/core/gui/GuiCamera.h"
#include "tests/engine/core/hub/HubFixture.h"
#include "tests/support/ScriptedInput.h"

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

// A box that counts its paintings, so that callbacks can tell what was drawn.
class CountingBox : public Quorvane::QVGUIBox {
public:
    explicit CountingBox(const std::string& name) : Quorvane::QVGUIBox(name, 0, 0, 10, 10, 0, 0) {}
    void Paint(long parentX, long parentY) override {
        Quorvane::QVGUIBox::Paint(parentX, parentY);
        ++paints;
    }
    int paints = 0;
};

class GuiTest : public HubTest {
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
        QV.input.FindFirstDevice(Quorvane::INPUT_DEVICE_MOUSE)->SetMouseBounds(0, 0, 799, 599);
        QV.gui.SetPath(std::string(VUX_FIXTURES_DIR) + "/../../content/Gui");
        mouse = std::make_unique<Quorvane::QVGUIMouse>();
        QV.gui.mouse = mouse.get();
        window = QV.gui.WindowCreate("Main");
    }

    void TearDown() override {
        QV.gui.desktop.Close();
        QV.gui.mouse = nullptr;
        QV.gui.currentWindow = nullptr;
        mouse.reset();
        QV.console.isOpen = 0;
        QV.activeCamera = nullptr;
        QV.input.FreeDevices();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        std::filesystem::current_path(folder);
        HubTest::TearDown();
    }

    // Puts the mouse at (x, y) with the left button up or down, then runs a frame.
    void MouseFrame(int x, int y, bool down) {
        const Quorvane::MouseRecord& state = *QV.input.mouseState;
        scripted::Motion(x - state.x, y - state.y);
        if (down != (state.buttons[0] != 0)) {
            scripted::Button(SDL_BUTTON_LEFT, down);
        }
        QV.input.ReadDevices();
        QV.gui.Render(1.0f);
    }

    // A GUI frame inside the hub's frame, where drawing reaches the device;
    // the host flushes the queued translucent polygons after the GUI.
    static void DrawnFrame(float elapsed = 1.0f) {
        QV.NewFrame();
        QV.gui.Render(elapsed);
        QV.RenderAlphaPolys(1);
        QV.RenderFrame();
    }

    CountingBox* AddBox(const std::string& name, long x, long y, long w, long h) {
        auto* box = new CountingBox(name);
        box->SetPosition(x, y);
        box->SetWidth(w);
        box->SetHeight(h);
        window->AddElement(box);
        return box;
    }

    std::filesystem::path folder;
    Quorvane::QVViewport viewport;
    std::unique_ptr<Quorvane::QVGUIMouse> mouse;
    Quorvane::QVGUIWindow* window = nullptr;
};
