// The hardware mouse cursor: a cursor's picture copied onto a scratch
// surface that the device shows with the cursor's hot spot.
#include "engine/core/QVEngine.h"
#include "game/app/shared/Camera.h"
#include "platform/win32/Com.h"
#include "platform/win32/Cursor.h"

#include <cstring>

namespace {

// Copies the picture's rows into the locked surface as A8R8G8B8: the
// picture's own alpha (0 where its mask is set, else 255).
void CopyPicture(const plat::CursorImage& picture, const D3DLOCKED_RECT& locked) {
    auto* rows = static_cast<uint8_t*>(locked.pBits);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* source = &picture.pixels[static_cast<size_t>(y) * picture.width * 4];
        uint8_t* target = rows + static_cast<ptrdiff_t>(y) * locked.Pitch;
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint8_t* rgba = source + x * 4;
            const bool clear = rgba[3] == 0;
            target[x * 4 + 0] = clear ? 0 : rgba[2];
            target[x * 4 + 1] = clear ? 0 : rgba[1];
            target[x * 4 + 2] = clear ? 0 : rgba[0];
            target[x * 4 + 3] = clear ? 0 : 255;
        }
    }
}

} // namespace

HRESULT SetDeviceCursor(IDirect3DDevice9* device, HCURSOR cursor) {
    const plat::CursorImage* picture = cursor ? plat::CursorPicture(cursor) : nullptr;
    if (!device || !picture || picture->width <= 0 || picture->height <= 0) {
        return E_FAIL;
    }
    IDirect3DSurface9* surface = nullptr;
    HRESULT result = device->CreateOffscreenPlainSurface(
        static_cast<UINT>(picture->width), static_cast<UINT>(picture->height), D3DFMT_A8R8G8B8,
        D3DPOOL_SCRATCH, &surface, nullptr);
    if (FAILED(result)) {
        return result;
    }
    D3DLOCKED_RECT locked{};
    result = surface->LockRect(&locked, nullptr, 0);
    if (SUCCEEDED(result)) {
        CopyPicture(*picture, locked);
        surface->UnlockRect();
        result = device->SetCursorProperties(static_cast<UINT>(picture->hotX),
                                             static_cast<UINT>(picture->hotY), surface);
    }
    surface->Release();
    return FAILED(result) ? result : 0;
}

void ShowGameCursor(bool show) {
    SetCursor(nullptr);
    if (QV.device) {
        QV.device->ShowCursor(show ? TRUE : FALSE);
    }
}
