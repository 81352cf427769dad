// A smoke puff over flat terrain drawn on the OpenGL device and read back by
// pixels while the game clock fades it out.
#include "game/map/GroundHeight.h"
#include "game/map/MapDefinition.h"
#include "game/map/MapEffects.h"
#include "tests/game/map/GlSpriteFixture.h"

namespace {

using spritetest::kSize;

// The bare ground's colour and the puff's place on the map.
constexpr uint32_t kGround = 0xFF406020;
constexpr int32_t kPuffX = 1000;
constexpr int32_t kPuffZ = 1000;

class GlMapEffectsTest : public spritetest::GlSpriteFixture {
protected:
    void SetUp() override {
        GlSpriteFixture::SetUp();
        MakeTerrain(40, 100, [](int32_t, int32_t) { return uint16_t{0}; });
        WriteDds("Graphics\\Effects\\Puff.dds", 32, 32, spritetest::Solid);
        WriteTable("gfx.csv", {"Puff,Puff.dds,32,32,0,0,0,1,1,0,0"});
        LoadGraphics();
        // A white puff of one size whose alpha drops by 10 per 6 ticks.
        WriteTable("efx.csv", {"0,Puff,Puff,100,0,0,0,240,-10,1,0"});
        LoadEffectTable();
        ASSERT_NE(EffectTable.at(0).sprite, nullptr);
        TheMap.viewQuad[0] = FixedVec2::FromInts(0, 0);
        TheMap.viewQuad[1] = FixedVec2::FromInts(2000, 0);
        TheMap.viewQuad[2] = FixedVec2::FromInts(2000, 2000);
        TheMap.viewQuad[3] = FixedVec2::FromInts(0, 2000);
        camera.SetPosition(D3DXVECTOR3(kPuffX, 0.0f, kPuffZ - 150.0f));
        camera.SetTarget(D3DXVECTOR3(kPuffX, 0.0f, kPuffZ));
        camera.SetActive();
    }
    void TearDown() override {
        FreeRunningEffects();
        FreeEffectTable();
        GlSpriteFixture::TearDown();
    }

    // The middle pixel of a frame drawing every live puff over the ground.
    uint32_t Middle() {
        const std::vector<uint32_t> pixels = Drawn([] { DrawEffects(); }, kGround);
        return At(pixels, kSize / 2, kSize / 2);
    }
    // White at the alpha (0-255) over the ground.
    static uint32_t Over(int32_t alpha) {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int32_t under = static_cast<int32_t>((kGround >> shift) & 0xFF);
            out |= static_cast<uint32_t>(under + (255 - under) * alpha / 255) << shift;
        }
        return out;
    }
    // How far a colour lies from the bare ground, summed over its channels.
    static int32_t FromGround(uint32_t colour) {
        int32_t sum = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            sum += std::abs(static_cast<int32_t>((colour >> shift) & 0xFF) -
                            static_cast<int32_t>((kGround >> shift) & 0xFF));
        }
        return sum;
    }
};

TEST_F(GlMapEffectsTest, APuffShowsAtItsPlaceAndFadesBackToTheGround) {
    EXPECT_TRUE(Close(Middle(), kGround & 0xFFFFFF, 2)) << "no puff yet";
    FixedPos ground;
    FixedPose pose{FixedVec2::FromInts(kPuffX, kPuffZ), FixedVec2::FromInts(1, 0)};
    GroundHeightAt(TheMap, ground, pose.position);
    SpawnEffect(0, pose, FixedPos::ToFloat(ground));
    const uint32_t fresh = Middle();
    EXPECT_TRUE(Close(fresh, Over(240), 3)) << std::hex << fresh;

    UpdateEffects(0);
    UpdateEffects(72); // 240 - 10 x 12
    const uint32_t half = Middle();
    EXPECT_TRUE(Close(half, Over(120), 3)) << std::hex << half;
    UpdateEffects(60); // 120 - 10 x 10
    const uint32_t faint = Middle();
    EXPECT_TRUE(Close(faint, Over(20), 3)) << std::hex << faint;
    EXPECT_LT(FromGround(faint), FromGround(half));
    EXPECT_LT(FromGround(half), FromGround(fresh));

    UpdateEffects(60);
    EXPECT_EQ(Effects.front().state, kEffectFree);
    EXPECT_TRUE(Close(Middle(), kGround & 0xFFFFFF, 2)) << "the puff is gone";
}

} // namespace
