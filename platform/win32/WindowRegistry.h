// The windows and classes behind the HWND handles: a handle is the address of
// its record, and only a handle of a live window is ever followed.
#pragma once

#include "platform/win32/WinUser.h"

#include <string>

struct SDL_Window;

namespace plat {

struct WindowRecord {
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    WNDPROC procedure = nullptr;
    UINT classStyle = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    HCURSOR classCursor = nullptr;
    bool destroying = false;
};

// The live window of a handle, or null.
WindowRecord* FindWindowRecord(HWND window);
// The live window showing an SDL window, or null.
HWND WindowOfSdlId(uint32_t sdlId);
// Where events that name no window go: the window with the keyboard focus,
// else the newest live window; null when there is none.
HWND DefaultEventWindow();
// The SDL window behind a handle, or null; the OpenGL device draws into it.
SDL_Window* SdlWindowOf(HWND window);
// Drops the queued messages of a window that is going away.
void ForgetQueuedMessages(HWND window);

} // namespace plat
