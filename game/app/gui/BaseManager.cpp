/*
 * Builds and tears down the GUI library's platform and passes view sizes, frames and key presses
 * on to it. CreateGui makes the log and the renderer here; the derived class adds the data manager
 * and the Gui object, which DestroyGui deletes before the platform beneath it.
 */
#include "game/app/gui/BaseManager.h"

#include "game/app/gui/GuiRenderManager.h"

#include <MyGUI_DataManager.h>
#include <MyGUI_Gui.h>
#include <MyGUI_InputManager.h>
#include <MyGUI_LogManager.h>

namespace base {
namespace {

constexpr int32_t kEscapeKey = 1;

} // namespace

// Defined here, where the types held by the unique_ptr members are complete; the header only
// declares them forward.
GuiPlatform::GuiPlatform() = default;
GuiPlatform::~GuiPlatform() = default;

BaseManager::BaseManager() = default;

// A virtual call in a destructor reaches this class's own version, so a derived class must run its
// DestroyGui in its own destructor.
BaseManager::~BaseManager() {
    DestroyGui();
}

GuiRenderManager* BaseManager::Renderer() const {
    return platform_ ? platform_->renderer.get() : nullptr;
}

void BaseManager::CreatePlatform(const char* logFile) {
    platform_ = std::make_unique<GuiPlatform>();
    platform_->initialised = true;
    platform_->log = std::make_unique<MyGUI::LogManager>();
    platform_->log->setSTDOutputEnabled(false);
    platform_->log->createDefaultSource(logFile && *logFile ? logFile : "MyGUI.log");
    platform_->renderer = std::make_unique<GuiRenderManager>();
    platform_->renderer->Initialise();
}

void BaseManager::DestroyPlatform() {
    if (!platform_) {
        return;
    }
    platform_->initialised = false;
    // The renderer is shut down before it is freed, and the log goes last so that it outlives the
    // other parts.
    platform_->renderer->Shutdown();
    platform_->renderer.reset();
    platform_->data.reset();
    platform_->log.reset();
    platform_.reset();
}

void BaseManager::CreateGui(const char* layoutFolder, const char* logFile) {
    CreatePlatform(logFile);
    rootMedia_ = layoutFolder ? layoutFolder : "";
}

void BaseManager::DestroyGui() {
    if (gui_) {
        gui_->shutdown();
        delete gui_;
        gui_ = nullptr;
    }
    DestroyPlatform();
}

void BaseManager::WindowResized(bool) {
    RECT client{};
    int32_t width = 0;
    int32_t height = 0;
    D3DVIEWPORT9 viewport{};
    // The window's client area comes first and the device's viewport second; with neither, a size
    // of 0 by 0 is passed on.
    if (window_ && GetClientRect(window_, &client)) {
        width = client.right - client.left;
        height = client.bottom - client.top;
    } else if (device_ && SUCCEEDED(device_->GetViewport(&viewport))) {
        width = static_cast<int32_t>(viewport.Width);
        height = static_cast<int32_t>(viewport.Height);
    }
    if (GuiRenderManager* renderer = Renderer()) {
        renderer->setViewSize(width, height);
    }
    SetInputViewSize(width, height);
}

void BaseManager::RenderGui() {
    if (gui_ && Renderer()) {
        Renderer()->DrawOneFrame();
    }
}

void BaseManager::InjectKeyPress(int32_t key, uint16_t character) {
    if (!gui_) {
        return;
    }
    if (key == kEscapeKey) {
        exit_ = true;
        return;
    }
    MyGUI::InputManager::getInstance().injectKeyPress(MyGUI::KeyCode::Enum(key), character);
}

} // namespace base
