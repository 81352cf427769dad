// Wrapped widgets on the OpenGL device (SDL's offscreen driver), read back
// from a screenshot: a selected toggle's checked face, a progress bar filled
// to its variable, and the compass turned with the camera's heading.
#include "engine/scene/QVCamera.h"
#include "game/map/BattleMap.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/gui/BindingFixture.h"
#include "tests/game/gui/GuiShot.h"

#include <cstdlib>

namespace {

// The three lower bytes are compared one by one and the top byte is ignored. A difference of
// exactly 24 still passes, such as 0x28 against 0x40.
bool Near(uint32_t pixel, uint32_t colour) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(a - b) > 24) {
            return false;
        }
    }
    return true;
}

// The badge's red and yellow, which the progress track shows.
bool Badge(uint32_t colour) {
    // Green is left out because that is where red and yellow differ; a low blue is common to both.
    return (colour >> 16) >= 0xC0 && (colour & 0xFF) < 0x50;
}

// The two faces differ by 30, 36 and 50 in their channels, all above the tolerance of 24, so no
// pixel taken for one face by its exact colour passes for the other.
constexpr uint32_t kButtonFace = 0x28345A;
constexpr uint32_t kCheckedFace = 0x46588C;
constexpr uint32_t kMarker = 0xC82828;

class WrapperScreenshotTest : public OnGlDevice<BindingTest> {
protected:
    void TearDown() override {
        // The camera is a local of the test body and is gone by now, so the map's pointer is
        // cleared before the base class tears the rest down.
        TheMap.camera = nullptr;
        OnGlDevice<BindingTest>::TearDown();
    }
    std::vector<uint32_t> Shot() { return GuiShot(dir.path()); }
    static uint32_t At(const std::vector<uint32_t>& shot, int x, int y) {
        // The shot is stored row by row, kShotWidth pixels each.
        return shot[static_cast<size_t>(y * kShotWidth + x)];
    }
    // Marker pixels in the rows [top, bottom) of the widget's middle third.
    static int MarkerCount(const std::vector<uint32_t>& shot, const MyGUI::IntCoord& at, int top,
                           int bottom) {
        int count = 0;
        for (int y = at.top + top; y < at.top + bottom; ++y) {
            // For a 64 wide widget this covers x from 21 up to 42, 21 columns, so a band of 16
            // rows has 336 pixels.
            for (int x = at.left + at.width / 3; x < at.left + 2 * at.width / 3; ++x) {
                count += Near(At(shot, x, y), kMarker) ? 1 : 0;
            }
        }
        return count;
    }
};

} // namespace

TEST_F(WrapperScreenshotTest, ToggleAndProgressBarShowTheirVariables) {
    variables.SetNumber("#on", 1);
    variables.SetNumber("#off", 0);
    // The full value comes from the same name with "MAX" added, so 30 of 60 fills half the bar.
    variables.SetNumber("#prog", 30);
    variables.SetNumber("#progMAX", 60);
    Open(PanelXml(
        {},
        WidgetXml("Button", "Button", "10 10 64 32", "On", {{"OnCheck", "#on"}}) +
            WidgetXml("Button", "Button", "90 10 64 32", "Off", {{"OnCheck", "#off"}}) +
            WidgetXml("ProgressBar", "ProgressBar", "10 60 204 16", "Bar", {{"OnProg", "#prog"}}),
        "100 100 300 200"));
    RegisterGuiDrawing();
    const std::vector<uint32_t> shot = Shot();

    const MyGUI::IntCoord on = Find("On")->getAbsoluteCoord();
    const MyGUI::IntCoord off = Find("Off")->getAbsoluteCoord();
    EXPECT_TRUE(Near(At(shot, on.left + 32, on.top + 16), kCheckedFace));
    EXPECT_TRUE(Near(At(shot, off.left + 32, off.top + 16), kButtonFace));

    // The track place is inset by 2 pixels: 200 wide, half of it filled.
    const MyGUI::IntCoord bar = Find("Bar")->getAbsoluteCoord();
    const int y = bar.top + bar.height / 2;
    int filled = 0;
    // The scan runs over the whole widget, the 2 pixel borders included, and the count still has
    // to be half of 200.
    for (int x = bar.left; x < bar.right(); ++x) {
        filled += Badge(At(shot, x, y)) ? 1 : 0;
    }
    EXPECT_NEAR(filled, 100, 1);
    EXPECT_TRUE(Badge(At(shot, bar.left + 3, y)));
    // The track starts at 2 and its filled half ends at 102, so 3 lies just inside the fill and
    // 104 just past it.
    EXPECT_FALSE(Badge(At(shot, bar.left + 104, y)));
}

TEST_F(WrapperScreenshotTest, CompassTurnsHalfAWayAtTheOppositeHeading) {
    Quorvane::QVCamera camera;
    TheMap.camera = &camera;
    SLayout& layout = Open(PanelXml({},
                                    WidgetXml("ImageBox", "VuxCompass", "0 0 64 80", "Compass",
                                              {{"QKVSpecial", "Compass"}, {"QKVUpdate", "1"}}),
                                    "100 100 300 200"));
    RegisterGuiDrawing();
    const MyGUI::IntCoord at = Find("Compass")->getAbsoluteCoord();
    ASSERT_EQ(at.width, 64);
    // The layout asks for 80 but the compass comes out 64 high. The test stops here otherwise, as
    // the rows checked below assume a 64 pixel square.
    ASSERT_EQ(at.height, 64);

    camera.rotation.y = 90.0f;
    // The new heading reaches the picture through the frame update, so it has to run before each
    // shot.
    layout.FrameUpdate();
    std::vector<uint32_t> shot = Shot();
    // The bands mirror each other about the middle at 32: 64 - 6 = 58 and 64 - 22 = 42. A marker
    // in one moves to the other after half a turn.
    EXPECT_GT(MarkerCount(shot, at, 6, 22), 200) << "unturned: the marker is at the top";
    EXPECT_EQ(MarkerCount(shot, at, 42, 58), 0);

    // 270 is 180 degrees on from the heading at which the compass stands unturned.
    camera.rotation.y = 270.0f;
    layout.FrameUpdate();
    shot = Shot();
    EXPECT_EQ(MarkerCount(shot, at, 6, 22), 0);
    EXPECT_GT(MarkerCount(shot, at, 42, 58), 200) << "half a turn: the marker is at the bottom";
}
