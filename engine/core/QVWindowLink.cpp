/*
 * Forwards window-system calls through one shared record of function pointers. Each wrapper tests
 * its pointer first: when it is null, Missing logs the call by name and the wrapper returns false,
 * 0 or null if it returns anything, otherwise the call's own result passes through unchanged.
 */
#include "engine/core/QVWindowLink.h"

#include "engine/core/QVEngine.h"

namespace Quorvane {
namespace {

void Missing(const char* call) {
    QV.LogMessage(QV_LOG_ERROR, "No window system: %s is not available", call);
}

} // namespace

// The record is built on the first call with its pointers null. The same object is returned each
// time, so pointers assigned through this reference are the ones the wrappers use.
QVWindowLink& WindowLink() {
    static QVWindowLink link;
    return link;
}

// The rectangle is zeroed before the test, so it is empty when the pointer is unset.
bool WindowClientRect(HWND window, RECT* rect) {
    *rect = RECT{};
    if (!WindowLink().getClientRect) {
        Missing("GetClientRect");
        return false;
    }
    return WindowLink().getClientRect(window, rect);
}

int32_t DesktopBitsPerPixel() {
    if (!WindowLink().desktopBitsPerPixel) {
        Missing("GetDeviceCaps");
        return 0;
    }
    return WindowLink().desktopBitsPerPixel();
}

void ShowAndFocusWindow(HWND window) {
    if (!WindowLink().showAndFocus) {
        Missing("ShowWindow");
        return;
    }
    WindowLink().showAndFocus(window);
}

void SetForegroundWindow(HWND window) {
    if (!WindowLink().setForeground) {
        Missing("SetForegroundWindow");
        return;
    }
    WindowLink().setForeground(window);
}

HWND ActiveWindow() {
    if (!WindowLink().activeWindow) {
        Missing("GetActiveWindow");
        return nullptr;
    }
    return WindowLink().activeWindow();
}

void HideCursor() {
    if (!WindowLink().hideCursor) {
        Missing("ShowCursor");
        return;
    }
    WindowLink().hideCursor();
}

intptr_t DefaultWindowProcedure(HWND window, UINT message, uintptr_t wParam, intptr_t lParam) {
    if (!WindowLink().defaultProcedure) {
        Missing("DefWindowProc");
        return 0;
    }
    return WindowLink().defaultProcedure(window, message, wParam, lParam);
}

} // namespace Quorvane
