// The multi-layer render methods on the OpenGL device: a member sets the
// device, then a pre-transformed quad with three coordinate sets shows what
// its stages make of the material's textures.
#include "GlPipelineFixture.h"

#include <bit>

namespace {

using Q = Quorvane::QVEngine;

struct LayeredVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float uv[3][2];
};
constexpr DWORD kLayeredFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX3;

class GlMultiLayerTest : public GlHubPipelineTest {
protected:
    void TearDown() override {
        QV.currentMaterial = nullptr;
        textures.clear();
        GlHubPipelineTest::TearDown();
    }

    QVTexture* Wrap(IDirect3DTexture9* texture) {
        textures.push_back(std::make_unique<QVTexture>());
        textures.back()->texture = texture;
        textures.back()->width = textures.back()->height = 1;
        return textures.back().get();
    }
    QVTexture* Colours(UINT width, std::initializer_list<D3DCOLOR> texels) {
        return Wrap(Texels(device, width, 1, texels));
    }
    // A du/dv map of one signed texel.
    QVTexture* Bump(int8_t du, int8_t dv) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(
            device->CreateTexture(1, 1, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        auto* texel = static_cast<int8_t*>(locked.pBits);
        texel[0] = du;
        texel[1] = dv;
        texture->UnlockRect(0);
        return Wrap(texture);
    }

    // Sets the device through the member for the material, then draws the
    // quad (8,8)-(56,56) in the diffuse colour with every layer at (u, 0.5).
    void Draw(Quorvane::QVRenderMethod member, D3DCOLOR diffuse, float u) {
        for (int32_t stage = 0; stage < 3; ++stage) {
            QV.SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            QV.SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        }
        material.cull = Quorvane::QV_CULL_NONE;
        QV.currentMaterial = &material;
        QV.renderMethodCache[0] = 0;
        QV.renderMethodCache[1] = -1;
        QV.drawNow = 1;
        QV.lightNow = 0;
        member();
        LayeredVertex v[4] = {};
        const float xy[4][2] = {{8, 8}, {56, 8}, {8, 56}, {56, 56}};
        for (int i = 0; i < 4; ++i) {
            v[i] = {xy[i][0], xy[i][1], 0.5f, 1.0f, diffuse, {{u, 0.5f}, {u, 0.5f}, {u, 0.5f}}};
        }
        device->SetFVF(kLayeredFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LayeredVertex)),
                  D3D_OK);
    }

    QVMaterial material;
    std::vector<std::unique_ptr<QVTexture>> textures;
};

TEST_F(GlMultiLayerTest, ABumpMapMovesTheEnvironmentLookup) {
    material.SetTexture(0, Colours(1, {0xFFFFFFFF}));
    material.SetTexture(1, Bump(64, 0));
    material.SetTexture(2, Colours(2, {0xFFFF0000, 0xFF00FF00}));
    // A du of one half through the identity matrix: from the red texel to
    // the green one.
    for (const float m00 : {0.0f, 1.0f}) {
        material.bumpMatrix[0] = std::bit_cast<DWORD>(m00);
        material.bumpMatrix[3] = std::bit_cast<DWORD>(1.0f);
        Draw(Q::LightFunc_TEX_BUMP_MOD, 0xFFFFFFFF, 0.25f);
        EXPECT_TRUE(Near(Pixel(32, 32), m00 == 0.0f ? 0xFF0000 : 0x00FF00))
            << m00 << " " << std::hex << Pixel(32, 32);
    }
    EXPECT_TRUE(Near(Pixel(4, 4), kBackground));
}

TEST_F(GlMultiLayerTest, ADot3NormalMapLightsByTheDiffuseDirection) {
    QV.settings.pipelineMode = 1;
    material.SetTexture(0, Colours(1, {0xFF8080FF}));
    material.SetTexture(1, Colours(1, {0xFFFF0000}));
    // Light along the normal: full red; across it: black.
    Draw(Q::LightFunc_TEX_BUMP_DOT3_MOD, 0xFF8080FF, 0.5f);
    EXPECT_TRUE(Near(Pixel(32, 32), 0xFF0000)) << std::hex << Pixel(32, 32);
    Draw(Q::LightFunc_TEX_BUMP_DOT3_MOD, 0xFFFF8080, 0.5f);
    EXPECT_LT(Pixel(32, 32), 0x040000u) << std::hex << Pixel(32, 32);
}

TEST_F(GlMultiLayerTest, TheBlendFactorMixesTheSecondTextureByTheMaterialsAlpha) {
    material.SetTexture(0, Colours(1, {0xFFFF0000}));
    material.SetTexture(1, Colours(1, {0xFF00FF00}));
    material.diffuse[3] = 127.9f;
    Draw(Q::LightFunc_TEX_BLEND, 0xFFFFFFFF, 0.5f);
    const uint32_t mixed = Pixel(32, 32);
    EXPECT_NEAR(static_cast<int>(mixed >> 16), 128, 2) << std::hex << mixed;
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 127, 2) << std::hex << mixed;
    EXPECT_EQ(mixed & 0xFF, 0u) << std::hex << mixed;
}

} // namespace
