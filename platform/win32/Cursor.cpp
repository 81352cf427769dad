#include "platform/win32/Cursor.h"

#include "platform/win32/Path.h"
#include "platform/win32/WindowRegistry.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// A cursor handle is the address of its record. The SDL cursor is made the
// first time the cursor is shown while video runs.
struct CursorRecord {
    uintptr_t systemId = 0;
    plat::CursorImage picture;
    SDL_Cursor* sdl = nullptr;
    ~CursorRecord() {
        if (sdl) {
            SDL_FreeCursor(sdl);
        }
    }
};

struct CursorState {
    std::map<uintptr_t, std::unique_ptr<CursorRecord>> system;
    std::map<CursorRecord*, std::unique_ptr<CursorRecord>> fromFiles;
    HCURSOR current = nullptr;
    HWND capture = nullptr;
};

CursorState& State() {
    static CursorState state;
    return state;
}

CursorRecord* Find(HCURSOR cursor) {
    auto* record = static_cast<CursorRecord*>(cursor);
    if (State().fromFiles.count(record)) {
        return record;
    }
    for (const auto& [id, held] : State().system) {
        if (held.get() == record) {
            return record;
        }
    }
    return nullptr;
}

SDL_SystemCursor SdlSystemCursor(uintptr_t id) {
    switch (id) {
    case 32513:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514:
        return SDL_SYSTEM_CURSOR_WAIT;
    case 32515:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32640:
    case 32646:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32642:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case 32648:
        return SDL_SYSTEM_CURSOR_NO;
    case 32649:
        return SDL_SYSTEM_CURSOR_HAND;
    case 32650:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

SDL_Cursor* MakeSdlCursor(CursorRecord& record) {
    if (record.systemId) {
        return SDL_CreateSystemCursor(SdlSystemCursor(record.systemId));
    }
    const plat::CursorImage& p = record.picture;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(p.pixels.data()), p.width, p.height,
                                           32, p.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return nullptr;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, p.hotX, p.hotY);
    SDL_FreeSurface(surface);
    return cursor;
}

constexpr uintptr_t kSystemIds[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                                    32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};

} // namespace

BOOL GetCursorPos(POINT* point) {
    // Without video there is no pointer to ask about.
    if (!point || !SDL_WasInit(SDL_INIT_VIDEO))
        return FALSE;
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    point->x = x;
    point->y = y;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return FALSE;
    return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE : FALSE;
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
    const auto id = reinterpret_cast<uintptr_t>(name);
    if (instance ||
        std::find(std::begin(kSystemIds), std::end(kSystemIds), id) == std::end(kSystemIds)) {
        return nullptr;
    }
    std::unique_ptr<CursorRecord>& held = State().system[id];
    if (!held) {
        held = std::make_unique<CursorRecord>();
        held->systemId = id;
    }
    return held.get();
}

HCURSOR LoadCursorFromFileA(const char* path) {
    FILE* file = path ? plat::OpenFile(path, "rb") : nullptr;
    if (!file) {
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[4096];
    size_t read = 0;
    while ((read = std::fread(block, 1, sizeof block, file)) > 0 && bytes.size() < (1u << 20)) {
        bytes.insert(bytes.end(), block, block + read);
    }
    std::fclose(file);
    std::optional<plat::CursorImage> image = plat::DecodeCursorFile(bytes.data(), bytes.size());
    return image ? plat::CreateCursorFromImage(std::move(*image)) : nullptr;
}

HCURSOR plat::CreateCursorFromImage(CursorImage image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        return nullptr;
    }
    auto record = std::make_unique<CursorRecord>();
    record->picture = std::move(image);
    CursorRecord* handle = record.get();
    State().fromFiles.emplace(handle, std::move(record));
    return handle;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = State().current;
    CursorRecord* record = Find(cursor);
    State().current = record;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        return previous;
    }
    if (!record) {
        SDL_ShowCursor(SDL_DISABLE);
        return previous;
    }
    if (!record->sdl) {
        record->sdl = MakeSdlCursor(*record);
    }
    if (record->sdl) {
        SDL_SetCursor(record->sdl);
    }
    SDL_ShowCursor(SDL_ENABLE);
    return previous;
}

BOOL DestroyCursor(HCURSOR cursor) {
    auto* record = static_cast<CursorRecord*>(cursor);
    if (State().current == cursor) {
        State().current = nullptr;
    }
    return State().fromFiles.erase(record) ? TRUE : FALSE;
}

HWND SetCapture(HWND window) {
    const HWND previous = State().capture;
    State().capture = plat::FindWindowRecord(window) ? window : nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_CaptureMouse(State().capture ? SDL_TRUE : SDL_FALSE);
    }
    return previous;
}

BOOL ReleaseCapture() {
    SetCapture(nullptr);
    return TRUE;
}

HWND GetCapture() {
    if (State().capture && !plat::FindWindowRecord(State().capture)) {
        State().capture = nullptr;
    }
    return State().capture;
}

namespace plat {

HCURSOR CurrentCursor() {
    return State().current;
}

const CursorImage* CursorPicture(HCURSOR cursor) {
    const CursorRecord* record = Find(cursor);
    return record && !record->systemId ? &record->picture : nullptr;
}

uintptr_t SystemCursorId(HCURSOR cursor) {
    const CursorRecord* record = Find(cursor);
    return record ? record->systemId : 0;
}

} // namespace plat
