/*
 * Checks where drawn pixels and depths end up when targets change: in a texture, in a locked back
 * buffer, in separate depth surfaces and in a second render target. Colours are read through the
 * fixture or by copying a target into a system memory surface and locking the copy. Surfaces
 * obtained from the device carry a reference, so the tests bind the original ones again where
 * needed and release what they fetched.
 */
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

TEST_F(GlDeviceTest, ARenderTargetTextureIsDrawnReadBackAndSampled) {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(RenderTargetTexture(16, &texture, &target), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->BeginScene();
    Quad(0, 0, 8, 16, 0xFFFFFF00);
    device->EndScene();

    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system memory surface of the target's own size and format.
    device->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    ASSERT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    const auto* row = static_cast<const uint32_t*>(locked.pBits);
    // The quad covers columns 0 to 7, so column 0 is yellow and column 15 keeps the blue clear
    // colour. Alpha is compared too.
    EXPECT_EQ(row[0], 0xFFFFFF00u);
    EXPECT_EQ(row[15], 0xFF0000FFu);
    copy->UnlockRect();
    copy->Release();

    // Drawn with the texture into the back buffer: yellow left, blue right.
    device->SetRenderTarget(0, back);
    // The back buffer was bound again first, so the texture is no longer a render target while it
    // is sampled.
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    Quad(0, 0, 16, 16, 0xFFFFFFFF);
    device->EndScene();
    EXPECT_EQ(Pixel(2, 2), 0xFFFF00u);
    EXPECT_EQ(Pixel(13, 13), 0x0000FFu);
    device->SetTexture(0, nullptr);
    target->Release();
    back->Release();
    texture->Release();
}

TEST_F(GlDeviceTest, ALockedBackBufferHoldsTheDrawnPixelsAndKeepsWhatIsWritten) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    Quad(0, 0, 4, 4, 0xFFFF0000);
    device->EndScene();
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DLOCKED_RECT locked{};
    // The lock has to deliver what the device has drawn so far: column 1 lies in the red quad and
    // column 5 outside it. The mask leaves alpha out of the comparison.
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
    auto* row = static_cast<uint32_t*>(locked.pBits);
    EXPECT_EQ(row[1] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(row[5] & 0xFFFFFF, 0u);
    row[6] = 0xFF00FF00;
    back->UnlockRect();
    back->Release();

    // Another draw after the unlock shows that the written pixel reaches the target, and that
    // neither it nor the earlier red is lost when drawing goes on.
    device->BeginScene();
    Quad(8, 0, 10, 2, 0xFF0000FF);
    device->EndScene();
    EXPECT_EQ(Pixel(1, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(6, 0), 0x00FF00u);
    EXPECT_EQ(Pixel(8, 0), 0x0000FFu);
}

namespace {

// The surface's top-left pixel as 0xRRGGBB.
uint32_t FirstPixel(IDirect3DDevice9* device, IDirect3DSurface9* target) {
    // The copy takes its size and format from the target. The read assumes 4 bytes a pixel, so the
    // helper suits only 32-bit formats with this channel order.
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                        &copy, nullptr);
    EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    const uint32_t pixel = *static_cast<const uint32_t*>(locked.pBits) & 0xFFFFFF;
    copy->UnlockRect();
    copy->Release();
    return pixel;
}

} // namespace

TEST_F(GlDeviceTest, EachDepthSurfaceKeepsItsOwnDepths) {
    IDirect3DSurface9* automatic = nullptr;
    IDirect3DSurface9* second = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&automatic), D3D_OK);
    ASSERT_EQ(device->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0,
                                                FALSE, &second, nullptr),
              D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // Only the automatic surface is bound here, so only its depths are set to 1.0.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    Quad(0, 0, 32, 64, 0xFFFF0000, 0.2f); // near, left half, into the automatic surface

    ASSERT_EQ(device->SetDepthStencilSurface(second), D3D_OK);
    IDirect3DSurface9* bound = nullptr;
    device->GetDepthStencilSurface(&bound);
    EXPECT_EQ(bound, second);
    bound->Release();
    Quad(0, 0, 64, 64, 0xFF00FF00, 0.5f); // the second surface holds nothing yet

    ASSERT_EQ(device->SetDepthStencilSurface(automatic), D3D_OK);
    Quad(0, 0, 64, 64, 0xFF0000FF, 0.5f); // behind the red quad's depth on the left
    device->EndScene();
    // On the left, green passes because the red quad's 0.2 is in the other surface, and blue at
    // 0.5 then fails against that 0.2. With one shared surface this pixel would stay red. On the
    // right the automatic surface still holds 1.0, so blue passes.
    EXPECT_EQ(Pixel(8, 8), 0x00FF00u);
    EXPECT_EQ(Pixel(48, 8), 0x0000FFu);

    // Without a depth surface nothing is depth tested.
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    device->BeginScene();
    // A depth of 0.9 would fail against either surface's values on the left, so yellow there shows
    // that no test took place.
    Quad(0, 0, 64, 64, 0xFFFFFF00, 0.9f);
    device->EndScene();
    EXPECT_EQ(Pixel(8, 8), 0xFFFF00u);

    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    // A colour target is refused as a depth surface.
    EXPECT_EQ(device->SetDepthStencilSurface(back), D3DERR_INVALIDCALL);
    back->Release();
    device->SetDepthStencilSurface(automatic);
    second->Release();
    automatic->Release();
}

// The clear turns both targets blue, then the quad paints only target 0 red. Once target 1 is
// unbound, a green clear changes the back buffer alone and the texture keeps its blue.
TEST_F(GlDeviceTest, ClearsReachEveryRenderTargetAndFixedFunctionDrawsTheFirst) {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* second = nullptr;
    ASSERT_EQ(RenderTargetTexture(kSize, &texture, &second), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    ASSERT_EQ(device->SetRenderTarget(1, second), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->BeginScene();
    Quad(0, 0, 64, 64, 0xFFFF0000);
    device->EndScene();
    EXPECT_EQ(FirstPixel(device, back), 0xFF0000u);
    EXPECT_EQ(FirstPixel(device, second), 0x0000FFu);

    ASSERT_EQ(device->SetRenderTarget(1, nullptr), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(FirstPixel(device, back), 0x00FF00u);
    EXPECT_EQ(FirstPixel(device, second), 0x0000FFu);
    second->Release();
    back->Release();
    texture->Release();
}
