// Floating-point and cube render targets drawn into and sampled, the formats
// the OpenGL Direct3D object reports, and anisotropic filtering.
#include "platform/d3d9/gl/GlDirect3D.h"
#include "platform/d3d9/gl/GlFormats.h"
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"
#include "tests/platform/d3dx9/CompiledShader.h"

#include <cstring>

namespace {

// A pixel shader writing c0 and one multiplying the texture by c0.
constexpr const char* kConstantColour = "ps_2_0\nmov oC0, c0\n";
constexpr const char* kScaledTexture = "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\n"
                                       "mul r0, r0, c0\nmov oC0, r0\n";

// The helpers below share the fixture's device. DrawnTarget makes and fills a texture that
// ReadBack can then copy out, so both must agree on the 8 by 8 size. Shaders and textures they
// return carry a reference that the caller has to release.
class GlTargetFormatsTest : public GlDeviceTest {
protected:
    IDirect3DPixelShader9* Shader(const char* text) {
        AssembledShader assembled(text);
        // EXPECT is used in these helpers because a failing ASSERT returns without a value, which
        // does not compile in a function that returns one. A failure is therefore recorded and the
        // test carries on.
        EXPECT_EQ(assembled.result, D3D_OK) << assembled.errors;
        IDirect3DPixelShader9* shader = nullptr;
        device->CreatePixelShader(assembled.Function(), &shader);
        return shader;
    }

    // Draws c0 over the whole of a new render-target texture of the format.
    IDirect3DTexture9* DrawnTarget(D3DFORMAT format, const float* colour) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                        &texture, nullptr),
                  D3D_OK);
        IDirect3DSurface9* surface = nullptr;
        IDirect3DSurface9* back = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        // GetRenderTarget adds a reference to the surface it hands out, so the back buffer is
        // released below once it has been bound again.
        device->GetRenderTarget(0, &back);
        device->SetRenderTarget(0, surface);
        IDirect3DPixelShader9* shader = Shader(kConstantColour);
        device->SetPixelShader(shader);
        device->SetPixelShaderConstantF(0, colour, 1);
        device->BeginScene();
        // The quad's white does not reach the target: the bound shader writes c0 and ignores the
        // vertex colour.
        EXPECT_EQ(Quad(0, 0, 8, 8, 0xFFFFFFFF), D3D_OK);
        device->EndScene();
        // Unbinding puts later draws back on fixed function, and restoring the old target leaves
        // the texture free to be sampled.
        device->SetPixelShader(nullptr);
        device->SetRenderTarget(0, back);
        shader->Release();
        back->Release();
        surface->Release();
        return texture;
    }

    // The first `bytes` bytes of a render-target texture's pixels.
    std::vector<uint8_t> ReadBack(IDirect3DTexture9* texture, D3DFORMAT format, size_t bytes) {
        IDirect3DSurface9* surface = nullptr;
        IDirect3DSurface9* copy = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        // GetRenderTargetData needs a system-memory surface of the same size and format as the
        // target, hence the fixed 8 by 8 and the format passed in.
        device->CreateOffscreenPlainSurface(8, 8, format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
        EXPECT_EQ(device->GetRenderTargetData(surface, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        const auto* first = static_cast<const uint8_t*>(locked.pBits);
        // The bytes are copied out while the lock is held, because pBits is only valid until
        // UnlockRect. They are taken in one run from the top left, so a count within one row never
        // meets the pitch.
        std::vector<uint8_t> out(first, first + bytes);
        copy->UnlockRect();
        copy->Release();
        surface->Release();
        return out;
    }
};

TEST_F(GlTargetFormatsTest, FloatTargetsKeepValuesBeyondOneAndAreSampledSo) {
    const float colour[4] = {4.0f, 0.5f, -2.0f, 1.0f};
    // Both 4 and -2 lie outside 0 to 1, so a target that clamped would fail here. The eight bytes
    // read are one texel, red first, each half with its low byte first: 4.0 is 0x4400 and appears
    // as 00 44.
    IDirect3DTexture9* wide = DrawnTarget(D3DFMT_A16B16G16R16F, colour);
    // Halves 4, 0.5, -2 and 1.
    EXPECT_EQ(ReadBack(wide, D3DFMT_A16B16G16R16F, 8),
              (std::vector<uint8_t>{0x00, 0x44, 0x00, 0x38, 0x00, 0xC0, 0x00, 0x3C}));
    // This format keeps red alone, so one texel is a single four-byte float and the other three
    // components of the colour are dropped.
    IDirect3DTexture9* single = DrawnTarget(D3DFMT_R32F, colour);
    const std::vector<uint8_t> four = ReadBack(single, D3DFMT_R32F, 4);
    float value = 0.0f;
    std::memcpy(&value, four.data(), 4);
    EXPECT_EQ(value, 4.0f);

    // Sampled and scaled by a quarter: red 4 becomes 1; R32F reads green and
    // blue 1, so they become a quarter.
    IDirect3DPixelShader9* shader = Shader(kScaledTexture);
    // Red is 4 * 0.25 = 1, or FF. Green and blue are 1 * 0.25, about 64 of 255, or 40. Had the
    // texture been clamped to 1, red would come out as 40 as well.
    const float quarter[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    device->SetPixelShader(shader);
    device->SetPixelShaderConstantF(0, quarter, 1);
    device->SetTexture(0, single);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    Quad(0, 0, 8, 8, 0xFFFFFFFF);
    device->EndScene();
    EXPECT_TRUE(Near(Pixel(4, 4), 0xFF4040)) << std::hex << Pixel(4, 4);
    device->SetTexture(0, nullptr);
    device->SetPixelShader(nullptr);
    shader->Release();
    wide->Release();
    single->Release();
}

// The layout has to match the FVF set in the cube test: four floats of transformed position, then
// one coordinate set of three floats. Its size is also the stride of the draw call.
struct DirectionVertex {
    float x, y, z, rhw;
    float s, t, r;
};

// Fills each face with its own colour through SetRenderTarget, then draws a row of squares that
// each look along one axis. A face that was swapped or never written shows up as a wrong colour in
// its square.
TEST_F(GlTargetFormatsTest, EachCubeTargetFaceIsDrawnIntoAndSampled) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                        D3DPOOL_DEFAULT, &cube, nullptr),
              D3D_OK);
    // Indexed by D3DCUBEMAP_FACES, whose values 0 to 5 run +X, -X, +Y, -Y, +Z, -Z. The directions
    // table further down must keep the same order.
    constexpr D3DCOLOR kColours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                      0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    for (UINT face = 0; face < 6; ++face) {
        IDirect3DSurface9* surface = nullptr;
        cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface);
        device->SetRenderTarget(0, surface);
        device->BeginScene();
        Quad(0, 0, 8, 8, kColours[face]);
        device->EndScene();
        surface->Release();
    }
    device->SetRenderTarget(0, back);
    back->Release();
    device->SetTexture(0, cube);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    // Taking the texture colour alone keeps the diffuse colour out of the result, as these
    // vertices carry none.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // A coordinate set has two floats unless its size is given, so without TEXCOORDSIZE3 the third
    // component of the direction would not be read.
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
    const float directions[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                    {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    for (UINT face = 0; face < 6; ++face) {
        const float x = 8.0f * face;
        const float* d = directions[face];
        // All four corners share one direction, so the whole square samples the middle of one
        // face. Face 3 covers x from 24 to 32 and is checked at pixel 28.
        const DirectionVertex v[4] = {{x, 0, 0.5f, 1, d[0], d[1], d[2]},
                                      {x + 8, 0, 0.5f, 1, d[0], d[1], d[2]},
                                      {x, 8, 0.5f, 1, d[0], d[1], d[2]},
                                      {x + 8, 8, 0.5f, 1, d[0], d[1], d[2]}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(DirectionVertex));
    }
    device->EndScene();
    for (UINT face = 0; face < 6; ++face) {
        EXPECT_EQ(Pixel(8 * face + 4, 4), kColours[face] & 0xFFFFFF) << face;
    }
    device->SetTexture(0, nullptr);
    cube->Release();
}

TEST_F(GlTargetFormatsTest, FormatsAreAnsweredFromWhatOpenGLMakes) {
    // Adapter, device type and display format stay fixed, so each answer depends on usage,
    // resource type and format only. V8U8 shows why usage matters: it is accepted as a plain
    // texture and refused as a render target.
    const auto check = [&](DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) {
        return d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type, format);
    };
    EXPECT_EQ(check(0, D3DRTYPE_TEXTURE, D3DFMT_V8U8), D3D_OK);
    EXPECT_EQ(check(0, D3DRTYPE_TEXTURE, D3DFMT_L6V5U5), D3D_OK);
    EXPECT_EQ(check(0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_A8R8G8B8), D3D_OK);
    EXPECT_EQ(check(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F), D3D_OK);
    EXPECT_EQ(check(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R32F), D3D_OK);
    EXPECT_EQ(check(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8), D3D_OK);
    EXPECT_NE(check(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_V8U8), D3D_OK);
    EXPECT_NE(check(0, D3DRTYPE_TEXTURE, D3DFMT_X8L8V8U8), D3D_OK);
    EXPECT_NE(check(0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_DXT1), D3D_OK);
    // A format reported as usable must also be one that a texture can be created with.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_L6V5U5, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    texture->Release();
}

// Every format the caps list as a render target is drawn into and read back:
// a white quad leaves the copy's first texel not all zero bytes.
TEST_F(GlTargetFormatsTest, EveryListedTargetFormatIsDrawnIntoAndReadBack) {
    int listed = 0;
    for (const D3DFORMAT format : plat::gld3d::GlTextureFormats()) {
        // A format refused as a render target is passed over without failing. The count checked
        // after the loop keeps the test from passing when nearly all are refused.
        if (FAILED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET,
                                          D3DRTYPE_SURFACE, format))) {
            continue;
        }
        SCOPED_TRACE(format);
        ++listed;
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(device->CreateRenderTarget(8, 8, format, D3DMULTISAMPLE_NONE, 0, FALSE, &target,
                                             nullptr),
                  D3D_OK);
        ASSERT_EQ(
            device->CreateOffscreenPlainSurface(8, 8, format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
        IDirect3DSurface9* back = nullptr;
        device->GetRenderTarget(0, &back);
        device->SetRenderTarget(0, target);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        device->BeginScene();
        Quad(0, 0, 8, 8, 0xFFFFFFFF);
        device->EndScene();
        device->SetRenderTarget(0, back);
        back->Release();
        ASSERT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Pitch is in bytes, so this is the start of the fifth row. Four bytes are combined
        // because single bytes of a white texel may be zero: a half 1.0 is stored as 00 3C.
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + 4 * locked.Pitch;
        EXPECT_NE(row[0] | row[1] | row[2] | row[3], 0);
        copy->UnlockRect();
        copy->Release();
        target->Release();
    }
    EXPECT_GE(listed, 5);
}

struct SlantVertex {
    float x, y, z, rhw;
    float u, v;
};

// A floor running away from the viewer: 64 texture repeats deep.
void DrawFloor(IDirect3DDevice9* device) {
    // The fourth value is 1/w, so the top edge is 50 times as far away as the bottom one.
    // Interpolation follows perspective: halfway down, v is 0.64 / 0.51, about 1.25, so nearly all
    // 64 repeats crowd into the upper rows. There v changes much faster per pixel than u, the
    // uneven footprint that anisotropic filtering treats differently.
    const SlantVertex v[4] = {{0, 8, 0.9f, 0.02f, 0, 64},
                              {64, 8, 0.9f, 0.02f, 1, 64},
                              {0, 64, 0.1f, 1.0f, 0, 0},
                              {64, 64, 0.1f, 1.0f, 1, 0}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(SlantVertex));
}

TEST_F(GlTargetFormatsTest, AnisotropicFilteringChangesASlantedTexture) {
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    // A maximum of 1 means plain filtering, which would make both pictures alike, so the test is
    // skipped.
    if (caps.MaxAnisotropy <= 1) {
        GTEST_SKIP() << "this OpenGL offers no anisotropic filtering";
    }
    EXPECT_TRUE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC);
    // Stripes across u, with every level of the chain holding its stripes.
    IDirect3DTexture9* stripes = nullptr;
    // Zero levels asks for the full chain, seven levels from 64 down to 1, and the managed pool
    // lets each be locked and filled by hand.
    ASSERT_EQ(
        device->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &stripes, nullptr),
        D3D_OK);
    for (UINT level = 0; level < stripes->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        stripes->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        stripes->LockRect(level, &locked, nullptr, 0);
        for (UINT y = 0; y < desc.Height; ++y) {
            // The row step is done in bytes before the cast, since the pitch may be larger than
            // the width times four.
            auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) +
                                                    y * static_cast<UINT>(locked.Pitch));
            for (UINT x = 0; x < desc.Width; ++x) {
                // At width 64 the stripes are 8 texels wide, black first; at width 8 single texels
                // alternate. At width 4, x * 8 / 4 gives 0, 2, 4 and 6, all even, so that level
                // and the smaller ones are black. The level a filter picks therefore shows in the
                // picture.
                row[x] = desc.Width > 2 && (x * 8 / desc.Width) % 2 ? 0xFFFFFFFF : 0xFF000000;
            }
        }
        stripes->UnlockRect(level);
    }
    device->SetTexture(0, stripes);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    std::vector<std::vector<uint32_t>> pictures;
    // Only the minification filter differs between the two passes; the anisotropy limit is set in
    // both but has no effect on linear filtering.
    for (const DWORD filter : {D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC}) {
        device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, caps.MaxAnisotropy);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        DrawFloor(device);
        device->EndScene();
        pictures.push_back(Pixels());
    }
    // Exact anisotropic results vary between OpenGL implementations, so the check asks only that
    // the pictures differ somewhere.
    EXPECT_NE(pictures[0], pictures[1]);
    device->SetTexture(0, nullptr);
    stripes->Release();
}

} // namespace
