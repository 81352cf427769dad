// The GUI tests' hub with the mouse kept inside the viewport, a GUI mouse and
// one window named "main", the GUI loading from content/Gui.
#pragma once

#include "tests/engine/core/gui/GuiHubFixture.h"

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

class GuiTest : public GuiHubTest {
protected:
    void SetUp() override {
        GuiHubTest::SetUp();
        QV.input.FindFirstDevice(Quorvane::INPUT_DEVICE_MOUSE)->SetMouseBounds(0, 0, 799, 599);
        QV.gui.SetPath(GuiFolder());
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
        GuiHubTest::TearDown();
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

    std::unique_ptr<Quorvane::QVGUIMouse> mouse;
    Quorvane::QVGUIWindow* window = nullptr;
};
