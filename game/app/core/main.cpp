// Entry point of the game program, for now only the frame of it: the main
// window, the engine started on it, the GUI with the main menu, and frames
// through the message pump until the window is closed. Without a display the
// engine starts on the memory device, draws one frame and the program ends.
#include "engine/core/QVEngine.h"
#include "engine/core/QVViewport.h"
#include "engine/core/QVWindowLink.h"
#include "game/app/core/GameApp.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/gui/LayoutRegistry.h"
#include "platform/d3d9/DeviceBackend.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Log.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/win32/WinUser.h"

namespace {

constexpr const char* kClassName = "QKVClass";
constexpr const char* kTitle = "ZelkSoftDev";
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr DWORD kFrameMilliseconds = 16;
constexpr DWORD kMinimisedMilliseconds = 1000;

HWND mainWindow = nullptr;
bool quit = false;

void StopGui();

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        mainWindow = nullptr;
        PostQuitMessage(0);
        break;
    case WM_CLOSE:
        quit = true;
        StopGui();
        QV.Shutdown();
        DestroyWindow(window);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterWindowClass() {
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass) != 0;
}

// Every queued message, without waiting; a Ctrl system key is dropped.
void PumpMessages() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_CONTROL) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The engine asks the window system through its host link. Without a window
// the client area is the size asked for, so the engine can still start.
void LinkEngineToWindows() {
    Quorvane::QVWindowLink& link = Quorvane::WindowLink();
    link.getClientRect = [](HWND window, RECT* rect) {
        if (!GetClientRect(window, rect)) {
            *rect = RECT{0, 0, kWidth, kHeight};
        }
        return true;
    };
    // The desktops this runs on are 32 bits per pixel.
    link.desktopBitsPerPixel = [] { return int32_t{32}; };
    link.showAndFocus = [](HWND window) { ShowWindow(window, SW_SHOW); };
    link.defaultProcedure = DefWindowProcA;
}

bool StartEngine() {
    LinkEngineToWindows();
    QV.config.windowed = 1;
    QV.SetWindow(mainWindow);
    QV.EnumerateMonitors();
    QV.Initialize();
    if (QV.SetMode(kWidth, kHeight) != 1) {
        plat::Log("VUXKT: the engine could not start its device");
        return false;
    }
    QV.appActive = 1;
    return true;
}

// The GUI on the engine's device, drawn at the end of every engine frame,
// with the main menu open.
void StartGui() {
    App.mainWnd = mainWindow;
    App.width = QV.currentMode.screenWidth;
    App.height = QV.currentMode.screenHeight;
    RegisterGuiDrawing();
    App.layoutRegistry = std::make_unique<LayoutRegistry>();
    App.layoutRegistry->StartGui();
    App.layoutRegistry->SwitchLayout("mainmenu");
}

void StopGui() {
    if (App.layoutRegistry) {
        App.layoutRegistry->ShutdownGui();
        App.layoutRegistry.reset();
    }
}

void DrawFrame(Quorvane::QVViewport& screen) {
    if (App.layoutRegistry && App.layoutRegistry->manager &&
        !App.layoutRegistry->manager->layouts.empty()) {
        App.layoutRegistry->DrawMenuFrame();
        return;
    }
    QV.NewFrame();
    QV.graphics.SetColor(Quorvane::QVGraphics::MakeColor(0, 0, 0));
    screen.Clear();
    QV.RenderFrame();
    QV.Flip();
}

bool Minimised() {
    return (GetWindowLongA(mainWindow, GWL_STYLE) & WS_MINIMIZE) != 0;
}

// Frames at most every 16 ms; with `untilClosed` while the window is open,
// else one. A minimised window gets no frames.
void RunFrames(bool untilClosed) {
    // The game engine's viewport, which menu frames with the GUI clear too.
    Quorvane::QVViewport& screen = QV.gameEngine.viewport;
    screen.Open(0, 0, QV.currentMode.screenWidth - 1, QV.currentMode.screenHeight - 1);
    screen.SetActive();
    DWORD lastFrame = GetTickCount() - kFrameMilliseconds;
    do {
        PumpMessages();
        if (App.layoutRegistry && App.layoutRegistry->manager) {
            App.layoutRegistry->manager->CaptureInput();
        }
        if (quit || App.quitRequested) {
            break;
        }
        if (Minimised()) {
            Sleep(kMinimisedMilliseconds);
            continue;
        }
        while (GetTickCount() - lastFrame < kFrameMilliseconds) {
            Sleep(1);
        }
        lastFrame = GetTickCount();
        DrawFrame(screen);
    } while (untilClosed && mainWindow);
}

} // namespace

int main() {
    if (!RegisterWindowClass()) {
        return 0;
    }
    mainWindow = CreateWindowExA(0, kClassName, kTitle, WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                 nullptr, nullptr, nullptr);
    const bool onScreen = plat::d3d9::SelectedDeviceBackend() == plat::d3d9::DeviceBackend::Gl;
    if (!mainWindow && onScreen) {
        plat::Log("VUXKT: the main window could not be made");
        return 0;
    }
    BringWindowToTop(mainWindow);
    SetFocus(mainWindow);
    ShowWindow(mainWindow, SW_SHOW);
    UpdateWindow(mainWindow);
    if (!StartEngine()) {
        QV.Shutdown();
        DestroyWindow(mainWindow);
        return 0;
    }
    StartGui();
    RunFrames(onScreen);
    QV.appActive = 0;
    StopGui();
    QV.Shutdown();
    DestroyWindow(mainWindow);
    QV.LogMessage(Quorvane::QV_LOG_INFO, "VUXKT ended");
    return App.exitCode;
}
