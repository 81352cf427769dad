// Dynamic lights painted into the lightmaps of the two-room level: the reach
// over a face, the limits, two lights together, the restore after a light is
// switched off, and the 16-bit copy through the channel tables.
#include "engine/render/Rendering/QV_Surface.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "tests/engine/world/bsp/BspDrawFixture.h"

#include <array>

namespace {

using namespace Quorvane;

class BspLightTest : public bsptest::BspDrawTest {
protected:
    // The first Draw marks the lightmap as recently drawn. Lights are painted only into lightmaps
    // drawn in the last two frames, so without it the first lit frame of a test could stay dark.
    void SetUp() override {
        BspDrawTest::SetUp();
        Load(bsptest::TwoRooms(), D3DXVECTOR3(-100, 64, 0), D3DXVECTOR3(500, 0, 0));
        Draw();
    }
    // A light over the east floor's first texel (level (0, -64)), `height`
    // above it.
    static QVLight* Light(long index, float height, float falloff, float colour = 1.0f) {
        // The slot belongs to the engine, so a second call with the same index moves and changes
        // that light instead of adding one.
        QVLight* light = BspEngine().lights.GetLight(index);
        light->SetPosition(D3DXVECTOR3(0, height, -64));
        light->SetFalloff(falloff);
        light->SetStrength(1.0f);
        light->SetColor(colour, colour, colour);
        light->SetActive(true);
        return light;
    }
    // Blue, green and red of a working texel of lightmap 0.
    std::array<int, 3> Texel(int x, int y) const {
        // Rows are 128 texels of four bytes, blue first; the fourth byte is left out.
        const uint8_t* t = level->lightmapRecords[0].working.data() + (y * 128 + x) * 4;
        return {t[0], t[1], t[2]};
    }
};

// The height uses up 40 of the falloff of 100, leaving 60 at the nearest texel, and the distance
// along the face takes off the rest: 60 - 16 = 44 one texel on, nothing at 64. The ceiling can't
// disturb these texels, as its part of the lightmap starts at column 8.
TEST_F(BspLightTest, ALightFortyUnitsAboveAFaceReachesSixtyOfItsHundred) {
    Light(0, 40.0f, 100.0f);
    Draw();
    EXPECT_EQ(Texel(0, 0), (std::array<int, 3>{0x80 + 60, 0x80 + 60, 0x80 + 60}));
    EXPECT_EQ(Texel(1, 0)[0], 0x80 + 44) << "16 units along";
    EXPECT_EQ(Texel(4, 0)[0], 0x80) << "64 units along is out of reach";
    EXPECT_EQ(level->lightmapRecords[0].dirty, 1);
    int32_t pitch = 0;
    const auto* texels = static_cast<const uint8_t*>(level->lightmapTextures[0]->Lock(&pitch));
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(texels[0], 0x80 + 60) << "copied into the texture";
    level->lightmapTextures[0]->Unlock();

    // The same light is moved, so 0x80 also shows that each painting starts from the loaded texels
    // and not from the last lit result.
    Light(0, 100.0f, 100.0f);
    Draw();
    EXPECT_EQ(Texel(0, 0)[0], 0x80) << "at its falloff a light adds nothing";
}

TEST_F(BspLightTest, ReachIsCappedAndTwoLightsClampTogether) {
    // The reach of 1000 - 40 = 960 is cut to 255 before the distance and colour count: (255 - 16)
    // * 0.25 = 59. Uncut it would be 944 * 0.25 = 236.
    Light(0, 40.0f, 1000.0f, 0.25f);
    Draw();
    EXPECT_EQ(Texel(1, 0)[0], 0x80 + 59) << "reach 255, not 944";
    // With light 0 still on, the sum at the first texel is 128 + 63 + 60 + 60 = 311, which must
    // stop at 255 and not wrap round.
    Light(1, 40.0f, 100.0f);
    Light(2, 40.0f, 100.0f);
    Draw();
    EXPECT_EQ(Texel(0, 0), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(BspLightTest, ASwitchedOffLightIsUndoneOnceAndUndrawnLightmapsAreNotLit) {
    QVLight* light = Light(0, 40.0f, 100.0f);
    Draw();
    light->SetActive(false);
    Draw();
    EXPECT_EQ(Texel(0, 0)[0], 0x80);
    EXPECT_EQ(level->lightmapRecords[0].dirty, 0);
    int32_t pitch = 0;
    QVTexture* texture = level->lightmapTextures[0];
    auto* texels = static_cast<uint8_t*>(texture->Lock(&pitch));
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(texels[0], 0x80) << "restored";
    // A marker in the texture itself: if the next frame copied the lightmap again, the 7 would be
    // overwritten.
    texels[0] = 7;
    texture->Unlock();
    Draw();
    EXPECT_EQ(static_cast<const uint8_t*>(texture->Lock(&pitch))[0], 7) << "left alone afterwards";
    texture->Unlock();

    light->SetActive(true);
    // Makes the lightmap's last drawing look too old, so the light is on but the lightmap is
    // passed over.
    QV.frameStamp += 2;
    Draw();
    EXPECT_EQ(Texel(0, 0)[0], 0x80) << "not drawn in the last two frames";
}

TEST_F(BspLightTest, SixteenBitLightmapsTakeTheirTexelsThroughTheChannelTables) {
    QVSurface surface(8, 8, D3DFMT_R5G6B5);
    // The tables are built for a 16-bit mode, so the depth is changed just for this call and put
    // back before anything else reads it.
    const int32_t bits = QV.currentMode.bitsPerPixel;
    QV.currentMode.bitsPerPixel = 16;
    level->InitializeLightmapLUT(&surface);
    QV.currentMode.bitsPerPixel = bits;
    surface.Release();
    std::vector<uint8_t> texels(128 * 128 * 4, 0);
    texels[0] = 0xFF; // blue
    texels[1] = 0x80; // green
    texels[2] = 0x40; // red
    level->CopyLightMap16(0, 0, 0, 128, 128, texels.data());
    // Five bits of red, six of green, five of blue: 8 << 11 | 32 << 5 | 31 = 0x441F.
    const uint16_t expected = (0x40 >> 3) << 11 | (0x80 >> 2) << 5 | (0xFF >> 3);
    // Read before UnlockAllLightmaps, while the copy still holds the lightmap locked.
    EXPECT_EQ(*reinterpret_cast<const uint16_t*>(level->lightmapRecords[0].texels), expected);
    level->UnlockAllLightmaps();
    EXPECT_EQ(level->lightmapRecords[0].locked, 0);
}

} // namespace
