/*
 * Uploads one known texel in a range of Direct3D formats, draws it and compares the pixel read
 * back with a colour worked out by hand. A table pairs a format's raw bytes with its expected
 * result, and one loop builds a uniform texture from a row, draws it over white and reads a pixel.
 * Because the quad is alpha-blended, a wrongly decoded alpha shows up as well as a wrong colour.
 */
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include <cstring>

namespace {

struct FormatCase {
    D3DFORMAT format;
    std::vector<uint8_t> texel; // one pixel, or one 4x4 block when compressed
    uint32_t expected;          // blended over white with the texel's alpha
};

// Takes ints so that dxtColourRed, which auto makes an initializer_list<int>, can be passed whole;
// each value is cut to its low byte.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (const int v : values) {
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

// A 4x4 texture every pixel (or its one block) of which is `texel`.
IDirect3DTexture9* Filled(IDirect3DDevice9* device, const FormatCase& c, bool compressed) {
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr);
    // The pointer starts null and the HRESULT is not looked at, so a refused format is reported to
    // the caller as a null texture.
    if (!texture) {
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    auto* bytes = static_cast<uint8_t*>(locked.pBits);
    for (int y = 0; y < (compressed ? 1 : 4); ++y) {
        for (int x = 0; x < (compressed ? 1 : 4); ++x) {
            // Rows are placed by the pitch the lock returned, which may exceed 4 texels. A
            // compressed 4x4 level is a single block, so one copy fills it.
            std::memcpy(bytes + y * locked.Pitch + x * c.texel.size(), c.texel.data(),
                        c.texel.size());
        }
    }
    texture->UnlockRect(0);
    return texture;
}

} // namespace

TEST_F(GlDeviceTest, TextureFormatsSampleAsDirect3DReadsThem) {
    // Colour 0 is 0xF800, pure red in 5:6:5, and the zero index bits make all 16 pixels pick it.
    const auto dxtColourRed = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    auto dxt3 = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // Alpha 0 is 0xFF and the zero alpha indices select it, so the block is opaque.
    auto dxt5 = Bytes({0xFF, 0x00, 0, 0, 0, 0, 0, 0});
    for (const int v : dxtColourRed) {
        dxt3.push_back(static_cast<uint8_t>(v));
        dxt5.push_back(static_cast<uint8_t>(v));
    }
    // Multi-byte texels are little-endian: 0x00, 0xF8 is 0xF800. The X formats hold 0 in their
    // unused bits, so reading those as alpha would leave the white background. A8 reads as black:
    // alpha 0x80 over white leaves 255 - 128 = 0x7F.
    const FormatCase cases[] = {
        {D3DFMT_A8R8G8B8, Bytes({0x00, 0x00, 0xFF, 0xFF}), 0xFF0000},
        {D3DFMT_X8R8G8B8, Bytes({0x00, 0xFF, 0x00, 0x00}), 0x00FF00},
        {D3DFMT_R5G6B5, Bytes({0x00, 0xF8}), 0xFF0000},
        {D3DFMT_A1R5G5B5, Bytes({0x1F, 0x80}), 0x0000FF},
        {D3DFMT_X1R5G5B5, Bytes({0x00, 0x7C}), 0xFF0000},
        {D3DFMT_A4R4G4B4, Bytes({0xF0, 0xF0}), 0x00FF00},
        {D3DFMT_L8, Bytes({0x80}), 0x808080},
        {D3DFMT_A8, Bytes({0x80}), 0x7F7F7F},
        {D3DFMT_A8L8, Bytes({0x40, 0xFF}), 0x404040},
        {D3DFMT_DXT1, Bytes(dxtColourRed), 0xFF0000},
        {D3DFMT_DXT3, dxt3, 0xFF0000},
        {D3DFMT_DXT5, dxt5, 0xFF0000},
        {D3DFMT_X4R4G4B4, Bytes({0x0F, 0x00}), 0x0000FF},
        {D3DFMT_A8R3G3B2, Bytes({0xE0, 0xFF}), 0xFF0000},
        {D3DFMT_R3G3B2, Bytes({0x1C}), 0x00FF00},
        {D3DFMT_L16, Bytes({0xFF, 0xFF}), 0xFFFFFF},
        {D3DFMT_R16F, Bytes({0x00, 0x38}), 0x80FFFF},
        // Signed: U 1 and V -1 (clamped to black when drawn), blue and alpha 1.
        {D3DFMT_V8U8, Bytes({0x7F, 0x80}), 0xFF00FF},
        // U 15/15, V -16/15, L 63/63.
        {D3DFMT_L6V5U5, Bytes({0x0F, 0xFE}), 0xFF00FF},
        {D3DFMT_R32F, Bytes({0x00, 0x00, 0x00, 0x3F}), 0x80FFFF},
        {D3DFMT_A16B16G16R16F, Bytes({0x00, 0x3C, 0, 0, 0x00, 0x3C, 0x00, 0x3C}), 0xFF00FF},
    };
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (const FormatCase& c : cases) {
        const bool compressed =
            c.format == D3DFMT_DXT1 || c.format == D3DFMT_DXT3 || c.format == D3DFMT_DXT5;
        IDirect3DTexture9* texture = Filled(device, c, compressed);
        ASSERT_NE(texture, nullptr) << c.format;
        device->SetTexture(0, texture);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        device->BeginScene();
        EXPECT_EQ(Quad(0, 0, 8, 8, 0xFFFFFFFF), D3D_OK) << c.format;
        device->EndScene();
        EXPECT_TRUE(Near(Pixel(2, 2), c.expected)) << c.format << ": " << std::hex << Pixel(2, 2);
        // Unbound before the release, so stage 0 does not keep the texture into the next case.
        device->SetTexture(0, nullptr);
        texture->Release();
    }
}
