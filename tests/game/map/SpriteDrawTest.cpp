// Drawing sprites on the memory device: the frame grid, distance culling and
// fading, heights, overlays, the hit test and what the staging callback
// hands the sprite effect.
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Options.h"
#include "game/map/GroundHeight.h"
#include "tests/game/map/SpriteFixture.h"

#include <cmath>

namespace {

using spritetest::Solid;
using spritetest::SpriteFixture;

constexpr const char* kMisc = "Graphics\\Misc\\";

// Fading from 1600 to 3200 world units from the camera.
constexpr double kFadeStart = 100.0 * 100.0;
// Both limits are squares of the distance divided by 16: 1600 / 16 = 100 and 3200 / 16 = 200.
constexpr double kFadeEnd = 200.0 * 200.0;

class SpriteDrawTest : public SpriteFixture {
protected:
    // The fade limits and draw counters are globals that outlive a test, so they are set afresh
    // here and put back in TearDown.
    void SetUp() override {
        SpriteFixture::SetUp();
        OptionLimits.spriteNearSq = FixedPos::FromDouble(kFadeStart);
        OptionLimits.spriteFarSq = FixedPos::FromDouble(kFadeEnd);
        App.spriteDrawCalls = 0;
        App.spritesDrawn = 0;
    }
    void TearDown() override {
        OptionLimits.spriteNearSq = FixedPos{};
        OptionLimits.spriteFarSq = FixedPos{};
        App = GameApp{};
        SpriteFixture::TearDown();
    }
    // A 64 x 64 tree and a 64 x 32 sheet of 16 x 16 frames.
    void LoadDemo() {
        // The puff sheet holds 4 frames across and 2 down, which matches the 4 and 2 in its table
        // row. The 10 that ends the tree's row is its height offset.
        WriteDds("Graphics\\Misc\\Tree.dds", 64, 64, Solid);
        WriteDds("Graphics\\Misc\\Puffs.dds", 64, 32, Solid);
        WriteTable("gfx.csv",
                   {"Tree,Tree.dds,64,64,0,0,0,1,1,0,10", "Puff,Puffs.dds,16,16,0,0,0,4,2,0,0"});
        LoadGraphics();
        tree = FindSprite(kMisc, "Tree", false);
        puff = FindSprite(kMisc, "Puff", false);
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(puff, nullptr);
    }
    // A placement `ahead` world units in front of the camera, at height 100.
    static SpritePlacement Ahead(double ahead) {
        // The camera stands at x 0, height 100 and z -5000 and looks along +z, so with the same x
        // and height the distance is exactly `ahead`.
        SpritePlacement at;
        at.x = FixedPos{};
        at.z = FixedPos::FromDouble(-5000.0 + ahead);
        at.height = 100.0f;
        return at;
    }
    // Reads what the last draw left in the frame's material, so it must be called before that
    // frame is drawn again.
    static int32_t Alpha(const GfxFrame* frame) {
        return static_cast<int32_t>(frame->material->diffuse[3]);
    }

    GfxSprite* tree = nullptr;
    GfxSprite* puff = nullptr;
};

TEST_F(SpriteDrawTest, FramesRunAlongRowsAndWrapBelow) {
    LoadDemo();
    // Works on a copy, so the quad size and packed page set below do not reach the cached frame.
    GfxFrame frame = *puff->frames[0];
    frame.quadWidth = 16;
    frame.quadHeight = 16;
    // With four frames to a row, frame 5 is column 1 of row 1 and covers texels 16 to 32 both
    // ways. Every edge moves in by half a texel, giving 16.5 to 31.5.
    const FrameUv fifth = ComputeFrameUv(frame, 5, 0, 0, true);
    EXPECT_FLOAT_EQ(fifth.left, 16.5f / 64.0f) << "the second frame of the second row";
    EXPECT_FLOAT_EQ(fifth.top, 16.5f / 32.0f);
    EXPECT_FLOAT_EQ(fifth.right, 31.5f / 64.0f);
    EXPECT_FLOAT_EQ(fifth.bottom, 31.5f / 32.0f);
    // Without the last flag the right edge is not pulled in: it lies a full 16 texels from the
    // left edge at 0.5.
    const FrameUv loose = ComputeFrameUv(frame, 0, 0, 0, false);
    EXPECT_FLOAT_EQ(loose.right, 16.5f / 64.0f);
    // An offset of 60 plus a width of 16 runs past the 64 texels of the texture, which triggers
    // the shift. The top moves too, although it did not overflow.
    const FrameUv past = ComputeFrameUv(frame, 0, 60, 0, true);
    EXPECT_FLOAT_EQ(past.left, 60.5f / 64.0f - 1.0f) << "all four shift back by 1.0";
    EXPECT_FLOAT_EQ(past.top, 0.5f / 32.0f - 1.0f);
    // On a packed page the frame number no longer picks a grid position, so frame 5 starts at the
    // given offset of 0.
    frame.packedPage = 1;
    EXPECT_FLOAT_EQ(ComputeFrameUv(frame, 5, 0, 0, true).left, 0.5f / 64.0f);
}

TEST_F(SpriteDrawTest, SpritesFadeBetweenTheTwoDistances) {
    LoadDemo();
    GfxFrame* frame = tree->frames[0];
    GfxSprite::DrawAt(tree, 0, Ahead(1600.0));
    EXPECT_TRUE(LastSpriteDrawn) << "opaque at the fade start";
    EXPECT_EQ(frame->material->renderMethod, 40);
    EXPECT_EQ(Alpha(frame), 255);

    GfxSprite::DrawAt(tree, 0, Ahead(1616.0));
    EXPECT_TRUE(LastSpriteDrawn);
    // 1616 / 16 = 101 and its square is 10201, so alpha is (40000 - 10201) x 255 / 30000 = 253.29,
    // rounded down to 253.
    const double d2 = 101.0 * 101.0;
    EXPECT_EQ(Alpha(frame),
              static_cast<int32_t>(std::floor((kFadeEnd - d2) * 255.0 / (kFadeEnd - kFadeStart))));
    EXPECT_LT(Alpha(frame), 255);

    GfxSprite::DrawAt(tree, 0, Ahead(3200.0));
    EXPECT_FALSE(LastSpriteDrawn) << "not drawn at the fade end";
    // Every request counts as a draw call, also the one refused at the fade end; only the two that
    // were drawn count as sprites.
    EXPECT_EQ(App.spriteDrawCalls, 3);
    EXPECT_EQ(App.spritesDrawn, 2);
}

TEST_F(SpriteDrawTest, NearSpritesAreSkippedUnlessForced) {
    LoadDemo();
    GfxSprite::DrawAt(tree, 0, Ahead(50.0));
    EXPECT_FALSE(LastSpriteDrawn);
    SpritePlacement far = Ahead(4000.0);
    far.force = true;
    // An alpha of 254 comes out as 255, fully opaque, while 100 below is passed on unchanged.
    far.alpha = 254;
    GfxSprite::DrawAt(tree, 0, far);
    EXPECT_TRUE(LastSpriteDrawn) << "forced past the fade end";
    EXPECT_EQ(Alpha(tree->frames[0]), 255);
    far.alpha = 100;
    GfxSprite::DrawAt(tree, 0, far);
    EXPECT_EQ(Alpha(tree->frames[0]), 100) << "other alphas stay as asked";
}

TEST_F(SpriteDrawTest, AFixedHeightIgnoresTheGround) {
    LoadDemo();
    SpritePlacement at = Ahead(1000.0);
    at.height = 5.0f;
    // Draw calls return the height used: 5 asked for plus the offset of 10. Standing on the base
    // adds the frame height of 64, which gives 79.
    EXPECT_FLOAT_EQ(GfxSprite::DrawAt(tree, 0, at), 15.0f) << "plus the sprite's height offset";
    at.standOnBase = true;
    EXPECT_FLOAT_EQ(GfxSprite::DrawAt(tree, 0, at), 15.0f + 64.0f);
}

TEST_F(SpriteDrawTest, WithoutAHeightTheSpriteStandsOnTheGround) {
    LoadDemo();
    // The ground climbs by 500 raw units for every 256 along x, so the two positions tested need
    // different heights and a constant result would fail.
    MakeTerrain(64, 256, [](int32_t r, int32_t) { return static_cast<uint16_t>(r * 500); });
    const auto groundAt = [](float x) {
        FixedPos ground;
        GroundHeightAt(TheMap, ground, FixedVec2{FixedPos::FromFloat(x), FixedPos::FromInt(2000)});
        return FixedPos::ToFloat(ground);
    };
    ASSERT_LT(groundAt(1000.0f), groundAt(3000.0f)) << "the ground rises along x";
    for (const float x : {1000.0f, 3000.0f}) {
        // The height is left at its default, which makes the sprite take the ground height at its
        // position.
        SpritePlacement at;
        at.x = FixedPos::FromFloat(x);
        at.z = FixedPos::FromInt(2000);
        // Seen from z -5000, the nearer position is already about 7070 units away, far beyond the
        // fade end at 3200, so drawing must be forced.
        at.force = true;
        EXPECT_FLOAT_EQ(GfxSprite::DrawAt(tree, 0, at), groundAt(x) + 64.0f + 10.0f) << x;
    }
}

TEST_F(SpriteDrawTest, FramesOutsideTheSpriteAreNotDrawn) {
    LoadDemo();
    GfxSprite::DrawAt(puff, 8, Ahead(1000.0));
    EXPECT_FALSE(LastSpriteDrawn) << "four directions of two variants: frames 0 to 7";
    EXPECT_EQ(GfxSprite::SelectFrame(puff, -1, false), nullptr);
    GfxSprite::DrawAt(puff, 7, Ahead(1000.0));
    EXPECT_TRUE(LastSpriteDrawn);
    // The texture is 64 texels wide, so a loaded frame width of 65 is the smallest that cannot
    // fit.
    puff->loadedFrameWidth = 65;
    EXPECT_EQ(GfxSprite::SelectFrame(puff, 0, false), nullptr) << "wider than its texture";
}

TEST_F(SpriteDrawTest, AnEmptyRectangleStretchesTheWholeTexture) {
    LoadDemo();
    // The rectangle has equal edges and so no area. That selects the full 64 x 32 texture, not an
    // empty quad.
    GfxSprite::DrawStretched(puff, SpriteRect{10, 10, 10, 10}, 0, 0, 0.5f, false);
    const Quorvane::QVSegment& quad = *puff->entity->object->segments.front();
    EXPECT_FLOAT_EQ(quad.vertices[3].x, 64.0f);
    EXPECT_FLOAT_EQ(quad.vertices[3].y, 32.0f);
    float right = 0.0f;
    // Takes the largest u over all the faces, so the check does not depend on the order of the
    // corners.
    for (int32_t f = 0; f < quad.faceCount; ++f) {
        for (const float u : quad.faces[f].u) {
            right = std::max(right, u);
        }
    }
    EXPECT_FLOAT_EQ(right, 1.0f);
}

TEST_F(SpriteDrawTest, TheHitTestLooksRightOfTheFlagPole) {
    WriteDds("Graphics\\Flags\\Flag.dds", 64, 64, Solid);
    WriteTable("gfx.csv", {"Flag,Flag.dds,64,64,0,0,0,1,1,0,0"});
    LoadGraphics();
    GfxSprite* flag = FindSprite("Graphics\\Flags\\", "Flag", false);
    ASSERT_NE(flag, nullptr);
    // The camera looks straight at the origin, so the flag's position falls in the middle of the
    // 64-pixel viewport, near (32, 32). The map's camera position and view quad are set by hand to
    // match.
    camera.SetPosition(D3DXVECTOR3(0.0f, 0.0f, -800.0f));
    camera.SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    camera.SetActive();
    TheMap.cameraGround = FixedVec2::FromInts(0, -800);
    TheMap.viewQuad[0] = FixedVec2::FromInts(-4000, -4000);
    TheMap.viewQuad[1] = FixedVec2::FromInts(-4000, 4000);
    TheMap.viewQuad[2] = FixedVec2::FromInts(4000, 4000);
    TheMap.viewQuad[3] = FixedVec2::FromInts(4000, -4000);
    // Starts at a value other than 0, so the check below shows that the hit test wrote to it.
    FixedPos distance = FixedPos::FromInt(7);
    const FixedVec2 at = FixedVec2::FromInts(0, 0);
    EXPECT_TRUE(GfxSprite::HitTest(flag, 0.0f, distance, 0, POINT{32, 32}, at));
    EXPECT_EQ(distance, FixedPos{});
    // The projected corners are read after the hit test, which has just placed the quad on the
    // screen.
    const Quorvane::QV_VERTEX_DATA* corners = flag->entity->object->segments.front()->vertexData;
    const float left = corners[1].screenX;
    const float right = corners[3].screenX;
    EXPECT_GT(right - 32.0f, 32.0f - left) << "the quad stands right of the position";
    // Lies 2 to 3 pixels left of the quad's edge: a miss as it stands, but inside once the quad is
    // grown by 3.
    const auto outside = static_cast<LONG>(std::floor(left)) - 2;
    EXPECT_FALSE(GfxSprite::HitTest(flag, 0.0f, distance, 0, POINT{outside, 32}, at));
    EXPECT_TRUE(GfxSprite::HitTest(flag, 0.0f, distance, 3, POINT{outside, 32}, at))
        << "grown by the inflation";
}

TEST_F(SpriteDrawTest, StagingHandsThePageAndRectangleOfAForcedPackedFrame) {
    // Each entry holds the key, position and size on the page, trim offset and untrimmed size.
    // Foot's second frame is a 24 x 28 piece at (64, 32) that belongs at (4, 2) of a 32 x 32
    // frame.
    WritePlist("Graphics\\Packed\\Men.plist", {{"Foot_0001.png", 0, 0, 32, 32, 0, 0, 32, 32},
                                               {"Foot_0002.png", 64, 32, 24, 28, 4, 2, 32, 32},
                                               {"Hat_0001.png", 0, 32, 32, 32, 0, 0, 32, 32},
                                               {"Hat_0002.png", 32, 64, 32, 32, 0, 0, 32, 32}});
    WriteDds("Graphics\\Packed\\Men.dds", 256, 256, Solid);
    WriteDds("Graphics\\Misc\\Tree.dds", 64, 64, Solid);
    WriteTable("unitpack.csv", {"Foot,Foot_,1,0,2,1,60,0,1", "Hat,Hat_,1,0,2,1,60,0,1"});
    WriteTable("gfx.csv", {"Tree,Tree.dds,64,64,0,0,0,1,1,0,0"});
    LoadGraphics();
    GfxSprite* foot = FindSprite("Graphics\\Units\\", "Foot", true);
    GfxSprite* hat = FindSprite("Graphics\\Units\\", "Hat", true);
    GfxSprite* plain = FindSprite(kMisc, "Tree", false);
    ASSERT_NE(foot, nullptr);
    ASSERT_NE(hat, nullptr);

    QV.spriteEffectOn = 0;
    // The queue is emptied before each draw so that element 0 belongs to that draw.
    QV.alphaElementCount = 0;
    // Layer 0 is the sprite itself and the extras follow in order, so the hat is layer 1 and the
    // second foot layer 2.
    GfxSprite* const extras[2] = {hat, foot};
    GfxSprite::DrawAtFrame(foot, extras, 1, Ahead(1000.0));
    ASSERT_GT(QV.alphaElementCount, 0);
    EXPECT_EQ(QV.alphaElements[0].effectTexture, nullptr) << "the effect is off";
    EXPECT_EQ(QV.alphaElements[0].layerTextures[0], nullptr);

    QV.spriteEffectOn = 1;
    QV.alphaElementCount = 0;
    GfxSprite::DrawAtFrame(foot, extras, 1, Ahead(1000.0));
    ASSERT_GT(QV.alphaElementCount, 0);
    const Quorvane::D3DRENDERSTRUCT& r = QV.alphaElements[0];
    // A packed frame is drawn on the quad of the 128 x 128 effect texture, while the page travels
    // as a layer.
    EXPECT_EQ(r.effectTexture, SpriteEffectFrame->texture);
    EXPECT_FLOAT_EQ(r.alphaScale, 0.0f);
    EXPECT_EQ(r.layerTextures[0], foot->packedSprite->pageFrames[0]->texture);
    EXPECT_EQ(r.layerTextures[1], r.layerTextures[0]);
    EXPECT_EQ(r.layerTextures[2], r.layerTextures[0]) << "the second extra";
    // Scale and position lead from the quad to the page. At quad pixel 4, (4 - (4 - 64)) / 128 =
    // 0.5, and 0.5 x 0.5 = 0.25 is 64 / 256, the frame's left limit. The bottom limit is 32 + 28 =
    // 60.
    EXPECT_FLOAT_EQ(r.layerScales[0][0], 128.0f / 256.0f);
    EXPECT_FLOAT_EQ(r.layerPositions[0][0], (4.0f - 64.0f) / 128.0f);
    EXPECT_FLOAT_EQ(r.layerPositions[0][1], (2.0f - 32.0f) / 128.0f);
    EXPECT_FLOAT_EQ(r.layerLimits[0][0], 64.0f / 256.0f);
    EXPECT_FLOAT_EQ(r.layerLimits[0][3], 60.0f / 256.0f);
    EXPECT_FLOAT_EQ(r.layerLimits[1][0], 32.0f / 256.0f);

    QV.alphaElementCount = 0;
    SpritePlacement faded = Ahead(1000.0);
    faded.alpha = 51;
    GfxSprite::DrawAt(plain, 0, faded);
    ASSERT_GT(QV.alphaElementCount, 0);
    EXPECT_EQ(QV.alphaElements[0].effectTexture, plain->frames[0]->texture);
    // The scale holds the missing part of the alpha: 1 - 51 / 255 = 0.8. The opaque draw above
    // therefore had 0. An unpacked sprite brings its own texture and no layers.
    EXPECT_FLOAT_EQ(QV.alphaElements[0].alphaScale, 0.8f);
    EXPECT_EQ(QV.alphaElements[0].layerTextures[0], nullptr);
}

} // namespace
