/*
 * Checks that a Direct3D 9 surface saved through D3DXSaveSurfaceToFileA gives the expected BMP
 * bytes, and that single pixels convert between 32-bit ARGB and the packed formats. The saving
 * tests fill a small scratch surface through the fixture, save it into a temporary folder, then
 * read the file back and compare header fields and pixel rows. The surface is filled with the same
 * WriteArgb that the last test checks against ReadArgb, so a fault in that conversion can show up
 * in the saving tests too.
 */
#include "platform/d3dx9/SurfaceSave.h"
#include "platform/d3dx9/SurfacePixels.h"
#include "tests/platform/d3d9/MemoryDeviceFixture.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using plat::d3dx9::ReadArgb;
using plat::d3dx9::WriteArgb;

// Binary mode matters on Windows, where text mode would turn CR LF pairs into LF and spoil the
// size checks. A file that cannot be opened gives an empty vector, which the callers' size
// assertions catch.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    // The top byte is widened to uint32_t before the shift, because a byte of 0x80 or more shifted
    // by 24 would reach the sign bit of an int. The caller must make sure that at + 3 is inside
    // the vector.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

class SurfaceSaveTest : public MemoryDeviceTest {
protected:
    void TearDown() override {
        // A test that stops before the surface exists leaves this null. The surface goes before
        // the base fixture tears down its own state.
        if (surface) {
            surface->Release();
        }
        MemoryDeviceTest::TearDown();
    }

    // A 3x2 surface whose pixel (x, y) is the colour pixels[y * 3 + x].
    void Make(D3DFORMAT format, const std::vector<uint32_t>& pixels) {
        Open();
        ASSERT_EQ(
            device->CreateOffscreenPlainSurface(3, 2, format, D3DPOOL_SCRATCH, &surface, nullptr),
            D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
        // Only R5G6B5 gets a 2-byte step; whatever else is passed is taken as 4 bytes per pixel,
        // so a new format of another size needs a case here.
        const UINT bytes = format == D3DFMT_R5G6B5 ? 2 : 4;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Rows are Pitch bytes apart, which may be more than three pixels' worth.
                auto* row = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch;
                WriteArgb(format, pixels[y * 3 + x], row + x * bytes);
            }
        }
        surface->UnlockRect();
    }

    TempDir dir;
    IDirect3DSurface9* surface = nullptr;
};

TEST_F(SurfaceSaveTest, WritesA24BitBitmapBottomRowFirstWithPaddedRows) {
    Make(D3DFMT_X8R8G8B8, {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0x405060, 0x708090});
    const std::string path = dir.path() + "/shot.bmp";
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr), D3D_OK);
    const std::vector<uint8_t> bmp = ReadBytes(path);
    // Three pixels of 3 bytes make 9, padded to a multiple of four gives 12 per row; two rows
    // follow the 54 header bytes, 78 in all.
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le32(bmp, 2), bmp.size());
    EXPECT_EQ(Le32(bmp, 10), 54u);
    EXPECT_EQ(Le32(bmp, 18), 3u);
    EXPECT_EQ(Le32(bmp, 22), 2u);
    EXPECT_EQ(bmp[28], 24);
    // Pixels are stored blue, green, red, so 0x102030 becomes 30 20 10. The last three zeros are
    // padding.
    const std::vector<uint8_t> bottom{0x30, 0x20, 0x10, 0x60, 0x50, 0x40,
                                      0x90, 0x80, 0x70, 0,    0,    0};
    const std::vector<uint8_t> top{0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 66), bottom);
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 66, bmp.end()), top);
}

TEST_F(SurfaceSaveTest, ConvertsSixteenBitSurfacesAndSavesARectangle) {
    Make(D3DFMT_R5G6B5, {0xFFFFFF, 0xFF0000, 0, 0, 0, 0});
    const std::string path = dir.path() + "/part.bmp";
    // Right and bottom are exclusive, so this picks the single pixel (1, 0), the red one. Its 3
    // bytes are padded to 4.
    const RECT rect{1, 0, 2, 1};
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, &rect), D3D_OK);
    const std::vector<uint8_t> bmp = ReadBytes(path);
    ASSERT_EQ(bmp.size(), 54u + 4);
    EXPECT_EQ(Le32(bmp, 18), 1u);
    EXPECT_EQ(Le32(bmp, 22), 1u);
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.end()),
              (std::vector<uint8_t>{0, 0, 0xFF, 0}));
}

TEST_F(SurfaceSaveTest, RefusesWhatItCannotWrite) {
    Make(D3DFMT_X8R8G8B8, std::vector<uint32_t>(6, 0));
    const std::string path = dir.path() + "/x.bmp";
    // The right edge of 4 is one past the surface's width of 3.
    const RECT outside{0, 0, 4, 2};
    EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, &outside),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, surface, nullptr, nullptr),
              E_NOTIMPL);
    EXPECT_EQ(D3DXSaveSurfaceToFileA((dir.path() + "/no/such/folder/x.bmp").c_str(), D3DXIFF_BMP,
                                     surface, nullptr, nullptr),
              E_FAIL);
    EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
}

TEST(SurfacePixelsTest, ConvertsEachFormatBothWays) {
    struct Case {
        D3DFORMAT format;
        uint32_t written;
        uint32_t read;
    };
    // Narrow formats lose low bits on writing and fill them by repeating the high bits on reading.
    // Green 0x80 in R5G6B5 is kept as 32, and read as 32 * 4 + 32 / 16 = 130, or 0x82. One-bit
    // alpha is set from 0x80 up, so 0x7F reads as 0, and formats without alpha read as 0xFF.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x80123456, 0x80123456}, {D3DFMT_X8R8G8B8, 0x00123456, 0xFF123456},
        {D3DFMT_R8G8B8, 0x00ABCDEF, 0xFFABCDEF},   {D3DFMT_R5G6B5, 0xFFFF8000, 0xFFFF8200},
        {D3DFMT_A1R5G5B5, 0x80F80000, 0xFFFF0000}, {D3DFMT_A1R5G5B5, 0x7FF80000, 0x00FF0000},
        {D3DFMT_X1R5G5B5, 0x00F80000, 0xFFFF0000}, {D3DFMT_A4R4G4B4, 0x80F0A050, 0x88FFAA55},
    };
    for (const Case& c : cases) {
        uint8_t pixel[4] = {};
        WriteArgb(c.format, c.written, pixel);
        EXPECT_EQ(ReadArgb(c.format, pixel), c.read) << c.format;
    }
}

} // namespace
