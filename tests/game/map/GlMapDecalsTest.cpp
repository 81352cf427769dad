// Terrain marks drawn on the OpenGL device and read back by pixels: the
// selected unit's mark and a crater on a flat terrain seen straight from
// above, lit by a sun overhead or by the ambient light alone.
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/world/terrain/QVTerrainDecal.h"
#include "game/app/shared/Options.h"
#include "game/map/MapDecals.h"
#include "tests/game/map/GlSpriteFixture.h"

#include <memory>

namespace {

using spritetest::kGreen;
using spritetest::kRed;

// The selected mark lies left of the view's middle, the crater right of it.
constexpr int32_t kSelectedX = 1000;
constexpr int32_t kCraterX = 1600;
constexpr int32_t kMarksZ = 1000;

class GlMapDecalsTest : public spritetest::GlSpriteFixture {
protected:
    void SetUp() override {
        GlSpriteFixture::SetUp();
        MakeTerrain(40, 100, [](int32_t, int32_t) { return uint16_t{0}; });
        CreateTerrainDecals();
        for (int32_t kind = 0; kind < kDecalKinds; ++kind) {
            const bool crater = kind < kGroundMarkKinds;
            Quorvane::QVMaterial& m = materials[kind];
            m.SetRenderMethod(135);
            m.SetColor(255.0f, 255.0f, 255.0f);
            m.SetAlpha(255);
            m.SetTexture(0, crater ? &craterTexture : &markTexture);
            ASSERT_NE(MapDecals[static_cast<size_t>(kind)].decal, nullptr);
            MapDecals[static_cast<size_t>(kind)].decal->material = &m;
        }
        Fill(markTexture, kGreen);
        Fill(craterTexture, kRed);
        TheMap.viewQuad[0] = FixedVec2::FromInts(0, 0);
        TheMap.viewQuad[1] = FixedVec2::FromInts(4000, 0);
        TheMap.viewQuad[2] = FixedVec2::FromInts(4000, 4000);
        TheMap.viewQuad[3] = FixedVec2::FromInts(0, 4000);
        LookDown();
    }
    void TearDown() override {
        ClearDecalLists();
        MarkRequests = DecalRequests{};
        QV.device->LightEnable(0, FALSE);
        QV.SetAmbientLight(0.0f, 0.0f, 0.0f);
        for (Quorvane::QVTexture* texture : {&markTexture, &craterTexture}) {
            if (texture->texture) {
                texture->texture->Release();
                texture->texture = nullptr;
            }
        }
        GlSpriteFixture::TearDown();
    }

    // A one-texel texture of the colour.
    void Fill(Quorvane::QVTexture& texture, uint32_t colour) {
        ASSERT_EQ(QV.device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                           &texture.texture, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        texture.texture->LockRect(0, &locked, nullptr, 0);
        *static_cast<uint32_t*>(locked.pBits) = colour;
        texture.texture->UnlockRect(0);
        texture.width = texture.height = 1;
    }
    // 1600 units of ground across the 64 pixels, centred between the marks,
    // +x to the right and +z up.
    static void LookDown() {
        const float cx = (kSelectedX + kCraterX) / 2.0f;
        const D3DXVECTOR3 eye(cx, 1000.0f, kMarksZ);
        const D3DXVECTOR3 at(cx, 0.0f, kMarksZ);
        const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
        D3DXMATRIX view;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        QV.SetViewTransform(&view);
        D3DXMATRIX ortho;
        D3DXMatrixIdentity(&ortho);
        ortho._11 = ortho._22 = 2.0f / 1600.0f;
        ortho._33 = 1.0f / 2000.0f;
        QV.SetProjectionTransform(&ortho);
    }
    // The marks of one frame over a blue ground, after drawing that left
    // lighting off and vertex colours on, as pre-lit figures do.
    std::vector<uint32_t> DrawnMarks() {
        QV.SetRenderState(D3DRS_COLORVERTEX, 1);
        QV.SetRenderState(D3DRS_LIGHTING, 0);
        MarkRequests.selMark = FixedVec2::FromInts(kSelectedX, kMarksZ);
        QV.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        QV.device->BeginScene();
        RenderMapDecals(6);
        QV.device->EndScene();
        return Pixels();
    }

    Quorvane::QVTexture markTexture;
    Quorvane::QVTexture craterTexture;
    Quorvane::QVMaterial materials[kDecalKinds];
};

TEST_F(GlMapDecalsTest, TheSelectedMarkAndACraterShowTheirTexturesInTheSun) {
    D3DLIGHT9 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    sun.Direction = {0.0f, -1.0f, 0.0f};
    QV.device->SetLight(0, &sun);
    QV.device->LightEnable(0, TRUE);
    AddGroundMark(FixedVec2::FromInts(kCraterX, kMarksZ));
    const std::vector<uint32_t> pixels = DrawnMarks();
    EXPECT_TRUE(Close(At(pixels, 20, 32), 0x00FF00, 2)) << std::hex << At(pixels, 20, 32);
    EXPECT_TRUE(Close(At(pixels, 44, 32), 0xFF0000, 2)) << std::hex << At(pixels, 44, 32);
    EXPECT_TRUE(Close(At(pixels, 32, 32), 0x0000FF, 2))
        << "the ground between them: " << std::hex << At(pixels, 32, 32);
}

TEST_F(GlMapDecalsTest, WithoutLightsTheAmbientLightShowsTheMark) {
    QV.SetAmbientLight(128.0f, 128.0f, 128.0f);
    const std::vector<uint32_t> pixels = DrawnMarks();
    EXPECT_TRUE(Close(At(pixels, 20, 32), 0x008000, 3)) << std::hex << At(pixels, 20, 32);
    EXPECT_TRUE(Close(At(pixels, 44, 32), 0x0000FF, 2))
        << "no crater: " << std::hex << At(pixels, 44, 32);
}

} // namespace
