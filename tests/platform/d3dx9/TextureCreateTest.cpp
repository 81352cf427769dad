#include "platform/d3dx9/TextureCreate.h"
#include "tests/platform/d3d9/MemoryDeviceFixture.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A 2x2 picture whose top-left pixel is the colour key.
bool DecodeSquare(const void*, UINT size, plat::d3dx9::DecodedImage& out) {
    // Only the size decides, so a 3-byte input serves as a file that the decoder refuses.
    if (size != 4) {
        return false;
    }
    out.info = {2, 2, 1, 1, D3DFMT_X8R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_BMP};
    out.argb = {0xFF000000u, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    return true;
}

class TextureCreateTest : public MemoryDeviceTest {
protected:
    void TearDown() override {
        // The decoder would otherwise outlive the test, and the check that creation fails without
        // one would depend on test order.
        plat::d3dx9::SetImageDecoder(nullptr);
        if (texture) {
            texture->Release();
        }
        MemoryDeviceTest::TearDown();
    }

    // Reads one texel as a 32-bit value, so it suits only formats of 4 bytes per pixel. It uses
    // EXPECT_EQ because the ASSERT macros cannot be used in a function that returns a value.
    uint32_t Pixel(UINT level, UINT x, UINT y) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4,
                    4);
        texture->UnlockRect(level);
        return value;
    }

    IDirect3DTexture9* texture = nullptr;
};

TEST_F(TextureCreateTest, DefaultsGiveA256SquareWithTheFullChain) {
    Open();
    ASSERT_EQ(D3DXCreateTexture(device, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                D3DPOOL_MANAGED, &texture),
              D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    // The chain halves 256 down to 1: 256, 128, 64, 32, 16, 8, 4, 2, 1, nine levels.
    EXPECT_EQ(texture->GetLevelCount(), 9u);
}

TEST_F(TextureCreateTest, FilesGoThroughTheDecoderWithTheColourKeyAndFilteredLevels) {
    Open();
    const uint8_t file[4] = {};
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file, 4, D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                  D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR,
                                                  0xFF000000, &info, nullptr, &texture),
              D3DXERR_INVALIDDATA); // no decoder yet
    plat::d3dx9::SetImageDecoder(DecodeSquare);
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file, 4, D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                  D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR,
                                                  0xFF000000, &info, nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(info.Width, 2u);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    // The key 0xFF000000 matches the opaque black corner, which becomes transparent black.
    EXPECT_EQ(Pixel(0, 0, 0), 0u);
    EXPECT_EQ(Pixel(0, 1, 1), 0xFF0000FFu);
    // Alpha and blue are each (0 + 3 * 255) / 4 = 191, or 0xBF. Alpha below 0xFF shows that the
    // key is applied before the levels are filtered; otherwise the corner would still count as
    // opaque.
    EXPECT_EQ(Pixel(1, 0, 0), 0xBF0000BFu); // the mean of the four
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file, 3, D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0,
                                                  nullptr, nullptr, &texture),
              D3DXERR_INVALIDDATA);
}

} // namespace
