// The map overlays drawn on the OpenGL device into a 64 x 64 widget (100 map
// units a pixel) and read back by pixels: every icon frame of the test sheet
// is a colour of its own.
#include "game/battle/OrderOverlays.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"
#include "tests/game/units/DrawnUnitsFixture.h"

namespace {

using namespace unittest;

constexpr int32_t kIcon = 8;
constexpr uint32_t kBlack = 0x000000;

// Blue falls by 3 a frame, from 200 at frame 0 to 11 at frame 63, so it never wraps and no two
// frames of the sheet share a colour. Red and green wrap at 256 and keep neighbours far apart:
// frame 13 gives red 521 - 512 = 9, green 1203 - 1024 = 179 and blue 161.
uint32_t FrameColour(int32_t frame) {
    return static_cast<uint32_t>(((frame * 37 + 40) & 0xFF) << 16 |
                                 ((frame * 91 + 20) & 0xFF) << 8 | ((200 - frame * 3) & 0xFF));
}

class GlMapOverlayTest : public DrawnUnitsFixture {
protected:
    GlMapOverlayTest() : DrawnUnitsFixture("gl") {}
    void SetUp() override {
        DrawnUnitsFixture::SetUp();
        // The sheet holds 8 x 8 icons counted along the rows, so pixel 40,8 lies in row 1, column
        // 5, which is frame 13.
        WriteDds("Graphics/Misc/Icons.dds", 64, 64, [](int32_t x, int32_t y) {
            return 0xFF000000u | FrameColour((y / kIcon) * 8 + x / kIcon);
        });
        // With 22 frames to a side, the second army's icons start at frame 22, and its kind 4 is
        // frame 26.
        GfxSprite::InitScreenSprite(&sheet, "Icons.dds", kIcon, kIcon, 22, 2);
        ASSERT_TRUE(GfxSprite::Load(&sheet, "Graphics\\Misc\\"));
        QV.graphics.SetClip(0, 0, kSize - 1, kSize - 1);
        MapSize = 6400;
        // Every unit starts off the map, so only those a test puts back can leave pixels in the
        // widget.
        for (CUnit* unit : TheUnitList.roster)
            unit->m_men[0].pose.position = FixedVec2::FromInts(-100, -100);
    }
    // The sheet's frames are freed before the base fixture is taken down, and the globals that the
    // tests change are put back.
    void TearDown() override {
        GfxSprite::FreeFrames(&sheet);
        MapSize = 0;
        TheUnitList.currentUnitId = -1;
        DrawnUnitsFixture::TearDown();
    }
    static void Put(CUnit& unit, int32_t x, int32_t y) {
        unit.m_men[0].pose.position = FixedVec2::FromInts(x, y);
    }
    // Clears to the ground colour and runs one overlay pass over it, so any pixel still equal to
    // kGround was not drawn on. RenderAlphaPolys has to come after the overlays and before
    // EndScene, and the pixels are read last.
    std::vector<uint32_t> Overlays() {
        OrderOverlayRequest request;
        request.icons = &sheet;
        request.widget = {0, 0, kSize, kSize};
        request.depth = 20.0f;
        request.mouse = {-1, -1};
        std::string tip;
        SpriteRect tipRect;
        QV.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | kGround, 1.0f, 0);
        QV.device->BeginScene();
        // Screen widgets draw after the world, with the sprite effect off.
        QV.spriteEffectOn = 0;
        TheUnitList.DrawOrderOverlays(request, tip, tipRect);
        QV.RenderAlphaPolys(1);
        QV.device->EndScene();
        return Pixels();
    }
    // Compares red, green and blue within 3 steps each and ignores alpha. The channels are cast to
    // int first, because an unsigned difference could not go below zero.
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d =
                static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d < -3 || d > 3)
                return false;
        }
        return true;
    }

    GfxSprite sheet;
};

TEST_F(GlMapOverlayTest, IconsSitAtTheirUnitsAndTheObjectiveBoxIsOutlined) {
    FindOption("difficulty")->value = 0;
    CUnit& own = *Unit(2);
    CUnit& friendUnit = *Unit(3);
    CUnit& enemy = *Unit(4);
    // The cast is to a reference, so a unit 1 that is no brigade throws here instead of giving a
    // null pointer.
    auto& brigade = dynamic_cast<CUnitBrig&>(*Unit(1));
    Put(own, 1600, 1600);
    // Map x runs down the widget and map y across it: 1600, 4800 at 100 units a pixel is pixel
    // 48,16.
    Put(friendUnit, 1600, 4800);
    Put(enemy, 4800, 4800);
    Put(brigade, 3200, 3200);
    // The destination is the brigade's own place, so the marker, frame 14, is what shows at 32,32
    // over the brigade's icon.
    brigade.m_destination.position = FixedVec2::FromInts(3200, 3200);
    brigade.m_taskKind = 5;
    brigade.m_taskPoint = FixedVec2::FromInts(4800, 1600);
    TheMap.cameraGround = FixedVec2::FromInts(1600, 1600);
    TheUnitList.currentUnitId = brigade.m_id;
    enemy.m_seen = false;
    const std::vector<uint32_t> pixels = Overlays();
    struct Case {
        int32_t x;
        int32_t y;
        int32_t frame;
        const char* what;
    };
    const Case cases[] = {
        {16, 16, 13, "the player's own unit"},
        {48, 16, 4, "a regiment the player may not command"},
        {48, 48, 22 + 4, "an unseen enemy at level 0: real icon, true place"},
        {32, 32, 14, "the current unit's destination marker"},
        {16, 48, 16, "the objective box"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(At(pixels, c.x, c.y), FrameColour(c.frame)))
            << c.what << ": " << std::hex << At(pixels, c.x, c.y) << " wanted "
            << FrameColour(c.frame);
    // The objective box's icon covers 12..19 x 44..51; its outline is grown
    // by 3 pixels on every side.
    for (const auto& [x, y] : {std::pair{9, 48}, {23, 48}, {16, 41}, {16, 55}})
        EXPECT_EQ(At(pixels, x, y), kBlack) << x << "," << y;
    // One pixel inside the outline the ground still shows, so the line is one pixel thick and the
    // gap to the icon is not filled. The last point lies on the bottom line's row but past its
    // right end at 23.
    for (const auto& [x, y] : {std::pair{10, 48}, {22, 48}, {16, 42}, {30, 55}})
        EXPECT_EQ(At(pixels, x, y), kGround) << x << "," << y;
    EXPECT_EQ(At(pixels, 40, 8), kGround) << "nothing where no unit stands";
}

} // namespace
