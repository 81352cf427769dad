// A division holding an objective, drawn on the OpenGL device and read back
// by pixels: frame 15 of its flag-effect sprite shows above it.
#include "game/battle/MapLocation.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitDraw.h"
#include "tests/game/map/GlSpriteFixture.h"

#include <algorithm>

namespace {

using spritetest::kGreen;
using spritetest::kRed;

// The division has one man at the origin and holds a location whose holder is its own id, 3. The
// test renders it, then changes only the camera height or that holder, so a change in the red
// pixels comes from one cause.
class GlDivisionMarkTest : public spritetest::GlSpriteFixture {
protected:
    void SetUp() override {
        GlSpriteFixture::SetUp();
        // Sixteen 32 x 32 frames, four a row: frame 15 red, the others green.
        WriteDds("Graphics\\Misc\\Marks.dds", 128, 128,
                 [](int32_t x, int32_t y) { return x >= 96 && y >= 96 ? kRed : kGreen; });
        WriteTable("gfx.csv", {"Marks,Marks.dds,32,32,0,0,0,1,16,0,0"});
        LoadGraphics();
        marks = FindSprite("Graphics\\Misc\\", "Marks", false);
        // A fatal failure here keeps the test body from running, and that body dereferences marks.
        ASSERT_NE(marks, nullptr);
        division.m_men.resize(1);
        division.m_men[0].pose = {FixedVec2{}, FixedVec2::FromInts(0, 1)};
        division.m_id = 3;
        division.m_flagEffectSprite = marks;
        auto location = std::make_unique<MapLocation>();
        location->active = true;
        location->holderArmy = 1;
        location->holderCommander = division.m_id;
        locations.locations.push_back(std::move(location));
        // The global points into this fixture, so TearDown has to clear it before the set goes
        // away with the fixture.
        TheMapLocations = &locations;
        UnitDisplay.flagsOn = true;
    }
    void TearDown() override {
        UnitDisplay = UnitDisplayState{};
        TheMapLocations = nullptr;
        GlSpriteFixture::TearDown();
    }
    // The division drawn with the camera 150 units off, level with `height`.
    std::vector<uint32_t> DrawnAt(float height) {
        // Camera and target share one height, so the view is horizontal and whatever stands at
        // that height over the origin falls in the middle of the picture.
        camera.SetPosition(D3DXVECTOR3(0.0f, height, -150.0f));
        camera.SetTarget(D3DXVECTOR3(0.0f, height, 0.0f));
        camera.SetActive();
        return Drawn([&] { division.Render(0); });
    }
    static int32_t Count(const std::vector<uint32_t>& pixels, uint32_t colour) {
        return static_cast<int32_t>(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) {
            return Close(p, colour & 0xFFFFFF, 2);
        }));
    }

    GfxSprite* marks = nullptr;
    CUnitDiv division;
    MapLocationSet locations;
};

TEST_F(GlDivisionMarkTest, FrameFifteenStandsAboveAHoldingDivision) {
    // With 32-pixel frames this is 5 * 32 + 50 = 210 units above the ground.
    const float raised = 5.0f * static_cast<float>(marks->frameHeight) + 50.0f;
    std::vector<uint32_t> pixels = DrawnAt(raised);
    EXPECT_TRUE(Close(At(pixels, 32, 32), 0xFF0000, 2)) << std::hex << At(pixels, 32, 32);
    EXPECT_EQ(Count(pixels, kGreen), 0) << "only frame 15";
    // Seen from height 0, red would mean that the mark had been drawn at ground level instead of
    // 210 units up.
    EXPECT_EQ(Count(DrawnAt(0.0f), kRed), 0) << "nothing at the division's feet";
    // The location stays active with an army holding it, but its commander is now id 4, so the
    // match with the division alone decides.
    locations.locations[0]->holderCommander = division.m_id + 1;
    EXPECT_EQ(Count(DrawnAt(raised), kRed), 0) << "not holding: no mark";
}

} // namespace
