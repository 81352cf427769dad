// What the host's window procedure forwards to the engine: activation, menu
// loops, the cursor and resizing (a windowed resize rebuilds the back buffer).
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace Quorvane {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

class QVEventHandlers {
public:
    LRESULT Activate(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT EnterMenuLoop(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT ExitMenuLoop(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SetCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Resize(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ResizeWindow(int32_t width, int32_t height);

private:
    void ResetForSize(int32_t width, int32_t height);
};

} // namespace Quorvane
