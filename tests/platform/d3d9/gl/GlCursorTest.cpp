// The OpenGL device's cursor is a window cursor made from the picture given
// to SetCursorProperties: current while the device shows it, the earlier
// cursor back when it is hidden.
#include "platform/win32/Cursor.h"
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include <cstring>

namespace {

// Needs exactly four 32-bit pixels, the top row's two first, since the loop takes two for either
// row. The caller releases the surface.
IDirect3DSurface9* Picture(IDirect3DDevice9* device, D3DFORMAT format,
                           std::initializer_list<D3DCOLOR> pixels) {
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(2, 2, format, D3DPOOL_SCRATCH, &surface, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    surface->LockRect(&locked, nullptr, 0);
    auto at = pixels.begin();
    for (int y = 0; y < 2; ++y) {
        // Two 4-byte pixels make the 8 bytes of a row. Rows start Pitch bytes apart, which may be
        // more than 8, so the picture can't be copied in one piece.
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &*at, 8);
        at += 2;
    }
    surface->UnlockRect();
    return surface;
}

TEST_F(GlDeviceTest, TheCursorPictureIsTheWindowCursorWhileShown) {
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    IDirect3DSurface9* picture =
        Picture(device, D3DFMT_A8R8G8B8, {0xFFFF0000, 0x00000000, 0x8000FF00, 0xFF0000FF});
    ASSERT_EQ(device->SetCursorProperties(1, 0, picture), D3D_OK);
    EXPECT_EQ(plat::CurrentCursor(), arrow) << "not shown yet";
    device->ShowCursor(TRUE);
    const plat::CursorImage* shown = plat::CursorPicture(plat::CurrentCursor());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, 2);
    EXPECT_EQ(shown->hotX, 1);
    EXPECT_EQ(shown->hotY, 0);
    // The surface holds 0xAARRGGBB values, while the cursor's bytes run red, green, blue, alpha:
    // 0x8000FF00 becomes 0, 255, 0, 128.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255};
    EXPECT_EQ(shown->pixels, rgba);
    device->ShowCursor(FALSE);
    EXPECT_EQ(plat::CurrentCursor(), arrow);

    // A picture in a format without alpha is refused, and so is a hot spot at x = 2, because a
    // picture 2 wide has only columns 0 and 1. Neither refusal may disturb the picture set before.
    IDirect3DSurface9* opaque = Picture(device, D3DFMT_X8R8G8B8, {0, 0, 0, 0});
    EXPECT_EQ(device->SetCursorProperties(0, 0, opaque), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetCursorProperties(2, 0, picture), D3DERR_INVALIDCALL) << "hot spot";
    device->ShowCursor(TRUE);
    ASSERT_NE(plat::CursorPicture(plat::CurrentCursor()), nullptr) << "the old picture stays";
    EXPECT_EQ(plat::CursorPicture(plat::CurrentCursor())->pixels, rgba);
    device->ShowCursor(FALSE);
    opaque->Release();
    picture->Release();
    SetCursor(nullptr);
}

} // namespace
