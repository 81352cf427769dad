/*
 * Registers window classes and creates, finds, messages and destroys the windows made from them. A
 * class must be registered before CreateWindowExA can copy its procedure, style and cursor into a
 * new window record, which also holds the SDL window. The handle given to callers is the address
 * of that record, and the functions taking a handle look it up in the list of living windows
 * before using it. DestroyWindow ends the path by telling the procedure, dropping queued messages
 * and freeing both the SDL window and the record.
 */
#include "platform/d3d9/DeviceBackend.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Log.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/win32/WindowRegistry.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// Makes class names case-insensitive for both registration and lookup: "Main" and "MAIN" are the
// same key.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    }
};

struct ClassRecord {
    WNDPROC procedure;
    UINT style;
    HCURSOR cursor;
};

std::map<std::string, ClassRecord, NoCase>& Classes() {
    static std::map<std::string, ClassRecord, NoCase> classes;
    return classes;
}

// Oldest first.
std::vector<std::unique_ptr<plat::WindowRecord>>& Windows() {
    static std::vector<std::unique_ptr<plat::WindowRecord>> windows;
    return windows;
}

HWND HandleOf(plat::WindowRecord* record) {
    return static_cast<HWND>(record);
}

// Windows carry OpenGL only when the OpenGL device is the one selected.
Uint32 SdlFlags(DWORD style) {
    // Windows start hidden so that WM_CREATE is handled before anything appears; ShowWindow
    // reveals them later.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (plat::d3d9::SelectedDeviceBackend() == plat::d3d9::DeviceBackend::Gl) {
        flags |= SDL_WINDOW_OPENGL;
    }
    // WS_CAPTION is made of two bits, and both must be set for the window to have a title bar. A
    // style with only one of them is still borderless.
    if ((style & WS_CAPTION) != WS_CAPTION) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (style & WS_THICKFRAME) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    return flags;
}

int Place(int value) {
    return value == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : value;
}

// Zero and negative sizes fall back to the default as well, so a width of 0 becomes 640.
int Extent(int value, int otherwise) {
    return value == CW_USEDEFAULT || value <= 0 ? otherwise : value;
}

plat::WindowRecord* MakeWindow(const ClassRecord& windowClass, const char* title, DWORD exStyle,
                               DWORD style, int x, int y, int width, int height) {
    // SDL counts these initialisations. Each window holds one, given back in DestroyWindow, or
    // below when SDL can't create the window.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        plat::Log(std::string("CreateWindowExA: no video: ") + SDL_GetError());
        return nullptr;
    }
    plat::WatchLiveKeys();
    SDL_Window* sdl = SDL_CreateWindow(plat::Cp1252ToUtf8(title ? title : "").c_str(), Place(x),
                                       Place(y), Extent(width, kDefaultWidth),
                                       Extent(height, kDefaultHeight), SdlFlags(style));
    if (!sdl) {
        plat::Log(std::string("CreateWindowExA: no window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto record = std::make_unique<plat::WindowRecord>();
    record->sdl = sdl;
    record->sdlId = SDL_GetWindowID(sdl);
    record->procedure = windowClass.procedure;
    record->classStyle = windowClass.style;
    // The window is still hidden, so the visible bit is left out until ShowWindow sets it.
    // Otherwise the first ShowWindow would report that the window had been visible before.
    record->style = style & ~WS_VISIBLE;
    record->exStyle = exStyle;
    record->classCursor = windowClass.cursor;
    Windows().push_back(std::move(record));
    return Windows().back().get();
}

} // namespace

namespace plat {

// Compares the handle with the living records without dereferencing it, so null, or the handle of
// a destroyed window whose address is not in use again, yields null.
WindowRecord* FindWindowRecord(HWND window) {
    for (const auto& record : Windows()) {
        if (HandleOf(record.get()) == window && window) {
            return record.get();
        }
    }
    return nullptr;
}

HWND WindowOfSdlId(uint32_t sdlId) {
    for (const auto& record : Windows()) {
        // SDL uses 0 for "no window", so it must never match a record.
        if (record->sdlId == sdlId && sdlId != 0) {
            return HandleOf(record.get());
        }
    }
    return nullptr;
}

// Prefers the window with SDL's keyboard focus. If there is none, or it is not one of ours, the
// newest window is taken, and null when no window exists.
HWND DefaultEventWindow() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* focus = SDL_GetKeyboardFocus()) {
            if (HWND window = WindowOfSdlId(SDL_GetWindowID(focus))) {
                return window;
            }
        }
    }
    return Windows().empty() ? nullptr : HandleOf(Windows().back().get());
}

SDL_Window* SdlWindowOf(HWND window) {
    const WindowRecord* record = FindWindowRecord(window);
    return record ? record->sdl : nullptr;
}

} // namespace plat

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
        !*windowClass->lpszClassName) {
        return 0;
    }
    const auto [at, added] = Classes().emplace(
        windowClass->lpszClassName,
        ClassRecord{windowClass->lpfnWndProc, windowClass->style, windowClass->hCursor});
    if (!added) {
        plat::Log(std::string("RegisterClassA: class '") + windowClass->lpszClassName +
                  "' already exists");
        return 0;
    }
    // Classes are never removed, so the growing count gives each one its own nonzero atom: the
    // first is 0xC001.
    return static_cast<ATOM>(0xC000 + Classes().size());
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param) {
    const auto found = className ? Classes().find(className) : Classes().end();
    if (found == Classes().end()) {
        plat::Log(std::string("CreateWindowExA: no class '") + (className ? className : "") + "'");
        return nullptr;
    }
    plat::WindowRecord* record =
        MakeWindow(found->second, windowName, exStyle, style, x, y, width, height);
    if (!record) {
        return nullptr;
    }
    HWND window = HandleOf(record);
    int cx = 0;
    int cy = 0;
    // The creation data carries the size SDL really gave the window, not the requested one, which
    // may have been CW_USEDEFAULT. The position is passed on as requested.
    SDL_GetWindowSize(record->sdl, &cx, &cy);
    CREATESTRUCTA create{
        param,      instance,  menu,   parent, cy, cx, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    // A procedure refuses the window by answering -1; it then still receives WM_DESTROY. `create`
    // lives on this stack frame, so its address must not be kept after the call.
    if (record->procedure(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (style & WS_VISIBLE) {
        ShowWindow(window, SW_SHOW);
    }
    return window;
}

BOOL DestroyWindow(HWND window) {
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    // The flag stops a second destruction when the procedure calls DestroyWindow again while
    // handling WM_DESTROY.
    if (!record || record->destroying) {
        return FALSE;
    }
    record->destroying = true;
    // Sent while the record and the SDL window still exist, so the handler can go on using the
    // handle.
    record->procedure(window, WM_DESTROY, 0, 0);
    // Done after WM_DESTROY so that messages the handler posts to this window are dropped too.
    plat::ForgetQueuedMessages(window);
    SDL_DestroyWindow(record->sdl);
    // Frees the record; from here on `record` dangles and the handle is no longer found.
    std::erase_if(Windows(), [&](const auto& held) { return held.get() == record; });
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    // Looked up only after WM_CLOSE is dealt with, because DestroyWindow frees the record.
    const plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (message == WM_SETCURSOR && LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT && record &&
        record->classCursor) {
        SetCursor(record->classCursor);
        return TRUE;
    }
    return 0;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    const plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (!record) {
        return 0;
    }
    if (index == GWLP_WNDPROC) {
        return reinterpret_cast<LONG_PTR>(record->procedure);
    }
    return index == GWL_EXSTYLE ? static_cast<LONG_PTR>(record->exStyle) : 0;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (!record) {
        return 0;
    }
    // Read before the change, so a subclassing caller gets the old procedure to pass on to
    // CallWindowProcA. A value of 0 for GWLP_WNDPROC changes nothing but still returns the current
    // procedure.
    const LONG_PTR previous = GetWindowLongPtrA(window, index);
    if (index == GWLP_WNDPROC && value) {
        record->procedure = reinterpret_cast<WNDPROC>(value);
    } else if (index == GWL_EXSTYLE) {
        // Only the recorded value changes; the SDL window is not touched.
        record->exStyle = static_cast<DWORD>(value);
    }
    return previous;
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

ULONG_PTR GetClassLongPtrA(HWND window, int index) {
    const plat::WindowRecord* record = plat::FindWindowRecord(window);
    return record && index == GCLP_HCURSOR ? reinterpret_cast<ULONG_PTR>(record->classCursor) : 0;
}

ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value) {
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    if (!record || index != GCLP_HCURSOR) {
        return 0;
    }
    const ULONG_PTR previous = reinterpret_cast<ULONG_PTR>(record->classCursor);
    // The registered class keeps its cursor, so windows created later start with that one.
    record->classCursor = reinterpret_cast<HCURSOR>(value);
    return previous;
}

// Calls the procedure directly and returns its answer, bypassing the message queue. An unknown
// window gives 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    plat::WindowRecord* record = plat::FindWindowRecord(window);
    return record ? record->procedure(window, message, wParam, lParam) : 0;
}
