/*
 * Checks how the in-memory device lays out, locks, clears and counts references to its textures,
 * surfaces and buffers, and how it answers queries. Each test opens its own device through the
 * fixture, then works through the ordinary Direct3D 9 interfaces. Pixels and bytes are written by
 * a lock or a Clear and read back by a later lock; targets that cannot be locked are first copied
 * with GetRenderTargetData. Refused calls are checked by their result codes alongside the accepted
 * ones.
 */
#include "tests/platform/d3d9/MemoryDeviceFixture.h"

#include <cstring>
#include <vector>

namespace {

TEST_F(MemoryDeviceTest, TextureLevelsLockWithTheirFormatsPitch) {
    Open();
    // Pitches are tightly packed: 30 pixels of R5G6B5 take 60 bytes, and 7 pixels of L8 take 7
    // with no rounding up to four. The level count follows the larger side, halved and rounded
    // down until it is 1: 30, 15, 7, 3, 1 gives 5 levels.
    struct Case {
        D3DFORMAT format;
        UINT width;
        UINT height;
        INT pitch;     // of level 0
        INT lastPitch; // of the last level (1x1: one block or pixel)
        UINT levels;
    } const cases[] = {
        {D3DFMT_A8R8G8B8, 64, 32, 256, 4, 7}, {D3DFMT_R5G6B5, 30, 10, 60, 2, 5},
        {D3DFMT_DXT1, 64, 64, 128, 8, 7}, // 16 blocks of 8 bytes
        {D3DFMT_DXT5, 64, 64, 256, 16, 7},    {D3DFMT_L8, 7, 3, 7, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        IDirect3DTexture9* texture = nullptr;
        // Asking for 0 levels requests the full chain down to 1x1.
        ASSERT_EQ(device->CreateTexture(c.width, c.height, 0, 0, c.format, D3DPOOL_MANAGED,
                                        &texture, nullptr),
                  D3D_OK);
        ASSERT_EQ(texture->GetLevelCount(), c.levels);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, c.pitch);
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        ASSERT_EQ(texture->LockRect(c.levels - 1, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, c.lastPitch);
        texture->UnlockRect(c.levels - 1);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(1, &desc), D3D_OK);
        // Integer halving matters for odd sizes: the 7 wide texture has a level 1 that is 3 wide.
        EXPECT_EQ(desc.Width, c.width / 2);
        // Levels count from 0, so the level count itself is the first index out of range.
        EXPECT_EQ(texture->LockRect(c.levels, &locked, nullptr, 0), D3DERR_INVALIDCALL);
        texture->Release();
    }
}

TEST_F(MemoryDeviceTest, WrittenPixelsReadBackThroughAnyPathToTheLevel) {
    Open();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    D3DLOCKED_RECT locked{};
    // Covers x 2 to 3 and y 3 to 4, as right and bottom are exclusive. The returned pBits points
    // at (2, 3), so one pitch down and 4 bytes right reaches (3, 4).
    const RECT cell{2, 3, 4, 5};
    ASSERT_EQ(texture->LockRect(0, &locked, &cell, 0), D3D_OK);
    const DWORD red = 0xFFFF0000;
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + locked.Pitch + 4, &red, 4); // (3, 4)
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);     // already locked
    texture->UnlockRect(0);
    // An unlock must pair with a lock; a second one in a row is refused.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    texture->Release(); // the level keeps working after its texture is gone
    ASSERT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    DWORD read = 0;
    // This lock covers the whole level, so the offset counts from (0, 0): row 4, column 3, at 4
    // bytes a pixel.
    std::memcpy(&read, static_cast<uint8_t*>(locked.pBits) + 4 * locked.Pitch + 3 * 4, 4);
    EXPECT_EQ(read, red);
    level->UnlockRect();
    level->Release();
}

TEST_F(MemoryDeviceTest, CompressedLocksMustCoverWholeBlocks) {
    Open();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    // Locks the whole level once just to learn its base address and pitch. The comparison below
    // relies on the level's memory staying in place between locks.
    D3DLOCKED_RECT whole{};
    texture->LockRect(0, &whole, nullptr, 0);
    texture->UnlockRect(0);
    D3DLOCKED_RECT part{};
    const RECT aligned{4, 8, 12, 16};
    ASSERT_EQ(texture->LockRect(0, &part, &aligned, 0), D3D_OK);
    // DXT1 stores 4x4 pixel blocks of 8 bytes, so the 16 wide level has a pitch of 32. Top 8 is
    // block row 2 and left 4 is block column 1, giving 2 * 32 + 8 = 72 bytes.
    EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits),
              2 * whole.Pitch + 8); // block row 2, block column 1
    texture->UnlockRect(0);
    // In turn: a left edge inside a block, a right edge inside a block, and a rectangle aligned to
    // blocks but reaching past the 16 pixel width.
    for (const RECT bad : {RECT{2, 0, 8, 8}, RECT{0, 0, 6, 8}, RECT{0, 0, 20, 4}}) {
        EXPECT_EQ(texture->LockRect(0, &part, &bad, 0), D3DERR_INVALIDCALL);
    }
    IDirect3DTexture9* odd = nullptr;
    // The top level's size must itself be whole blocks, and 10 is not a multiple of 4.
    EXPECT_EQ(device->CreateTexture(10, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &odd, nullptr),
              D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(MemoryDeviceTest, RefusesTexturesTheDeviceCannotMake) {
    Open();
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(
        device->CreateTexture(8192, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3DERR_INVALIDCALL); // wider than the caps allow
    EXPECT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL); // render targets live in the default pool
    EXPECT_EQ(
        device->CreateTexture(8, 8, 1, 0, D3DFMT_A2W10V10U10, D3DPOOL_MANAGED, &texture, nullptr),
        D3DERR_INVALIDCALL); // not among the device's formats
    // None of the refused calls stored anything in the output pointer.
    EXPECT_EQ(texture, nullptr);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    // Creation succeeds in the default pool, but the render target's pixels still cannot be
    // reached by a lock.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(MemoryDeviceTest, CubeAndVolumeTexturesLockPerFaceAndSlice) {
    Open();
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
              D3D_OK);
    D3DLOCKED_RECT a{}, b{};
    // Both faces are held locked at the same time, so each face keeps its own lock state, and the
    // differing addresses show separate storage.
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0, &a, nullptr, 0), D3D_OK);
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &b, nullptr, 0), D3D_OK);
    EXPECT_NE(a.pBits, b.pBits);
    cube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    cube->Release();

    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(
        device->CreateVolumeTexture(8, 4, 4, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &volume, nullptr),
        D3D_OK);
    D3DLOCKED_BOX box{};
    // The fields run left, top, right, bottom, front, back, so this box is the full 8x4 area of
    // slice 2 alone. Locking a single slice still reports the pitches of the whole volume: 8 bytes
    // a row and 8 * 4 = 32 a slice.
    const D3DBOX slice{0, 0, 8, 4, 2, 3};
    ASSERT_EQ(volume->LockBox(0, &box, &slice, 0), D3D_OK);
    EXPECT_EQ(box.RowPitch, 8);
    EXPECT_EQ(box.SlicePitch, 32);
    volume->UnlockBox(0);
    volume->Release();
}

TEST_F(MemoryDeviceTest, BuffersLockCheckedRanges) {
    Open();
    IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED,
                                         &vertices, nullptr),
              D3D_OK);
    void* data = nullptr;
    // Offset 12 and size 24 cover bytes 12 to 35. The checks below read both edges and the bytes
    // just outside them, which also shows that a new buffer starts out zeroed.
    ASSERT_EQ(vertices->Lock(12, 24, &data, 0), D3D_OK);
    std::memset(data, 0xAB, 24);
    vertices->Unlock();
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_EQ(vertices->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(data)[11], 0);
    EXPECT_EQ(static_cast<uint8_t*>(data)[12], 0xAB);
    EXPECT_EQ(static_cast<uint8_t*>(data)[35], 0xAB);
    EXPECT_EQ(static_cast<uint8_t*>(data)[36], 0);
    vertices->Unlock();
    EXPECT_EQ(vertices->Unlock(), D3DERR_INVALIDCALL);
    // The range would end at 90 + 12 = 102, past the 96 bytes of the buffer.
    EXPECT_EQ(vertices->Lock(90, 12, &data, 0), D3DERR_INVALIDCALL);
    // Size 0 does not excuse the offset, which must lie inside the buffer.
    EXPECT_EQ(vertices->Lock(96, 0, &data, 0), D3DERR_INVALIDCALL);
    D3DVERTEXBUFFER_DESC desc{};
    vertices->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 96u);
    EXPECT_EQ(desc.FVF, D3DFVF_XYZ);
    vertices->Release();

    IDirect3DIndexBuffer9* indices = nullptr;
    // Only index formats are accepted; a colour format is refused.
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &indices, nullptr),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
              D3D_OK);
    ASSERT_EQ(indices->Lock(0, 12, &data, 0), D3D_OK);
    const uint16_t triangle[] = {0, 1, 2, 2, 1, 3};
    std::memcpy(data, triangle, sizeof triangle);
    indices->Unlock();
    // Offsets are in bytes, not indices: byte 4 is the third 16-bit index, which is 2.
    ASSERT_EQ(indices->Lock(4, 2, &data, 0), D3D_OK);
    EXPECT_EQ(*static_cast<uint16_t*>(data), 2);
    indices->Unlock();
    indices->Release();
}

TEST_F(MemoryDeviceTest, RenderTargetDataCopiesIntoMatchingSystemMemory) {
    Open();
    IDirect3DSurface9* target = nullptr;
    // The FALSE argument makes the target unlockable, so its pixels are read through the system
    // memory copy.
    ASSERT_EQ(device->CreateRenderTarget(4, 4, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                         &target, nullptr),
              D3D_OK);
    device->SetRenderTarget(0, target);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
              D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, 0), D3D_OK);
    DWORD pixel = 0;
    // Reads the last pixel, (3, 3), so the copy has to reach the far corner of the surface.
    std::memcpy(&pixel, static_cast<uint8_t*>(locked.pBits) + 3 * locked.Pitch + 12, 4);
    EXPECT_EQ(pixel, 0x00123456u);
    copy->UnlockRect();
    IDirect3DSurface9* small = nullptr;
    device->CreateOffscreenPlainSurface(2, 2, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr);
    // The two surfaces must match in size; a 2x2 destination is refused, not filled with part of
    // the 4x4 target.
    EXPECT_EQ(device->GetRenderTargetData(target, small), D3DERR_INVALIDCALL);
    EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL); // not lockable
    small->Release();
    copy->Release();
    target->Release();
}

TEST_F(MemoryDeviceTest, ClearFillsTheRectanglesOfTheTarget) {
    Open();
    // Right and bottom are exclusive, so this clears x 10 to 11 and y 20 to 21. Pixels (12, 21)
    // and (11, 22) lie just outside and keep their zeros.
    const D3DRECT rects[] = {{10, 20, 12, 22}};
    // Clearing stencil as well as depth relies on the D24S8 depth buffer the fixture asks for.
    ASSERT_EQ(device->Clear(1, rects, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                            0x00FF8000, 1.0f, 0),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
    auto pixel = [&](int x, int y) {
        DWORD value = 0;
        std::memcpy(&value, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        return value;
    };
    EXPECT_EQ(pixel(10, 20), 0x00FF8000u);
    EXPECT_EQ(pixel(11, 21), 0x00FF8000u);
    EXPECT_EQ(pixel(12, 21), 0u);
    EXPECT_EQ(pixel(11, 22), 0u);
    back->UnlockRect();
    back->Release();
    // A rectangle count without a rectangle array is refused, as is a clear that names no buffer.
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

// Rectangles of odd widths, one reaching past the target's edge, in a 32-
// and a 16-bit format: every pixel inside takes the colour, none outside.
TEST_F(MemoryDeviceTest, ClearFillsOddRectanglesInBothPixelWidths) {
    Open();
    struct Case {
        D3DFORMAT format;
        uint32_t bytes;
        uint32_t first;
        uint32_t second;
    };
    // The 16-bit values are the same clear colours cut to 5, 6 and 5 bits. For 0x123456, red 0x12
    // becomes 2, green 0x34 becomes 13 and blue 0x56 becomes 10, which packs to 0x11AA.
    const Case cases[] = {{D3DFMT_X8R8G8B8, 4, 0x00123456u, 0x00FF8000u},
                          {D3DFMT_R5G6B5, 2, 0x11AAu, 0xFC00u}};
    // The first is 5 wide and 3 high. The second is cut by the 7x5 target to x 5 to 6 and y 3 to
    // 4, and overlaps the first at (5, 3).
    const D3DRECT rects[] = {{1, 1, 6, 4}, {5, 3, 20, 20}};
    for (const Case& c : cases) {
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->CreateRenderTarget(7, 5, c.format, D3DMULTISAMPLE_NONE, 0, FALSE, &target,
                                             nullptr),
                  D3D_OK);
        device->SetRenderTarget(0, target);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0);
        device->Clear(2, rects, D3DCLEAR_TARGET, 0x00FF8000, 1.0f, 0);
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(
            device->CreateOffscreenPlainSurface(7, 5, c.format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
        ASSERT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(copy->LockRect(&locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                // Starts at zero because the 16-bit format fills only the low two bytes.
                uint32_t value = 0;
                std::memcpy(&value,
                            static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * c.bytes,
                            c.bytes);
                // The second rectangle needs no upper bounds here, as the loops stop at the
                // target's edge.
                const bool inside = (x >= 1 && x < 6 && y >= 1 && y < 4) || (x >= 5 && y >= 3);
                EXPECT_EQ(value, inside ? c.second : c.first) << c.format << " " << x << "," << y;
            }
        }
        copy->UnlockRect();
        copy->Release();
        target->Release();
    }
}

// A clear of the whole target may be done late, but every read sees the last
// clear, and pixels already handed out by a lock change at once.
TEST_F(MemoryDeviceTest, AWholeClearShowsAtEveryReadAndInLockedPixels) {
    Open();
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DLOCKED_RECT locked{};
    // Captures by reference, so each call reads through the pointer from the latest lock and must
    // follow a successful LockRect.
    auto pixel = [&](int x, int y) {
        DWORD value = 0;
        std::memcpy(&value, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        return value;
    };
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00111111, 1.0f, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00222222, 1.0f, 0);
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(pixel(0, 0), 0x00222222u);
    EXPECT_EQ(pixel(5, 7), 0x00222222u);
    // Cleared while the lock is held: the pointer is not fetched again, so the new colour must be
    // written into the memory already handed out.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00333333, 1.0f, 0);
    EXPECT_EQ(pixel(5, 7), 0x00333333u);
    back->UnlockRect();
    back->Release();
}

TEST_F(MemoryDeviceTest, ABoundTextureOutlivesTheCallersLastRelease) {
    Open();
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    void* unknown = nullptr;
    ASSERT_EQ(texture->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(texture));
    // Gives back the reference that QueryInterface added, returning the count to the 1 held since
    // creation.
    EXPECT_EQ(texture->Release(), 1u);
    // A failed query must also overwrite the output, which still holds the pointer from the call
    // above.
    EXPECT_EQ(texture->QueryInterface(GUID{1, 2, 3, {}}, &unknown), E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    // The count returned covers the caller's references only. It reaches 0 here, yet the binding
    // keeps the texture alive, as GetTexture then shows.
    EXPECT_EQ(texture->Release(), 0u);
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    ASSERT_EQ(bound, texture);
    EXPECT_EQ(bound->GetLevelCount(), 1u);
    bound->Release();
    // Asked with no place for the answer, the device hands out no reference.
    EXPECT_EQ(device->GetTexture(0, nullptr), D3DERR_INVALIDCALL);
    // A result of 1 proves that the refused GetTexture left no stray reference behind.
    EXPECT_EQ(texture->AddRef(), 1u);
    texture->Release();
    // Unbinding drops the last hold on the texture, so its pointer must not be used from here on.
    EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(MemoryDeviceTest, QueriesAreCreatedOnlyWhenSupported) {
    // Has to come before Open(), which creates the device from the script.
    Script().occlusionPixels = 1234;
    Script().queries = {D3DQUERYTYPE_OCCLUSION};
    Open();
    // With a null output pointer the call only asks whether the query type is supported, and
    // nothing is created.
    EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr), D3D_OK);
    EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, nullptr), D3DERR_NOTAVAILABLE);
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
    DWORD pixels = 0;
    // No result is ready until the query has been issued; after begin and end it reports the pixel
    // count set in the script, although nothing was drawn.
    EXPECT_EQ(query->GetData(&pixels, sizeof pixels, D3DGETDATA_FLUSH), S_FALSE);
    query->Issue(D3DISSUE_BEGIN);
    query->Issue(D3DISSUE_END);
    EXPECT_EQ(query->GetData(&pixels, sizeof pixels, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(pixels, 1234u);
    query->Release();
}

} // namespace
