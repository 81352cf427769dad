// The command map drawn on the OpenGL device over the whole 64 x 64 target
// (100 map units a pixel) and read back by pixels: the minimap picture
// stretched under the markers, the player's own unit and a pending waypoint
// from the icon sheet that the screen's icon widget hands over. Every icon
// frame of the test sheet is a colour of its own.
#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/screens/widgets/ScrMap.h"
#include "game/screens/widgets/ScreenWidgetFactory.h"
#include "tests/game/units/DrawnUnitsFixture.h"

namespace {

using namespace unittest;

// Edge in pixels of one cell of the 64 x 64 sheet, which gives eight frames a row: frame 13 is
// column 5 of row 1.
constexpr int32_t kIcon = 8;
constexpr uint32_t kMinimap = 0x20A040;

// The blue step of 3 alone keeps the 64 frames distinct, and blue stays positive down to 200 - 63
// * 3 = 11. Red and green wrap at 256: frame 13 gives 13 * 37 + 40 = 521, so red 9, with green 179
// and blue 161.
uint32_t FrameColour(int32_t frame) {
    return static_cast<uint32_t>(((frame * 37 + 40) & 0xFF) << 16 |
                                 ((frame * 91 + 20) & 0xFF) << 8 | ((200 - frame * 3) & 0xFF));
}

// Allows each channel to be off by 3 and ignores the alpha byte. Neighbouring frames differ by
// just 3 in blue, so it is their red and green that tell them apart here.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -3 || d > 3)
            return false;
    }
    return true;
}

class GlMapWidgetTest : public DrawnUnitsFixture {
protected:
    GlMapWidgetTest() : DrawnUnitsFixture("gl") {}
    void SetUp() override {
        DrawnUnitsFixture::SetUp();
        WriteDds("Graphics/Screens/Icons.dds", 64, 64, [](int32_t x, int32_t y) {
            return 0xFF000000u | FrameColour((y / kIcon) * 8 + x / kIcon);
        });
        WriteDds("Maps/Mini.dds", 32, 32, [](int32_t, int32_t) { return 0xFF000000u | kMinimap; });
        QV.graphics.SetClip(0, 0, kSize - 1, kSize - 1);
        // 6400 units over 64 pixels make the 100 units a pixel that the positions below rely on.
        MapSize = 6400;
        TheMap.minimapFile = "Mini.dds";
        // Parks the roster off the map so that no other marker covers a pixel the test reads; the
        // test then brings its own unit back.
        for (CUnit* unit : TheUnitList.roster)
            unit->m_men[0].pose.position = FixedVec2::FromInts(-100, -100);
    }
    void TearDown() override {
        screens.clear();
        GfxSprite::FreeFrames(&minimap);
        GfxSprite::FreeFrames(&sheet);
        TheMap.minimapFile.clear();
        MapSize = 0;
        TheUnitList.currentUnitId = -1;
        DrawnUnitsFixture::TearDown();
    }

    std::vector<std::unique_ptr<ScrScreen>> screens;
    GfxSprite minimap;
    GfxSprite sheet;
};

TEST_F(GlMapWidgetTest, MinimapOwnUnitAndPendingWaypoint) {
    FindOption("difficulty")->value = 0;
    ScreenRowReader reader(screens);
    reader.ReadRow("NEW,cmap,,,,0,0,0,64,64,0,0,,,", "gl.csv", 1);
    reader.ReadRow("MAPICONS,i,Icons.dds,,,0,22,2,8,8,0,0,,,", "gl.csv", 2);
    reader.ReadRow("CMDMAP,m,,,,0,0,0,64,64,32,32,,,", "gl.csv", 3);
    ScrScreen& screen = *screens.back();
    CScrObj& icons = *screen.widgets[1];
    auto& map = static_cast<CScrCmdMap&>(*screen.widgets[2]);
    // Widgets follow the order of the rows after NEW, from index 1, so moving a row breaks the
    // casts above.
    for (const auto& widget : screen.widgets)
        widget->Update();
    std::string picture;
    ASSERT_TRUE(map.GraphicName(picture));
    ASSERT_EQ(picture, "Mini.dds");
    ASSERT_TRUE(map.LoadGraphic(&minimap, "MINI.DDS"));
    ASSERT_TRUE(icons.LoadGraphic(&sheet, "ICONS.DDS"));
    // The icon widget is off and is never drawn itself; the map takes its marker frames from this
    // sheet.
    icons.sprite = &sheet;

    CUnit& own = *Unit(2);
    own.m_men[0].pose.position = FixedVec2::FromInts(1600, 1600);
    // Unequal coordinates expose the axis swap: map y 4800 becomes column 48 and map x 1600 row
    // 16.
    map.points = {FixedVec2::FromInts(1600, 4800)};

    QV.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    QV.device->BeginScene();
    QV.spriteEffectOn = 0;
    ASSERT_FALSE(icons.IsOn(0));
    map.DrawSprite(40.0f, &minimap, nullptr);
    map.DrawContents(20.0f, 0, nullptr, nullptr);
    QV.RenderAlphaPolys(1);
    QV.device->EndScene();
    const std::vector<uint32_t> pixels = Pixels();

    EXPECT_TRUE(Near(At(pixels, 16, 16), FrameColour(13)))
        << "the player's own unit: " << std::hex << At(pixels, 16, 16);
    EXPECT_TRUE(Near(At(pixels, 48, 16), FrameColour(14)))
        << "the waypoint, screen right being map y: " << std::hex << At(pixels, 48, 16);
    // Two of these points lie near corners, beyond the picture's own 32 pixels, so they match only
    // if it is stretched.
    for (const auto& [x, y] : {std::pair{40, 48}, {4, 60}, {60, 4}})
        EXPECT_TRUE(Near(At(pixels, x, y), kMinimap))
            << "the minimap at " << x << "," << y << ": " << std::hex << At(pixels, x, y);
}

} // namespace
