// Sprites drawn on the OpenGL device through the game's sprite effect and
// read back by pixels: a packed figure with a layered extra, a plain sprite,
// an overlay and a tree fading with distance.
#include "tests/game/map/GlSpriteFixture.h"

namespace {

using spritetest::kBlue;
using spritetest::kGreen;
using spritetest::kRed;
using spritetest::kSize;

using GlSpriteTest = spritetest::GlSpriteFixture;

// Draws sprites through the three drawing calls, DrawAtFrame, DrawAt and DrawOverlay, and checks
// chosen pixels inside and outside each one. A test writes its texture and table first, because
// LoadGraphics reads them and FindSprite only then has something to return. The textures use plain
// colours, so a pixel shows which layer it came from and how strongly it was drawn.
TEST_F(GlSpriteTest, APackedFigureShowsItsFrameWithTheExtraLayerOverIt) {
    // The figure's frame (left) is red below its top eighth; the extra's
    // frame (right) is blue in its top eighth only.
    WriteDds("Graphics\\Packed\\Men.dds", 64, 64, [](int32_t x, int32_t y) -> uint32_t {
        // The frames fill only the upper half of the sheet; the rest stays clear.
        if (y >= 32) {
            return 0;
        }
        if (x < 32) {
            // Four of 32 rows are the top eighth. Figure and extra are never opaque in the same
            // place, so each colour can come from one layer only.
            return y >= 4 ? kRed : 0;
        }
        return y < 4 ? kBlue : 0;
    });
    WritePlist("Graphics\\Packed\\Men.plist",
               {Frame("Foot_0001.png", 0, 0, 32), Frame("Hat__0001.png", 32, 0, 32)});
    // The second column is the start of the frame names in the plist: Foot_ with 0001.png gives
    // the figure's frame.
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
    // Walks down the middle column and keeps the highest blue row, so the row above it can be
    // checked for being empty.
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

    // The rectangle holds left, top, right and bottom: x runs from 4 to 20 and y from 8 to 24.
    // Pixel (10, 14) is inside, (30, 14) to its right and (10, 30) below it.
    pixels = Drawn([&] { GfxSprite::DrawOverlay(green, SpriteRect{4, 8, 20, 24}, 0, 20.0f); });
    EXPECT_TRUE(Close(At(pixels, 10, 14), 0x00FF00, 2)) << std::hex << At(pixels, 10, 14);
    EXPECT_EQ(At(pixels, 30, 14), 0u);
    EXPECT_EQ(At(pixels, 10, 30), 0u);
}

TEST_F(GlSpriteTest, ATreeFadesBetweenTheTwoDistances) {
    // The camera stands 150 units away: between a fade from 140 to 160.
    OptionLimits.spriteNearSq = FixedPos::FromDouble((140.0 / 16) * (140.0 / 16));
    // The limits are squares of distances in steps of 16 units, here 76.6 and 100. The camera's
    // 150 units give 9.375 squared, or 87.9, close to halfway between them.
    OptionLimits.spriteFarSq = FixedPos::FromDouble((160.0 / 16) * (160.0 / 16));
    WriteDds("Graphics\\Terrain\\Tree.dds", 32, 32, [](int32_t, int32_t) { return kGreen; });
    WriteTable("gfx.csv", {"Tree,Tree.dds,32,32,0,0,0,1,1,0,0"});
    LoadGraphics();
    GfxSprite* tree = FindSprite("Graphics\\Terrain\\", "Tree", false);
    ASSERT_NE(tree, nullptr);
    const std::vector<uint32_t> pixels = Drawn([&] { GfxSprite::DrawAt(tree, 0, Origin()); });
    // The draw leaves its alpha in the frame's material. Reading it there ties the pixel to the
    // value really used, while the range of 100 to 160 only asks for roughly half of 255.
    const int32_t alpha = static_cast<int32_t>(tree->frames[0]->material->diffuse[3]);
    EXPECT_GT(alpha, 100);
    EXPECT_LT(alpha, 160);
    // Over black, green at this alpha leaves the alpha itself in the green channel, hence the
    // shift by 8.
    EXPECT_TRUE(Close(At(pixels, 32, 32), static_cast<uint32_t>(alpha) << 8, 3))
        << std::hex << At(pixels, 32, 32) << " for alpha " << std::dec << alpha;
}

} // namespace
