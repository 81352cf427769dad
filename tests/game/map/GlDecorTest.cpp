// Decorations drawn on the OpenGL device and read back by pixels: a
// see-through tree fading in with distance, fort debris appearing with the
// fort's damage and a casualty settling into its last variant.
#include "game/map/Forts.h"
#include "game/map/MapDecor.h"
#include "tests/game/map/GlSpriteFixture.h"

#include <algorithm>

namespace {

using spritetest::kBlue;
using spritetest::kGreen;
using spritetest::kRed;

// A pixel just above the screen centre, where a sprite standing on the
// ground at the map origin shows.
constexpr int32_t kX = 32;
// Rows count down from the top of a 64-pixel target, so 26 is six rows above the middle.
constexpr int32_t kY = 26;

// A test files sprites at the map origin with Put, draws a frame with DrawnCentre and judges the
// one pixel it returns. Everything sits in a single coarse cell, which MapDecor goes through when
// it draws.
class GlDecorTest : public spritetest::GlSpriteFixture {
protected:
    void SetUp() override {
        GlSpriteFixture::SetUp();
        WriteDds("Graphics\\Terrain\\Tree.dds", 32, 32, [](int32_t, int32_t) { return kGreen; });
        WriteDds("Graphics\\Terrain\\Debris.dds", 32, 32, [](int32_t, int32_t) { return kRed; });
        // Two 32-pixel frames side by side, blue then red, for the two variants in Fallen's row,
        // so the colour tells which variant was drawn.
        WriteDds("Graphics\\Terrain\\Fallen.dds", 64, 32,
                 [](int32_t x, int32_t) { return x < 32 ? kBlue : kRed; });
        WriteTable("gfx.csv",
                   {"Tree,Tree.dds,32,32,0,0,0,1,1,0,0", "Debris,Debris.dds,32,32,0,0,0,1,1,0,0",
                    "Fallen,Fallen.dds,32,32,0,0,0,1,2,10,0"});
        LoadGraphics();
        TheMap.camera = &camera;
        CoarseGridSize = 1;
        BuildCoarseGrid(TheMap);
        // Marked by hand, as no step in these tests works out which cells the camera sees.
        TheMap.coarseCells[0].visible = 1;
        TheMap.viewQuad[0] = FixedVec2::FromInts(-4000, -4000);
        TheMap.viewQuad[1] = FixedVec2::FromInts(-4000, 4000);
        TheMap.viewQuad[2] = FixedVec2::FromInts(4000, 4000);
        TheMap.viewQuad[3] = FixedVec2::FromInts(4000, -4000);
        decor = std::make_unique<MapDecor>();
    }
    void TearDown() override {
        // Destroyed first, while the grid size it worked with is still set. The limits and
        // FortLines after it are globals that would otherwise reach the next test.
        decor.reset();
        CoarseGridSize = 0;
        OptionLimits.treeTransparencySq = FixedPos{};
        OptionLimits.treeClipSq = FixedPos{};
        FortLines.clear();
        GlSpriteFixture::TearDown();
    }
    // A ground object of the named sprite at the map origin.
    MapSprite& Put(const char* key, uint8_t flags) {
        auto* ms = new MapSprite;
        PlaceMapSprite(nullptr, FixedVec2{}, *ms, FindSprite("Graphics\\Terrain\\", key, false));
        // Set after placing, so the caller's flags stand whatever PlaceMapSprite wrote. The
        // returned reference lets a test fill in more fields before it draws.
        ms->flags = flags;
        AddToCoarseCell(TheMap, FixedVec2{}, ms);
        return *ms;
    }
    // Each call draws a whole frame and passes its ticks on, so two calls advance the animation
    // twice.
    uint32_t DrawnCentre(int32_t ticks) {
        const std::vector<uint32_t> pixels = Drawn([&] { decor->Draw(ticks); });
        return At(pixels, kX, kY);
    }
    static int32_t Green(uint32_t pixel) { return static_cast<int32_t>(pixel >> 8 & 0xFF); }

    std::unique_ptr<MapDecor> decor;
};

// The camera stands 150 units (75 yards, 5625 yards squared) from the origin.
TEST_F(GlDecorTest, ATreeFadesInWithDistance) {
    Put("Tree", kDecorSeeThrough);
    // A limit of 1000 yards, squared, keeps the tree at 75 yards from being clipped.
    OptionLimits.treeClipSq = FixedPos::FromInt(1000000);
    // 5625 of 11150 is about one half, so over the black background the green channel comes out
    // near 127.
    OptionLimits.treeTransparencySq = FixedPos::FromInt(11150);
    const int32_t halfWay = Green(DrawnCentre(0));
    // 5625 now lies past the limit, and the tree is drawn at full strength.
    OptionLimits.treeTransparencySq = FixedPos::FromInt(5000);
    const int32_t beyond = Green(DrawnCentre(0));
    EXPECT_NEAR(halfWay, 127, 4);
    EXPECT_GE(beyond, 250);
}

TEST_F(GlDecorTest, FortDebrisAppearsWithTheDamage) {
    OptionLimits.treeClipSq = FixedPos::FromInt(1000000);
    TheMap.brushes.resize(kBrushCount);
    TheMap.brushes[40] = std::make_unique<MapBrush>();
    MapBrush& fort = *TheMap.brushes[40];
    fort.flags = kBrushFort;
    std::fill(std::begin(fort.fortLines), std::end(fort.fortLines), -1);
    fort.fortLines[0] = 0;
    FortLines.assign(1, FortLine{});
    // One below the threshold of 50, so the pixel keeps the background. Exactly 50 is enough to
    // show the debris.
    FortLines[0].damage = 49;
    MapSprite& debris = Put("Debris", 0);
    debris.fortId = 40;
    debris.damageThreshold = 50;
    EXPECT_EQ(DrawnCentre(0), 0u);
    FortLines[0].damage = 50;
    EXPECT_TRUE(Close(DrawnCentre(0), kRed & 0xFFFFFF, 3));
}

TEST_F(GlDecorTest, ACasualtySettlesIntoItsLastVariant) {
    OptionLimits.treeClipSq = FixedPos::FromInt(1000000);
    GfxSprite* const set[3] = {FindSprite("Graphics\\Terrain\\", "Fallen", false), nullptr,
                               nullptr};
    AddScatteredMapSprite(FixedVec2{}, set, *decor, true);
    EXPECT_TRUE(Close(DrawnCentre(5), kBlue & 0xFFFFFF, 3)) << "playing its first variant";
    // Brings the total to 11 ticks, after which the casualty is expected to have moved to the
    // settled list.
    DrawnCentre(6);
    ASSERT_EQ(decor->settled.size(), 1u);
    // Zero ticks draw the settled figure without moving time on.
    EXPECT_TRUE(Close(DrawnCentre(0), kRed & 0xFFFFFF, 3)) << "settled in its last";
}

} // namespace
