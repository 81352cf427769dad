/*
 * Keeps the engine's active flag, input devices and back buffer in step with what happens to the
 * host's window. The activation and menu handlers set QV.appActive first and then have the input
 * devices acquired again. A windowed size change runs from Resize through ResizeWindow, which
 * records the mode and the mouse bounds, to ResetForSize, which resets the device and rebuilds
 * what depends on it. The handlers hold no state of their own: it all lives in the shared QV
 * object.
 */
#include "engine/core/QVEventHandlers.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVWindowLink.h"
#include "platform/win32/Clock.h"

namespace Quorvane {
namespace {

// With ten polls, a device that stays lost blocks the calling thread for about ten seconds.
constexpr DWORD kLostPollMilliseconds = 1000;
// How long a resize waits for a device that stays lost.
constexpr int32_t kResetPolls = 10;

void Acquire() {
    QV.input.AcquireDevices();
}

// Resets the device with the present parameters of record `deviceIndex`,
// polling while it cannot be reset yet.
bool ResetDevice(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params) {
    if (SUCCEEDED(device->Reset(params))) {
        return true;
    }
    for (int32_t poll = 0; poll < kResetPolls; ++poll) {
        const HRESULT level = device->TestCooperativeLevel();
        if (SUCCEEDED(level)) {
            return true;
        }
        // A device that is still lost cannot be reset, so Reset is tried again only when Direct3D
        // reports that it is ready for it. Other failures just wait for the next poll.
        if (level == D3DERR_DEVICENOTRESET && SUCCEEDED(device->Reset(params))) {
            return true;
        }
        ::Sleep(kLostPollMilliseconds);
    }
    return false;
}

} // namespace

LRESULT QVEventHandlers::Activate(HWND window, UINT, WPARAM wParam, LPARAM) {
    const uint32_t state = wParam & 0xFFFF;
    const uint32_t minimised = (wParam >> 16) & 0xFFFF;
    // The high word marks a minimised window and outweighs the state in the low word: 0x00010001
    // says active and minimised, and counts as inactive.
    if (state == 0 || minimised != 0) {
        QV.appActive = 0;
        Acquire();
    } else if (state == 1 || state == 2) {
        QV.appActive = 1;
        Acquire();
        SetForegroundWindow(window);
    }
    return 0;
}

LRESULT QVEventHandlers::EnterMenuLoop(HWND, UINT, WPARAM, LPARAM) {
    QV.appActive = 0;
    Acquire();
    return 0;
}

LRESULT QVEventHandlers::ExitMenuLoop(HWND window, UINT, WPARAM, LPARAM) {
    // The window may have lost activation while the menu was open, so the flag is worked out
    // afresh instead of being set to 1.
    QV.appActive = ActiveWindow() == window ? 1 : 0;
    Acquire();
    return 0;
}

LRESULT QVEventHandlers::SetCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!QV.config.windowed) {
        HideCursor();
    }
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

LRESULT QVEventHandlers::Resize(HWND window, UINT, WPARAM, LPARAM) {
    if (!QV.config.windowed) {
        return 0;
    }
    RECT client{};
    WindowClientRect(window, &client);
    QV.presentSourceRect = QV.presentDestRect = client;
    // The height passed on is one less than the client area's: an 800 by 600 client asks for 800
    // by 599.
    ResizeWindow(client.right - client.left, client.bottom - client.top - 1);
    return 0;
}

void QVEventHandlers::ResizeWindow(int32_t width, int32_t height) {
    // A minimised window has an empty client area, and a back buffer size of zero would mean "use
    // the window's size" to Direct3D.
    if (!QV.config.windowed || width == 0 || height == 0) {
        return;
    }
    QV.currentMode.screenWidth = width;
    QV.currentMode.screenHeight = height;
    if (QVInputDevice* mouse = QV.input.FindFirstDevice(INPUT_DEVICE_MOUSE)) {
        mouse->SetMouseBounds(0, 0, width, height);
    }
    // The mode and mouse bounds above are updated even if no reset follows. ResetForSize uses the
    // active viewport and the device without checking them, so both are tested here.
    if (QV.activeViewport && QV.activeViewport->width > 0.0f && width > 0 &&
        QV.adapters[QV.deviceIndex].device) {
        ResetForSize(width, height);
    }
}

void QVEventHandlers::ResetForSize(int32_t width, int32_t height) {
    // Reset fails while default-pool resources or references to the back buffer are still held, so
    // both are let go first.
    QV.ReleaseEngineResources();
    QV.backBuffer.surface.Release();
    for (const int32_t record : {QV.deviceIndex, QV.selectionValue}) {
        QV.adapters[record].presentParameters.BackBufferWidth = static_cast<UINT>(width);
        QV.adapters[record].presentParameters.BackBufferHeight = static_cast<UINT>(height);
    }
    QV.adapters[QV.monitorIndex].presentParameters.PresentationInterval =
        D3DPRESENT_INTERVAL_IMMEDIATE;
    // Devices spanning an adapter group are not made, so one block resets it.
    QV.config.multiHead = 0;
    IDirect3DDevice9* device = QV.adapters[QV.deviceIndex].device;
    if (!ResetDevice(device, &QV.adapters[QV.deviceIndex].presentParameters)) {
        QV.LogMessage(QV_LOG_ERROR, "ResizeWindow: the device could not be reset");
        return;
    }
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &QV.backBuffer.surface.surface);
    // The monitor's viewport takes the new size, so that switching to the
    // smaller back buffer does not apply the old, larger one.
    QVAdapter& monitor = QV.adapters[QV.monitorIndex];
    monitor.viewport =
        D3DVIEWPORT9{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    QV.viewport = monitor.viewport;
    QV.SetRenderTarget(&QV.backBuffer.surface);
    // A reset puts the device's states back to their defaults, so they are read and set again
    // before the resources are rebuilt.
    QV.GetDeviceStates(device);
    QV.SetDefaultRenderState();
    QV.ResetEngineResources();
    QV.activeViewport->Resize(0, 0, width - 1, height - 1);
}

} // namespace Quorvane
