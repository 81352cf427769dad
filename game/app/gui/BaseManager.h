// The GUI shell: the GUI library's platform on the engine's device (renderer,
// data manager, log), the Gui object with its core file, the window's input
// and the pointer cursors. CQKVBaseMgr fills in what the game does with it.
#pragma once

#include "game/app/gui/InputManager.h"
#include "game/app/gui/PointerManager.h"
#include "platform/d3d9/D3D9.h"

#include <memory>
#include <string>

namespace MyGUI {
class Gui;
class LogManager;
class DataManager;
} // namespace MyGUI
class GuiRenderManager;

namespace base {

// The GUI library's platform: its renderer, data manager and log.
struct GuiPlatform {
    GuiPlatform();
    ~GuiPlatform();
    std::unique_ptr<MyGUI::LogManager> log;
    std::unique_ptr<GuiRenderManager> renderer;
    std::unique_ptr<MyGUI::DataManager> data;
    bool initialised = false;
};

class BaseManager : public input::InputManager, public input::PointerManager {
public:
    BaseManager();
    ~BaseManager() override;

    virtual void CreateGuiObjects() {}
    // Starts the platform and the Gui on the stored device.
    virtual void CreateGui(const char* layoutFolder, const char* logFile);
    virtual void DestroyGui();

    void SetDevice(IDirect3DDevice9* device) { device_ = device; }
    void SetWindow(HWND window) { window_ = window; }
    // The main window's client size (the device's viewport without a
    // window) as the GUI's view size and the mouse limits.
    void WindowResized(bool resetDevice);
    // One frame of the whole GUI on the current device state.
    void RenderGui();

    GuiRenderManager* Renderer() const;
    bool ExitRequested() const { return exit_; }

    // Escape never reaches the GUI; it sets the exit flag.
    void InjectKeyPress(int32_t key, uint16_t character) override;

protected:
    // The platform: log (file `logFile`, every message), renderer.
    void CreatePlatform(const char* logFile);
    void DestroyPlatform();

    MyGUI::Gui* gui_ = nullptr;
    std::unique_ptr<GuiPlatform> platform_;
    HWND window_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    bool exit_ = false;
    std::string rootMedia_;
    std::string coreFile_ = "VUXKT_Core.xml";
};

} // namespace base
