// Sprites drawn on the OpenGL device through the game's sprite effect into a
// 64 x 64 target and read back by pixels.
#pragma once

#include "engine/render/QVMaterial.h"
#include "game/app/shared/Options.h"
#include "tests/game/map/SpriteFixture.h"
#include "tests/support/GlLeaks.h"
#include "tests/support/SpriteFrame.h"

#include <cstdlib>
#include <vector>

namespace spritetest {

// Gives sprite tests a way to draw a frame and look at its pixels. SetUp chooses the device,
// prepares the sprite effect, sets the fade limits and places a camera 150 units from the origin.
// Drawn clears the target, runs the test's draw calls and returns the pixels, which At picks from
// and Close compares. TearDown resets the effect and the limits before the base class cleans up.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr int32_t kSize = 64;

class GlSpriteFixture : public SpriteFixture {
protected:
    void SetUp() override {
        VUX_GL_LEAKS_PAUSE();
        // Has to be in the environment before the base SetUp runs.
        setenv("VUX_DEVICE", "gl", 1);
        SpriteFixture::SetUp();
        QV.SetD3DPipeline(1);
        QV.defaultRenderStyle.SetActive();
        QV.fileSystem.InitPath(std::string(VUX_CONTENT_DIR) + "/");
        QV.world.dataPath.clear();
        // Called once the content paths are set. The checks after it end a test here when the
        // effect is missing, not in its first draw.
        QV.ResetSpriteFX();
        ASSERT_NE(QV.spriteEffect, nullptr);
        ASSERT_NE(QV.spriteEffect->effect, nullptr);
        // Both limits are squares and lie far beyond the camera's distance, so sprites stay opaque
        // unless a test lowers them.
        OptionLimits.spriteNearSq = FixedPos::FromInt(1000 * 1000);
        OptionLimits.spriteFarSq = FixedPos::FromInt(2000 * 2000);
        camera.SetPosition(D3DXVECTOR3(0.0f, 0.0f, -150.0f));
        camera.SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        camera.SetActive();
    }
    void TearDown() override {
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIALEFFECT);
        // Cleared so that QV does not keep pointing at an effect that has just been deleted.
        QV.spriteEffect = nullptr;
        OptionLimits.spriteNearSq = FixedPos{};
        OptionLimits.spriteFarSq = FixedPos{};
        SpriteFixture::TearDown();
        unsetenv("VUX_DEVICE");
        VUX_GL_LEAKS_RESUME();
    }

    // Draws world sprites through the sprite effect into a screen cleared to
    // the background colour, black unless given.
    template <class Draw> std::vector<uint32_t> Drawn(Draw draw, uint32_t background = 0xFF000000) {
        QV.device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        QV.device->BeginScene();
        QV.spriteEffectOn = 1;
        draw();
        // Comes after draw() and before EndScene, so that alpha polygons left waiting by the
        // sprites still reach this frame.
        QV.RenderAlphaPolys(1);
        QV.device->EndScene();
        return Pixels();
    }
    std::vector<uint32_t> Pixels() { return BackBufferPixels(kSize); }
    static uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) {
        // No range check: x and y must be 0 to 63. Pixel (32, 26) is element 26 * 64 + 32 = 1696.
        return pixels[static_cast<size_t>(y * kSize + x)];
    }
    static bool Close(uint32_t a, uint32_t b, int32_t step) {
        // Shifts 0, 8 and 16 compare blue, green and red. Alpha is left out, so 0xFF00FF00 matches
        // 0x00FF00.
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

} // namespace spritetest
