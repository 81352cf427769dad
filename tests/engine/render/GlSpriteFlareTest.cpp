// Point sprites, occlusion counts and a lens flare on the OpenGL device.
#include "BatchFixture.h"
#include "GlPipelineFixture.h"

#include "engine/render/QVLatentOcclusionQueryBank.h"
#include "engine/render/QVLensFlare.h"
#include "engine/render/QVPointSpriteList.h"

namespace {

// Draws a point sprite, two quads under occlusion queries and a lens flare, then checks pixels,
// sample counts and the flare's intensity. White supplies plain textures that the fixture owns
// until TearDown. The flare test also lends the hub the device's back buffer, through which the
// flare can tell open sky from a covered sun.
class GlSpriteFlareTest : public GlHubPipelineTest {
protected:
    void TearDown() override {
        // The hub only borrows this pointer; the reference that GetBackBuffer added is held in
        // back and released here.
        QV.backBuffer.surface.surface = nullptr;
        if (back) {
            back->Release();
        }
        textures.clear();
        GlHubPipelineTest::TearDown();
    }
    // The caller gets a pointer owned by the textures list, valid until TearDown. Since the list
    // holds unique pointers, adding more textures does not move the earlier ones.
    QVTexture* White(UINT size) {
        textures.push_back(std::make_unique<QVTexture>());
        std::vector<D3DCOLOR> texels(size * size, 0xFFFFFFFF);
        IDirect3DTexture9* t = nullptr;
        device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
        D3DLOCKED_RECT locked{};
        t->LockRect(0, &locked, nullptr, 0);
        for (UINT y = 0; y < size; ++y) {
            // Rows are found by the pitch, which may be larger than size * 4 bytes.
            std::fill_n(
                reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch),
                size, 0xFFFFFFFF);
        }
        t->UnlockRect(0);
        textures.back()->texture = t;
        textures.back()->width = textures.back()->height = static_cast<int32_t>(size);
        return textures.back().get();
    }

    IDirect3DSurface9* back = nullptr;
    std::vector<std::unique_ptr<QVTexture>> textures;
};

TEST_F(GlSpriteFlareTest, APointSpriteAddsItsColourAroundItsPoint) {
    FigureMaker::Aim(pipeline.camera);
    QV.settings.pipelineMode = 1;
    {
        Quorvane::QVPointSpriteList list;
        list.SetMaxSprites(4);
        list.SetTimeLimit(10.0f);
        list.SetSize(16.0f);
        list.SetTexture(White(1));
        // Added to the blue background, the red sprite gives 0xFF0000 + 0x0000FF = 0xFF00FF at its
        // centre.
        list.SetRenderStyle(&QV.addRenderStyle);
        list.Add(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0xFFFF0000);
        list.Update(0.0f);
        list.Render();
    }
    EXPECT_TRUE(Near(Pixel(32, 32), 0xFF00FF)) << std::hex << Pixel(32, 32);
    EXPECT_TRUE(Near(Pixel(12, 12), kBackground)) << std::hex << Pixel(12, 12);
}

TEST_F(GlSpriteFlareTest, OcclusionCountsTellASeenQuadFromAHiddenOne) {
    Quorvane::QVLatentOcclusionQueryBank bank;
    // Both counts rest on the depth test: 0.5 passes against the cleared 1.0, then 0.9 fails
    // against the 0.5 left by the first quad.
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetTexture(0, nullptr);
    ASSERT_EQ(bank.BeginNextQuery(), 0);
    Quad(8, 8, 56, 56, 0xFFFFFFFF, 0.5f);
    ASSERT_EQ(bank.EndNextQuery(), 0);
    Pixel(0, 0); // reading the frame back waits for the drawing
    long seen = -1;
    ASSERT_EQ(bank.GetLatestResults(&seen), 0);
    // From 8 to 56 is 48 pixels a side, so all 2304 samples pass.
    EXPECT_EQ(seen, 48 * 48);
    // Behind the first quad: nothing passes.
    ASSERT_EQ(bank.BeginNextQuery(), 0);
    // Lies wholly inside the first quad, so no edge of it can pass.
    Quad(16, 16, 48, 48, 0xFFFF0000, 0.9f);
    ASSERT_EQ(bank.EndNextQuery(), 0);
    Pixel(0, 0); // reading the frame back waits for the drawing
    // Starting at -1 tells a real count of zero from a result that was not written.
    long hidden = -1;
    ASSERT_EQ(bank.GetLatestResults(&hidden), 0);
    EXPECT_EQ(hidden, 0);
}

TEST_F(GlSpriteFlareTest, AFlareShowsOverAClearSunAndFadesOnceAQuadCoversIt) {
    pipeline.camera.SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    pipeline.camera.SetTarget(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    pipeline.camera.aspectRatio = 1.0f;
    pipeline.camera.SetActive();
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    QV.backBuffer.surface.surface = back;
    QVMaterial material;
    material.SetRenderMethod(69);
    material.SetColor(255.0f, 255.0f, 255.0f);
    material.SetTexture(0, White(8));
    Quorvane::QVLensFlare flare;
    Quorvane::QVLensFlareImage* image = flare.AddImage();
    image->factor = 1.0f;
    // Half sizes of 4 make an image of 8 by 8 around the centre, so (32,32) is inside it and
    // (20,20) outside.
    image->halfWidth = image->halfHeight = 4;
    image->material = &material;
    image->sprite = QV.AllocSprite(&material);
    image->entity = QV.CreateEntity(image->sprite, "overlay");
    flare.offsetZ = 100.0f;
    // Has to run while the frame is still plain background, as this is the sky colour that later
    // frames are held against.
    flare.GetSkyColor();
    flare.intensity = 0.0f;
    flare.Render(5.0f);
    QV.RenderAlphaPolys(1);
    // From 0 the intensity goes half the way to 1; once covered, it goes half the way from 0.5 to
    // 0, which is 0.25.
    EXPECT_FLOAT_EQ(flare.intensity, 0.5f);
    const uint32_t lit = Pixel(32, 32);
    // The background has no red, so this channel shows the white image alone: half of 255 is about
    // 127.
    EXPECT_NEAR(static_cast<int>(lit >> 16), 127, 3) << std::hex << lit;
    EXPECT_TRUE(Near(Pixel(20, 20), kBackground));
    // A quad drawn over the sun: the frame no longer shows the sky there.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | kBackground, 1.0f, 0);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    Quad(24, 24, 40, 40, 0xFF00FF00);
    // The states above were set on the device directly, past the hub, so its cached render method
    // no longer describes the device and is overwritten before the flare draws again.
    QV.renderMethodCache[0] = 0;
    QV.renderMethodCache[1] = -1;
    flare.Render(5.0f);
    QV.RenderAlphaPolys(1);
    EXPECT_FLOAT_EQ(flare.intensity, 0.25f);
}

} // namespace
