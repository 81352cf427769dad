// The window-system calls the hub makes on the host's window: its client
// rectangle, the desktop's colour depth, showing and focusing it, the active
// window, the cursor and the default message handling. The host's window
// layer fills the record; a call it has not filled is logged and fails.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace Quorvane {

struct QVWindowLink {
    bool (*getClientRect)(HWND window, RECT* rect) = nullptr;
    int32_t (*desktopBitsPerPixel)() = nullptr;
    void (*showAndFocus)(HWND window) = nullptr;
    void (*setForeground)(HWND window) = nullptr;
    HWND (*activeWindow)() = nullptr;
    void (*hideCursor)() = nullptr;
    intptr_t (*defaultProcedure)(HWND window, UINT message, uintptr_t wParam,
                                 intptr_t lParam) = nullptr;
};

QVWindowLink& WindowLink();

// The calls, each logged as an error when the host has not filled it.
bool WindowClientRect(HWND window, RECT* rect);
int32_t DesktopBitsPerPixel();
void ShowAndFocusWindow(HWND window);
void SetForegroundWindow(HWND window);
HWND ActiveWindow();
void HideCursor();
intptr_t DefaultWindowProcedure(HWND window, UINT message, uintptr_t wParam, intptr_t lParam);

} // namespace Quorvane
