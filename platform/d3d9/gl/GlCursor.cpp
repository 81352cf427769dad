/*
 * Turns a Direct3D surface into a window cursor and switches between it and the cursor that was
 * current before. The device's SetCursorProperties and ShowCursor first let MemoryDevice do its
 * part, then pass the result to GlCursor, which holds both cursors and whether its own is the
 * current one.
 */
#include "platform/d3d9/gl/GlCursor.h"
#include "platform/d3d9/gl/GlDevice.h"

#include <cstring>
#include <optional>

namespace plat::gld3d {
namespace {

// The surface's pixels as red, green, blue, alpha bytes, rows top first.
std::optional<plat::CursorImage> PictureOf(IDirect3DSurface9* image, UINT hotX, UINT hotY) {
    D3DSURFACE_DESC desc{};
    // Coordinates are unsigned and count from 0, so a 32 pixel wide picture takes a hotX of 0 to
    // 31.
    if (FAILED(image->GetDesc(&desc)) || desc.Format != D3DFMT_A8R8G8B8 || hotX >= desc.Width ||
        hotY >= desc.Height) {
        return std::nullopt;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(image->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        return std::nullopt;
    }
    plat::CursorImage picture;
    picture.width = static_cast<int32_t>(desc.Width);
    picture.height = static_cast<int32_t>(desc.Height);
    picture.hotX = static_cast<int32_t>(hotX);
    picture.hotY = static_cast<int32_t>(hotY);
    picture.pixels.reserve(static_cast<size_t>(desc.Width) * desc.Height * 4);
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows are stepped by Pitch, which may be larger than 4 bytes times the width.
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
        for (UINT x = 0; x < desc.Width; ++x) {
            D3DCOLOR colour = 0;
            std::memcpy(&colour, row + 4 * x, 4);
            // An A8R8G8B8 pixel holds alpha in its top byte, so these shifts give red, green,
            // blue, alpha: 0x80FF4020 becomes FF 40 20 80.
            for (const int shift : {16, 8, 0, 24}) {
                picture.pixels.push_back(static_cast<uint8_t>(colour >> shift));
            }
        }
    }
    image->UnlockRect();
    return picture;
}

} // namespace

GlCursor::~GlCursor() {
    // Puts the window's cursor back first, so the one destroyed next is no longer in use.
    Show(false);
    DestroyCursor(cursor_);
}

bool GlCursor::SetPicture(IDirect3DSurface9* image, UINT hotX, UINT hotY, bool shown) {
    std::optional<plat::CursorImage> picture = PictureOf(image, hotX, hotY);
    const HCURSOR made = picture ? plat::CreateCursorFromImage(std::move(*picture)) : nullptr;
    if (!made) {
        return false;
    }
    const HCURSOR old = cursor_;
    cursor_ = made;
    // While the device's cursor is current, the new one replaces it directly and windowCursor_
    // keeps the window's own. Otherwise a device already set to show its cursor shows it now:
    // ShowCursor has no effect on the window until there is a picture.
    if (current_) {
        SetCursor(cursor_);
    } else if (shown) {
        Show(true);
    }
    // The old cursor goes last, after the new one has taken its place.
    DestroyCursor(old);
    return true;
}

void GlCursor::Show(bool show) {
    // Acting only on a change keeps a second Show(true) from saving the device's own cursor as the
    // window's.
    if (show && cursor_ && !current_) {
        windowCursor_ = SetCursor(cursor_);
        current_ = true;
    } else if (!show && current_) {
        SetCursor(windowCursor_);
        current_ = false;
    }
}

HRESULT GlDevice::SetCursorProperties(UINT hotX, UINT hotY, IDirect3DSurface9* image) {
    const HRESULT result = MemoryDevice::SetCursorProperties(hotX, hotY, image);
    if (FAILED(result)) {
        return result;
    }
    // The base class has recorded the call by now; a surface that gives no cursor still makes it
    // fail, with the earlier picture kept.
    return cursor_.SetPicture(image, hotX, hotY, CursorShown() != FALSE) ? D3D_OK
                                                                         : D3DERR_INVALIDCALL;
}

BOOL GlDevice::ShowCursor(BOOL show) {
    const BOOL was = MemoryDevice::ShowCursor(show);
    cursor_.Show(show != FALSE);
    return was;
}

} // namespace plat::gld3d
