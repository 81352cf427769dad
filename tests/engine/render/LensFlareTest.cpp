// Lens flares on the memory device: the frame pixel under the sun decides the
// fading; the distance from the screen centre the brightness.
#include "PipelineFixture.h"

#include "engine/render/QVLensFlare.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"

namespace {

using Quorvane::QVLensFlare;

constexpr uint32_t kSky = 0xFF336699;

class LensFlare : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        // The camera at the origin looking along +z.
        pipeline.camera.SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        pipeline.camera.SetTarget(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        pipeline.camera.aspectRatio = 1.0f;
        pipeline.camera.SetActive();
        ASSERT_EQ(QV.device->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                         &frame, nullptr),
                  D3D_OK);
        QV.backBuffer.surface.surface = frame;
        Fill(kSky);
        material = &NewMaterial(69);
        material->SetTexture(0, &NewTexture(8, 8));
        Quorvane::QVLensFlareImage* image = flare.AddImage();
        image->factor = 1.0f;
        image->halfWidth = image->halfHeight = 4;
        image->material = material;
        sprite = QV.AllocSprite(material);
        image->entity = QV.CreateEntity(sprite, "overlay");
        image->sprite = sprite;
    }
    void TearDown() override {
        flare.images.clear();
        QV.backBuffer.surface.surface = nullptr;
        frame->Release();
        PipelineTest::TearDown();
    }

    void Fill(uint32_t colour) {
        D3DLOCKED_RECT locked{};
        frame->LockRect(&locked, nullptr, 0);
        for (int y = 0; y < 64; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            std::fill(row, row + 64, colour);
        }
        frame->UnlockRect();
    }
    void Sun(float x, float y, float z) {
        flare.offsetX = x;
        flare.offsetY = y;
        flare.offsetZ = z;
    }

    QVLensFlare flare;
    IDirect3DSurface9* frame = nullptr;
    QVMaterial* material = nullptr;
    Quorvane::QVObject* sprite = nullptr;
};

TEST_F(LensFlare, AClearSunFadesInAndACoveredOneFadesOut) {
    Sun(0.0f, 0.0f, 100.0f);
    flare.GetSkyColor();
    EXPECT_EQ(flare.skyValue, kSky);
    flare.intensity = 0.0f;
    flare.Render(5.0f);
    EXPECT_FLOAT_EQ(flare.intensity, 0.5f);
    // At the screen centre the brightness is full.
    EXPECT_FLOAT_EQ(material->diffuse[3], 0.5f * 255.0f);
    flare.Render(10.0f);
    EXPECT_FLOAT_EQ(flare.intensity, 1.0f);
    // Covered: 0.05 a unit, gone after 20, and nothing drawn then.
    Fill(0xFF000000);
    flare.Render(10.0f);
    EXPECT_FLOAT_EQ(flare.intensity, 0.5f);
    Memory().Log().Clear();
    flare.Render(10.5f);
    EXPECT_EQ(flare.intensity, 0.0f);
    EXPECT_EQ(Calls({"DrawPrimitiveUP"}), std::vector<std::string>{});
    // A sun behind the camera changes nothing.
    Fill(kSky);
    Sun(0.0f, 0.0f, -100.0f);
    flare.Render(5.0f);
    EXPECT_EQ(flare.intensity, 0.0f);
}

TEST_F(LensFlare, TheSunAtACornerGivesNoBrightness) {
    Sun(-100.0f, 100.0f, 100.0f);
    flare.GetSkyColor();
    flare.Render(1.0f);
    EXPECT_EQ(flare.intensity, 1.0f);
    EXPECT_EQ(material->diffuse[3], 0.0f);
    // Off the viewport the sky value is 1.
    Sun(-300.0f, 0.0f, 100.0f);
    flare.GetSkyColor();
    EXPECT_EQ(flare.skyValue, 1u);
}

TEST_F(LensFlare, TheBackgroundIsReadInsideTheViewportAndTheSurface) {
    EXPECT_EQ(flare.GetBackground(3.0f, 4.0f), kSky);
    EXPECT_EQ(flare.GetBackground(-0.5f, 4.0f), 0u);
    EXPECT_EQ(flare.GetBackground(64.0f, 4.0f), 0u);
    // A viewport larger than the frame still reads only the frame.
    viewport.width = viewport.height = 128.0f;
    EXPECT_EQ(flare.GetBackground(100.0f, 4.0f), 0u);
    EXPECT_EQ(flare.GetBackground(63.9f, 63.9f), kSky);
}

} // namespace
