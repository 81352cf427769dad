// Depth-stencil textures on the OpenGL device: a D24S8 texture's level takes
// the place of the depth surface and its stencil counts; fixed function then
// reads the texture as a comparison of the coordinates' third with the drawn
// depth (1 where it is not farther), as depth textures are read there.
#include "platform/d3dx9/Effect.h"
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include <string>

namespace {

// Holds a depth texture and a colour texture of the back buffer's size, along with the device's
// own colour and depth surfaces. A test first renders into the depth texture, then goes back to
// the device's surfaces to sample it.
class GlDepthTextureTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8,
                                        D3DPOOL_DEFAULT, &depthTexture, nullptr),
                  D3D_OK);
        depthTexture->GetSurfaceLevel(0, &depthLevel);
        ASSERT_EQ(RenderTargetTexture(kSize, &colourTexture, &colourLevel), D3D_OK);
        // Both getters add a reference to the surface they return, so these two are released in
        // TearDown like the created objects.
        device->GetRenderTarget(0, &back);
        device->GetDepthStencilSurface(&backDepth);
    }
    void TearDown() override {
        // A failed assertion in SetUp leaves the later members null, hence the check in the loop.
        // The objects go before the base class releases the device they came from.
        for (IUnknown* o : std::initializer_list<IUnknown*>{depthLevel, depthTexture, colourLevel,
                                                            colourTexture, back, backDepth}) {
            if (o) {
                o->Release();
            }
        }
        GlDeviceTest::TearDown();
    }
    // Depth 0.125 drawn into the depth texture's top half, 0.25 below.
    void DrawDepths() {
        ASSERT_EQ(device->SetRenderTarget(0, colourLevel), D3D_OK);
        ASSERT_EQ(device->SetDepthStencilSurface(depthLevel), D3D_OK);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        // The depth is cleared to 0.25 rather than 1, so the lower half gets its value from the
        // clear alone. With the less-or-equal test, 0.75 fails against 0.25, while 0.125 passes
        // and is written to rows 0 to 31; rows 32 to 63 keep 0.25.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
        device->BeginScene();
        Quad(0, 0, kSize / 2, kSize, 0xFFFFFFFF, 0.75f); // behind the cleared depth: not drawn
        Quad(0, 0, kSize, kSize / 2, 0xFFFFFFFF, 0.125f);
        device->EndScene();
    }
    // The depth texture drawn over the back buffer, compared with `reference`.
    void CompareWith(float reference) {
        // The depth texture must stop being the depth surface before it is sampled, so the
        // device's own surfaces are bound first.
        device->SetRenderTarget(0, back);
        device->SetDepthStencilSurface(backDepth);
        // With depth and stencil tests off, the quad's own z of 0.5 and whatever the back depth
        // surface holds have no effect; only the comparison decides the colour.
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        device->SetTexture(0, depthTexture);
        // Point filtering keeps the result of a single texel, with no blend of lit and unlit
        // neighbours around the edge between the two halves.
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        // The stage passes the texture's value on by itself, so a comparison result of 1 reads
        // back as 0xFFFFFF and 0 as black.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        // The third texture coordinate, r, carries the reference. D3DFVF_TEXCOORDSIZE3(0) makes
        // set 0 three floats wide, so the format describes seven floats, 28 bytes, and must stay
        // in step with this struct.
        struct Vertex {
            float x, y, z, rhw, u, v, r;
        };
        const float s = kSize;
        const Vertex quad[4] = {{0, 0, 0.5f, 1, 0, 0, reference},
                                {s, 0, 0.5f, 1, 1, 0, reference},
                                {0, s, 0.5f, 1, 0, 1, reference},
                                {s, s, 0.5f, 1, 1, 1, reference}};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        device->EndScene();
        // Unbinding lets the texture serve as the depth surface again without still being bound
        // for sampling.
        device->SetTexture(0, nullptr);
    }
    IDirect3DTexture9* depthTexture = nullptr;
    IDirect3DSurface9* depthLevel = nullptr;
    IDirect3DTexture9* colourTexture = nullptr;
    IDirect3DSurface9* colourLevel = nullptr;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* backDepth = nullptr;
};

// The usage decides the answer: the same format is accepted as a depth-stencil texture and refused
// as a render target.
TEST_F(GlDepthTextureTest, TheFormatIsOfferedForDepthTexturesOnly) {
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                     D3DRTYPE_TEXTURE, D3DFMT_D24S8),
              D3D_OK);
    EXPECT_NE(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET,
                                     D3DRTYPE_TEXTURE, D3DFMT_D24S8),
              D3D_OK);
}

TEST_F(GlDepthTextureTest, FixedFunctionComparesWithTheDrawnDepth) {
    DrawDepths();
    // 0.2 is farther than the 0.125 in the top half, giving 0 at y = 10, but nearer than the 0.25
    // below, giving 1 at y = 50. Then 0.1 is nearer than the top's depth and lights it, and 0.3 is
    // farther than the bottom's and darkens it.
    CompareWith(0.2f);
    EXPECT_EQ(Pixel(10, 10), 0u);
    EXPECT_EQ(Pixel(10, 50), 0xFFFFFFu);
    EXPECT_EQ(Pixel(50, 50), 0xFFFFFFu);
    CompareWith(0.1f);
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFu);
    CompareWith(0.3f);
    EXPECT_EQ(Pixel(50, 50), 0u);
}

// A shader's comparison sampler compares its reference with the drawn depth
// (lit where not farther); a colour texture read through a sampler object
// beside it lands on a free stage. Without a depth texture under the
// comparison sampler the draw fails.
TEST_F(GlDepthTextureTest, ShadersCompareThroughComparisonSamplers) {
    const std::string path = std::string(VUX_FIXTURES_DIR) + "/effects/draw/ShadowCompare.fx";
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr, &effect,
                                        &errors),
              D3D_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    IDirect3DTexture9* picture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture, nullptr),
        D3D_OK);
    D3DLOCKED_RECT locked{};
    picture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < 4; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        // The picture is one solid green, so a lit pixel reads 0x00FF00 wherever it is sampled.
        std::fill(row, row + 4, 0xFF00FF00u);
    }
    picture->UnlockRect(0);
    DrawDepths();
    device->SetRenderTarget(0, back);
    device->SetDepthStencilSurface(backDepth);
    effect->SetTexture("Picture", picture);
    struct Vertex {
        float x, y, z, u, v;
    };
    const Vertex square[4] = {
        {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
    // Gives back the result of the draw call itself, so a caller can tell a refused draw from a
    // wrong picture. The parameters are set before BeginPass, which applies them to the device.
    // The blue clear differs from both the lit green and the unlit black, so pixels that were not
    // drawn show up.
    const auto draw = [&](float reference, IDirect3DBaseTexture9* map) {
        effect->SetTexture("ShadowMap", map);
        effect->SetFloat("Reference", reference);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        device->BeginScene();
        device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        UINT passes = 0;
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        const HRESULT hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(Vertex));
        effect->EndPass();
        effect->End();
        device->EndScene();
        return hr;
    };
    // The same depths and references as in the fixed-function test: 0.2 is unlit against 0.125 at
    // y = 10 and lit against 0.25 at y = 50, on the left and right alike.
    EXPECT_EQ(draw(0.2f, depthTexture), D3D_OK);
    EXPECT_EQ(Pixel(10, 10), 0u);
    EXPECT_EQ(Pixel(50, 10), 0u);
    EXPECT_EQ(Pixel(10, 50), 0x00FF00u);
    EXPECT_EQ(Pixel(50, 50), 0x00FF00u);
    EXPECT_EQ(draw(0.1f, depthTexture), D3D_OK);
    EXPECT_EQ(Pixel(10, 10), 0x00FF00u);
    EXPECT_EQ(draw(0.3f, depthTexture), D3D_OK);
    EXPECT_EQ(Pixel(50, 50), 0u);
    // The colour texture stands where the depth texture belongs. The draw must report failure and
    // also leave the target alone, so the blue of the clear is still there.
    EXPECT_NE(draw(0.1f, picture), D3D_OK);
    EXPECT_EQ(Pixel(10, 10), 0x0000FFu);
    effect->Release();
    picture->Release();
}

TEST_F(GlDepthTextureTest, ItsStencilCountsLikeADepthSurface) {
    ASSERT_EQ(device->SetRenderTarget(0, colourLevel), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depthLevel), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    // With the depth test off, the stencil test alone decides which pixels are drawn.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    device->BeginScene();
    // Raises the stencil from 0 to 1 in columns 0 to 31. Its black matches the cleared colour, so
    // this quad leaves no visible trace of its own.
    Quad(0, 0, kSize / 2, kSize, 0xFF000000);
    // Now only pixels whose stencil equals 1 pass, and KEEP leaves the counts as they are. The
    // full-size green quad therefore shows at x = 10 and not at x = 50.
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    Quad(0, 0, kSize, kSize, 0xFF00FF00);
    device->EndScene();
    // The drawing went to the colour texture's surface, so that surface is read rather than the
    // back buffer.
    const std::vector<uint32_t> pixels = Pixels(colourLevel);
    EXPECT_EQ(pixels[10 * kSize + 10], 0x00FF00u);
    EXPECT_EQ(pixels[10 * kSize + 50], 0u);
}

} // namespace

namespace {

// The depth of the texel at (x, y) of a locked lockable depth surface, 0..1.
float LockedDepth(const D3DLOCKED_RECT& locked, D3DFORMAT format, UINT x, UINT y) {
    // A D16 texel is a 2-byte integer where 65535 stands for 1.0; any other format is read as a
    // 4-byte float that already is the depth. The surface must stay locked during the call.
    const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
    if (format == D3DFMT_D16_LOCKABLE) {
        uint16_t value = 0;
        std::memcpy(&value, row + 2 * x, 2);
        return static_cast<float>(value) / 65535.0f;
    }
    float value = 0;
    std::memcpy(&value, row + 4 * x, 4);
    return value;
}

using GlLockableDepthTest = GlDeviceTest;

// Each lockable format: the depths of two quads read back where they were
// drawn, and depths written through a lock then hide a farther quad.
TEST_F(GlLockableDepthTest, ALockedDepthSurfaceHoldsTheDepthsDrawn) {
    for (D3DFORMAT format : {D3DFMT_D16_LOCKABLE, D3DFMT_D32F_LOCKABLE}) {
        SCOPED_TRACE(format);
        IDirect3DSurface9* depth = nullptr;
        ASSERT_EQ(device->CreateDepthStencilSurface(kSize, kSize, format, D3DMULTISAMPLE_NONE, 0,
                                                    FALSE, &depth, nullptr),
                  D3D_OK);
        device->SetDepthStencilSurface(depth);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        // The left half gets 0.25 and the upper right quarter 0.75, while the lower right quarter
        // keeps the cleared 1.0. The four points read below cover these three regions.
        Quad(0, 0, kSize / 2, kSize, 0xFFFF0000, 0.25f);
        Quad(kSize / 2, 0, kSize, kSize / 2, 0xFF00FF00, 0.75f);
        device->EndScene();
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(depth->LockRect(&locked, nullptr, 0), D3D_OK);
        // The tolerance leaves room for 16-bit rounding, where one step is 1/65535, about
        // 0.000015.
        EXPECT_NEAR(LockedDepth(locked, format, 5, 5), 0.25f, 1e-4f);
        EXPECT_NEAR(LockedDepth(locked, format, 20, 60), 0.25f, 1e-4f);
        EXPECT_NEAR(LockedDepth(locked, format, 40, 10), 0.75f, 1e-4f);
        EXPECT_NEAR(LockedDepth(locked, format, 40, 50), 1.0f, 1e-4f);
        // Near everywhere: the next quad, farther, is hidden.
        for (UINT y = 0; y < kSize; ++y) {
            auto* row = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch;
            for (UINT x = 0; x < kSize; ++x) {
                // 6554 / 65535 is about 0.1, so both formats store the same depth, nearer than the
                // 0.5 of the quad drawn next.
                const uint16_t near16 = 6554;
                const float near32 = 0.1f;
                format == D3DFMT_D16_LOCKABLE ? std::memcpy(row + 2 * x, &near16, 2)
                                              : std::memcpy(row + 4 * x, &near32, 4);
            }
        }
        depth->UnlockRect();
        // Only the colour is cleared; clearing the depth too would wipe out the values just
        // written through the lock. The quad's 0.5 then fails against 0.1 and the pixel stays
        // black.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        Quad(0, 0, kSize, kSize, 0xFF0000FF, 0.5f);
        device->EndScene();
        EXPECT_EQ(Pixel(32, 32), 0u);
        // Unbound before its release, so the device does not hold on to this round's surface when
        // the next format's turn comes.
        device->SetDepthStencilSurface(nullptr);
        depth->Release();
    }
}

} // namespace
