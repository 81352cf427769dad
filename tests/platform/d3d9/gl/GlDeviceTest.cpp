/*
 * Checks the OpenGL device by drawing small shapes with exact colours and reading the target back,
 * mostly at pixels on either side of an edge. The reads go through the fixture's Pixels and Pixel,
 * which copy the whole 64x64 target and drop the top byte, so expected values have the form
 * 0xRRGGBB. The fixture makes a new device for each test, so render states don't carry over, but
 * buffers, declarations and surfaces a test creates are its own to release. The last test draws
 * nothing and compares the reported capabilities with the OpenGL context's answers.
 */
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/memory/MemoryScript.h"

#include <array>
#include <cstring>

TEST_F(GlDeviceTest, ClearFillsTheViewportWithTheColour) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0),
              D3D_OK);
    // A rectangle's right and bottom edges lie outside it: this one covers columns 0 to 3 and rows
    // 0 to 1. So (3, 1) has the new colour, while (0, 2) and (4, 0) keep the first.
    const D3DRECT corner{0, 0, 4, 2};
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF010203, 1.0f, 0), D3D_OK);
    const auto pixels = Pixels();
    EXPECT_EQ(pixels[0], 0x010203u);
    EXPECT_EQ(pixels[1 * kSize + 3], 0x010203u);
    EXPECT_EQ(pixels[2 * kSize + 0], 0x336699u);
    EXPECT_EQ(pixels[0 * kSize + 4], 0x336699u);
    EXPECT_EQ(pixels[kSize * kSize - 1], 0x336699u);
    // Presented only after the pixels are read, because the discard swap effect leaves the back
    // buffer's contents undefined afterwards.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GlDeviceTest, PretransformedQuadCoversExactlyThePixelsItNames) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(Quad(10, 5, 20, 15, 0xFFFF0000), D3D_OK);
    device->EndScene();
    const auto pixels = Pixels();
    for (UINT y = 0; y < kSize; ++y) {
        for (UINT x = 0; x < kSize; ++x) {
            // Direct3D 9 puts pixel centres at whole coordinates and OpenGL at halves. Corners at
            // 10 and 20 must cover columns 10 to 19, so a slip of half a pixel would show as a
            // missing or extra row or column.
            const bool inside = x >= 10 && x < 20 && y >= 5 && y < 15;
            ASSERT_EQ(pixels[y * kSize + x], inside ? 0xFF0000u : 0u) << x << "," << y;
        }
    }
}

// A declaration left bound by an earlier draw gives way to a vertex format
// set after it: the quad lands where its pre-transformed corners say.
TEST_F(GlDeviceTest, AVertexFormatSetAfterADeclarationDrawsByTheFormat) {
    // The declaration describes a bare three-float position. If it still held for the quad, the
    // corners would be taken as untransformed positions and the colour would not be read.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    // Quad sets the vertex format itself, so binding the declaration here puts the two in the
    // order under test.
    device->SetVertexDeclaration(declaration);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(Quad(10, 5, 20, 15, 0xFFFF0000), D3D_OK);
    device->EndScene();
    EXPECT_EQ(Pixel(15, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(25, 10), 0u);
    declaration->Release();
}

TEST_F(GlDeviceTest, IndexedDrawsReadSixteenAndThirtyTwoBitIndices) {
    // At depth 0 the quad passes the default less-or-equal test whatever depth is stored, so the
    // loop needs to clear only the colour between rounds.
    const ScreenVertex v[4] = {{0, 0, 0, 1, 0xFF00FF00, 0, 0},
                               {8, 0, 0, 1, 0xFF00FF00, 0, 0},
                               {0, 8, 0, 1, 0xFF00FF00, 0, 0},
                               {8, 8, 0, 1, 0xFF00FF00, 0, 0}};
    // Two triangles that share the edge between corners 1 and 2; both arrays hold the same indices
    // and differ only in width.
    const uint16_t narrow[6] = {0, 1, 2, 2, 1, 3};
    const uint32_t wide[6] = {0, 1, 2, 2, 1, 3};
    device->SetFVF(kScreenFvf);
    device->BeginScene();
    for (const bool isWide : {false, true}) {
        // Wipes the first round's quad, so the second round can't pass on pixels left by the
        // 16-bit draw.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        IDirect3DVertexBuffer9* vb = nullptr;
        IDirect3DIndexBuffer9* ib = nullptr;
        device->CreateVertexBuffer(sizeof v, 0, kScreenFvf, D3DPOOL_MANAGED, &vb, nullptr);
        device->CreateIndexBuffer(isWide ? sizeof wide : sizeof narrow, 0,
                                  isWide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                                  nullptr);
        void* data = nullptr;
        // An offset and size of 0 lock the whole buffer.
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, v, sizeof v);
        vb->Unlock();
        ib->Lock(0, 0, &data, 0);
        std::memcpy(data, isWide ? static_cast<const void*>(wide) : narrow,
                    isWide ? sizeof wide : sizeof narrow);
        ib->Unlock();
        device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
        device->SetIndices(ib);
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
        // The 8x8 quad covers pixels 0 to 7. (0, 0) lies in the first triangle, (7, 7) in the
        // second, and (8, 8) just outside.
        EXPECT_EQ(Pixel(0, 0), 0x00FF00u);
        EXPECT_EQ(Pixel(7, 7), 0x00FF00u);
        EXPECT_EQ(Pixel(8, 8), 0u);
        // The device holds references to bound buffers, so they are unbound before this round's
        // own references are released.
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        vb->Release();
        ib->Release();
    }
    device->EndScene();
}

// Buffers drawn unchanged are read from a copy; a lock that changes them
// must show in the next draw, for vertices and for indices alike.
TEST_F(GlDeviceTest, BuffersChangedAfterDrawsDrawTheirNewContents) {
    const auto corners = [](D3DCOLOR colour, float right) {
        return std::array<ScreenVertex, 4>{{{0, 0, 0, 1, colour, 0, 0},
                                            {right, 0, 0, 1, colour, 0, 0},
                                            {0, 8, 0, 1, colour, 0, 0},
                                            {right, 8, 0, 1, colour, 0, 0}}};
    };
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    device->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED, &vb,
                               nullptr);
    device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
    // Rewrites both buffers through whole-buffer locks while they stay bound, so nothing but the
    // locks tells the device that the contents have changed.
    const auto fill = [&](const std::array<ScreenVertex, 4>& v, std::array<uint16_t, 6> order) {
        void* data = nullptr;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, v.data(), sizeof(ScreenVertex) * 4);
        vb->Unlock();
        ib->Lock(0, 0, &data, 0);
        std::memcpy(data, order.data(), sizeof(uint16_t) * 6);
        ib->Unlock();
    };
    device->SetFVF(kScreenFvf);
    device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    device->SetIndices(ib);
    device->BeginScene();
    fill(corners(0xFF00FF00, 8), {0, 1, 2, 2, 1, 3});
    // Repeats the draw with nothing changed in between, so that the later lock comes after the
    // buffers have been drawn unchanged.
    for (int draw = 0; draw < 3; ++draw) {
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    }
    EXPECT_EQ(Pixel(7, 7), 0x00FF00u);
    // Red, half as wide, and only the upper-left triangle.
    fill(corners(0xFFFF0000, 4), {0, 1, 2, 0, 1, 2});
    // Without this clear the green of the earlier draws would still lie at the points expected to
    // be empty.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    // The new triangle has corners (0, 0), (4, 0) and (0, 8). (3, 6) lies beyond its slanted edge,
    // but the old indices would cover it with their second triangle. (6, 1) lies to the right of
    // it, but the old vertices, 8 wide, would cover it. The two checks thus catch stale indices
    // and stale vertices separately.
    EXPECT_EQ(Pixel(3, 6), 0u);
    EXPECT_EQ(Pixel(6, 1), 0u);
    device->EndScene();
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

TEST_F(GlDeviceTest, ResetGivesABackBufferOfTheNewSize) {
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = params.BackBufferHeight = 32;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Reset requires resources in the default pool to be released first; this test has made none
    // by this point.
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // The fixture's Pixels assumes 64x64, so the copy is made by hand; GetRenderTargetData needs
    // it to match the back buffer's size and format.
    device->CreateOffscreenPlainSurface(32, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    ASSERT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    // The last pixel of the last row, (31, 31), shows that the clear reached the far corner of the
    // new size.
    const auto* last = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                         31 * locked.Pitch);
    EXPECT_EQ(last[31] & 0xFFFFFF, 0x204060u);
    copy->UnlockRect();
    copy->Release();
    back->Release();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GlDeviceTest, CapabilitiesComeFromTheOpenGLContextNotTheScript) {
    auto& script = plat::memd3d::NextDirect3DScript();
    // The script is shared by Direct3D objects created later, so its capabilities are saved and
    // put back right after the one creation that should see the altered ones.
    const D3DCAPS9 scripted = script.caps;
    // If the new object took its limits from the script, 123 would end up in `before` and the
    // comparison at the end would fail.
    script.caps.MaxTextureWidth = script.caps.MaxTextureHeight = 123;
    IDirect3D9* other = Direct3DCreate9(D3D_SDK_VERSION);
    script.caps = scripted;
    ASSERT_NE(other, nullptr);
    D3DCAPS9 before{};
    ASSERT_EQ(other->GetDeviceCaps(0, D3DDEVTYPE_HAL, &before), D3D_OK);
    other->Release();

    D3DCAPS9 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    GLint size = 0;
    GLint volume = 0;
    // These queries answer for the current OpenGL context, so they rely on the device's context
    // being current here.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &volume);
    EXPECT_EQ(caps.MaxTextureWidth, static_cast<DWORD>(size));
    EXPECT_EQ(caps.MaxVolumeExtent, static_cast<DWORD>(volume));
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP);
    EXPECT_TRUE(caps.FVFCaps & D3DFVFCAPS_PSIZE);
    EXPECT_TRUE(caps.VertexProcessingCaps & D3DVTXPCAPS_TEXGEN_SPHEREMAP);
    EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_FOGRANGE);
    EXPECT_GE(caps.MaxPointSize, 64.0f);
    EXPECT_EQ(caps.NumSimultaneousRTs, 4u);
    // An operation's capability bit is its value less one: D3DTOP_LERP is 26, so its bit is 25.
    EXPECT_TRUE(caps.TextureOpCaps & (1u << (D3DTOP_LERP - 1)));
    EXPECT_TRUE(caps.TextureOpCaps & (1u << (D3DTOP_BUMPENVMAP - 1)));
    EXPECT_FALSE(caps.TextureOpCaps & (1u << (D3DTOP_PREMODULATE - 1)));
    // The Direct3D object answers the same before any device exists.
    EXPECT_EQ(std::memcmp(&before, &caps, sizeof caps), 0);
}
