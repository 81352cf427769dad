/*
 * Shows, moves, sizes, titles and focuses existing windows, and converts points between client and
 * screen coordinates. Each call finds the window's record first and gives FALSE, 0 or null if
 * there is none, then acts on the SDL window stored in it. ShowWindow also records the visible,
 * minimised and maximised bits in the style, which GetWindowLongA later reports. Position and size
 * are not stored in the record but asked from SDL when needed.
 */
#include "platform/win32/CodePage.h"
#include "platform/win32/WindowRegistry.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace {

bool Headless() {
    const char* setting = std::getenv("VUX_HEADLESS");
    // Unset, empty and exactly "0" mean off; any other text, even "false", turns it on.
    return setting && *setting && std::string_view(setting) != "0";
}

void SetStyleBit(plat::WindowRecord& record, DWORD bit, bool on) {
    record.style = on ? record.style | bit : record.style & ~bit;
}

// Moves the point by the window's position on the screen, times `sign`.
BOOL OffsetByWindow(HWND window, POINT* point, int sign) {
    const plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (!record || !point) {
        return FALSE;
    }
    int x = 0;
    int y = 0;
    // SDL reports the position of the client area, without the frame. For a window at (100, 50),
    // client point (10, 20) becomes (110, 70) with sign 1, and sign -1 turns it back.
    SDL_GetWindowPosition(record->sdl, &x, &y);
    point->x += sign * x;
    point->y += sign * y;
    return TRUE;
}

} // namespace

BOOL ShowWindow(HWND window, int command) {
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (!record) {
        return FALSE;
    }
    // Must be read before the style bits change, as it is the return value.
    const BOOL wasVisible = (record->style & WS_VISIBLE) ? TRUE : FALSE;
    // The bits follow the command even when headless, so callers see the state they asked for
    // although the SDL window stays hidden.
    SetStyleBit(*record, WS_VISIBLE, command != SW_HIDE);
    SetStyleBit(*record, WS_MINIMIZE, command == SW_MINIMIZE || command == SW_SHOWMINIMIZED);
    SetStyleBit(*record, WS_MAXIMIZE, command == SW_SHOWMAXIMIZED);
    if (command == SW_HIDE || Headless()) {
        SDL_HideWindow(record->sdl);
        return wasVisible;
    }
    // The window is shown first; minimising, maximising or restoring is then applied on top.
    SDL_ShowWindow(record->sdl);
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
        SDL_MinimizeWindow(record->sdl);
    } else if (command == SW_SHOWMAXIMIZED) {
        SDL_MaximizeWindow(record->sdl);
    } else if (command == SW_RESTORE) {
        SDL_RestoreWindow(record->sdl);
    }
    return wasVisible;
}

BOOL SetWindowTextA(HWND window, const char* text) {
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (!record) {
        return FALSE;
    }
    // SDL expects UTF-8 titles, hence the conversion from code page 1252; null text sets an empty
    // title.
    SDL_SetWindowTitle(record->sdl, plat::Cp1252ToUtf8(text ? text : "").c_str());
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (!record || !rect) {
        return FALSE;
    }
    int width = 0;
    int height = 0;
    // SDL's window size excludes the frame, so with the origin at 0 the right and bottom edges
    // equal the width and height.
    SDL_GetWindowSize(record->sdl, &width, &height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    return OffsetByWindow(window, point, 1);
}

BOOL ScreenToClient(HWND window, POINT* point) {
    return OffsetByWindow(window, point, -1);
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    // A size that isn't positive is refused before anything changes, so the window isn't moved
    // either.
    if (!record || width <= 0 || height <= 0) {
        return FALSE;
    }
    SDL_SetWindowPosition(record->sdl, x, y);
    SDL_SetWindowSize(record->sdl, width, height);
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    // The size is checked only when it will be used: with SWP_NOSIZE a width and height of 0 are
    // accepted and the window is just moved.
    if (!record || (!(flags & SWP_NOSIZE) && (width <= 0 || height <= 0))) {
        return FALSE;
    }
    if (!(flags & SWP_NOMOVE)) {
        SDL_SetWindowPosition(record->sdl, x, y);
    }
    if (!(flags & SWP_NOSIZE)) {
        SDL_SetWindowSize(record->sdl, width, height);
    }
    return TRUE;
}

BOOL BringWindowToTop(HWND window) {
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (!record) {
        return FALSE;
    }
    SDL_RaiseWindow(record->sdl);
    return TRUE;
}

HWND SetFocus(HWND window) {
    // Taken before the focus moves, since afterwards SDL may already report the new window.
    const HWND previous = plat::DefaultEventWindow();
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (!record) {
        return nullptr;
    }
    SDL_SetWindowInputFocus(record->sdl);
    return previous;
}

BOOL UpdateWindow(HWND window) {
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (!record) {
        return FALSE;
    }
    // Calls the procedure at once instead of queueing, so painting is finished on return. It is
    // sent on every call, without checking whether anything needs repainting.
    record->procedure(window, WM_PAINT, 0, 0);
    return TRUE;
}

LONG GetWindowLongA(HWND window, int index) {
    const plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (!record) {
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        // The cast keeps the bits, so a style with WS_POPUP, the top bit, comes back negative;
        // test it with masks and not by sign.
        return static_cast<LONG>(record->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(record->exStyle);
    default:
        return 0;
    }
}
