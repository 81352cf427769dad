// Sprites drawn on the OpenGL device through the game's sprite effect and
// read back by pixels: a packed figure with a layered extra, a plain sprite,
// an overlay and a tree fading with distance.
#include "engine/render/QVMaterial.h"
#include "game/app/settings/Options.h"
#include "tests/game/map/SpriteFixture.h"
#include "tests/support/GlLeaks.h"

#include <cstdlib>
#include <vector>

namespace {

using spritetest::SpriteFixture;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr int32_t kSize = 64;

class GlSpriteTest : public SpriteFixture {
protected:
    void SetUp() override {
        VUX_GL_LEAKS_PAUSE();
        setenv("VUX_DEVICE", "gl", 1);
        SpriteFixture::SetUp();
        QV.SetD3DPipeline(1);
        QV.defaultRenderStyle.SetActive();
        QV.fileSystem.InitPath(std::string(VUX_CONTENT_DIR) + "/");
        QV.world.dataPath.clear();
        QV.ResetSpriteFX();
        ASSERT_NE(QV.spriteEffect, nullptr);
        ASSERT_NE(QV.spriteEffect->effect, nullptr);
        OptionLimits.spriteNearSq = FixedPos::FromInt(1000 * 1000);
        OptionLimits.spriteFarSq = FixedPos::FromInt(2000 * 2000);
        camera.SetPosition(D3DXVECTOR3(0.0f, 0.0f, -150.0f));
        camera.SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        camera.SetActive();
    }
    void TearDown() override {
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIALEFFECT);
        QV.spriteEffect = nullptr;
        OptionLimits.spriteNearSq = FixedPos{};
        OptionLimits.spriteFarSq = FixedPos{};
        SpriteFixture::TearDown();
        unsetenv("VUX_DEVICE");
        VUX_GL_LEAKS_RESUME();
    }

    // Draws world sprites through the sprite effect into a black screen.
    template <class Draw> std::vector<uint32_t> Drawn(Draw draw) {
        QV.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        QV.device->BeginScene();
        QV.spriteEffectOn = 1;
        draw();
        QV.RenderAlphaPolys(1);
        QV.device->EndScene();
        return Pixels();
    }
    std::vector<uint32_t> Pixels() {
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        QV.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        QV.device->CreateOffscreenPlainSurface(kSize, kSize, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                               nullptr);
        EXPECT_EQ(QV.device->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        std::vector<uint32_t> out(kSize * kSize);
        for (int32_t y = 0; y < kSize; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int32_t x = 0; x < kSize; ++x) {
                out[static_cast<size_t>(y * kSize + x)] = row[x] & 0xFFFFFF;
            }
        }
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return out;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) {
        return pixels[static_cast<size_t>(y * kSize + x)];
    }
    static bool Close(uint32_t a, uint32_t b, int32_t step) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d =
                static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (std::abs(d) > step) {
                return false;
            }
        }
        return true;
    }
    // The placement at the origin, at height 0, opaque.
    static SpritePlacement Origin() {
        SpritePlacement at;
        at.height = 0.0f;
        return at;
    }
};

TEST_F(GlSpriteTest, APackedFigureShowsItsFrameWithTheExtraLayerOverIt) {
    // The figure's frame (left) is red below its top eighth; the extra's
    // frame (right) is blue in its top eighth only.
    WriteDds("Graphics\\Packed\\Men.dds", 64, 64, [](int32_t x, int32_t y) -> uint32_t {
        if (y >= 32) {
            return 0;
        }
        if (x < 32) {
            return y >= 4 ? kRed : 0;
        }
        return y < 4 ? kBlue : 0;
    });
    WritePlist("Graphics\\Packed\\Men.plist",
               {Frame("Foot_0001.png", 0, 0, 32), Frame("Hat__0001.png", 32, 0, 32)});
    WriteTable("unitpack.csv", {"Foot,Foot_,1,0,1,1,60,0,1", "Hat,Hat__,1,0,1,1,60,0,1"});
    LoadGraphics();
    GfxSprite* foot = FindSprite("Graphics\\Units\\", "Foot", true);
    GfxSprite* hat = FindSprite("Graphics\\Units\\", "Hat", true);
    ASSERT_NE(foot, nullptr);
    ASSERT_NE(hat, nullptr);
    GfxSprite* const extras[2] = {hat, nullptr};
    const std::vector<uint32_t> pixels =
        Drawn([&] { GfxSprite::DrawAtFrame(foot, extras, 0, Origin()); });
    EXPECT_TRUE(Close(At(pixels, 32, 32), 0xFF0000, 2)) << std::hex << At(pixels, 32, 32);
    int32_t blue = 0;
    int32_t top = kSize;
    for (int32_t y = 0; y < kSize; ++y) {
        if (Close(At(pixels, 32, y), 0x0000FF, 2)) {
            ++blue;
            top = std::min(top, y);
        }
    }
    EXPECT_GT(blue, 0) << "the extra layer shows";
    EXPECT_EQ(At(pixels, 32, top - 1), 0u) << "above the figure nothing";
    EXPECT_EQ(At(pixels, 2, 32), 0u) << "the quad is the frame's size";
}

TEST_F(GlSpriteTest, PlainSpritesAndOverlaysShowTheirTexture) {
    WriteDds("Graphics\\Misc\\Green.dds", 32, 32, [](int32_t, int32_t) { return kGreen; });
    WriteTable("gfx.csv", {"Green,Green.dds,32,32,0,0,0,1,1,0,0"});
    LoadGraphics();
    GfxSprite* green = FindSprite("Graphics\\Misc\\", "Green", false);
    ASSERT_NE(green, nullptr);
    std::vector<uint32_t> pixels = Drawn([&] { GfxSprite::DrawAt(green, 0, Origin()); });
    EXPECT_TRUE(Close(At(pixels, 32, 32), 0x00FF00, 2)) << std::hex << At(pixels, 32, 32);
    EXPECT_EQ(At(pixels, 1, 1), 0u);

    pixels = Drawn([&] { GfxSprite::DrawOverlay(green, SpriteRect{4, 8, 20, 24}, 0, 20.0f); });
    EXPECT_TRUE(Close(At(pixels, 10, 14), 0x00FF00, 2)) << std::hex << At(pixels, 10, 14);
    EXPECT_EQ(At(pixels, 30, 14), 0u);
    EXPECT_EQ(At(pixels, 10, 30), 0u);
}

TEST_F(GlSpriteTest, ATreeFadesBetweenTheTwoDistances) {
    // The camera stands 150 units away: between a fade from 140 to 160.
    OptionLimits.spriteNearSq = FixedPos::FromDouble((140.0 / 16) * (140.0 / 16));
    OptionLimits.spriteFarSq = FixedPos::FromDouble((160.0 / 16) * (160.0 / 16));
    WriteDds("Graphics\\Terrain\\Tree.dds", 32, 32, [](int32_t, int32_t) { return kGreen; });
    WriteTable("gfx.csv", {"Tree,Tree.dds,32,32,0,0,0,1,1,0,0"});
    LoadGraphics();
    GfxSprite* tree = FindSprite("Graphics\\Terrain\\", "Tree", false);
    ASSERT_NE(tree, nullptr);
    const std::vector<uint32_t> pixels = Drawn([&] { GfxSprite::DrawAt(tree, 0, Origin()); });
    const int32_t alpha = static_cast<int32_t>(tree->frames[0]->material->diffuse[3]);
    EXPECT_GT(alpha, 100);
    EXPECT_LT(alpha, 160);
    EXPECT_TRUE(Close(At(pixels, 32, 32), static_cast<uint32_t>(alpha) << 8, 3))
        << std::hex << At(pixels, 32, 32) << " for alpha " << std::dec << alpha;
}

} // namespace
