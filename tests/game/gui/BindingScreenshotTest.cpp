// Grid cells and the tool-tip window on the OpenGL device (SDL's offscreen
// driver), read back from a screenshot: the badge skin fills exactly the
// rectangles the binding computed.
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/gui/BindingFixture.h"
#include "tests/game/gui/GuiShot.h"

namespace {

constexpr int kWidth = kShotWidth;

// The badge's red and yellow, and the blends of the two that stretching it
// filters in: strong red, little blue.
bool Badge(uint32_t colour) {
    return (colour >> 16) >= 0xC0 && (colour & 0xFF) < 0x50;
}

class BindingScreenshotTest : public OnGlDevice<BindingTest> {
protected:
    std::vector<uint32_t> Shot() { return GuiShot(dir.path()); }
    // Badge pixels inside the rectangle and in the ring `ring` pixels wide around it.
    static std::pair<int, int> BadgeCount(const std::vector<uint32_t>& shot,
                                          const MyGUI::IntCoord& at, int ring) {
        int inside = 0;
        int around = 0;
        for (int y = at.top - ring; y < at.bottom() + ring; ++y) {
            for (int x = at.left - ring; x < at.right() + ring; ++x) {
                const bool in = x >= at.left && x < at.right() && y >= at.top && y < at.bottom();
                (in ? inside : around) += Badge(shot[static_cast<size_t>(y * kWidth + x)]) ? 1 : 0;
            }
        }
        return {inside, around};
    }
};

} // namespace

TEST_F(BindingScreenshotTest, GridCellAndTipAreDrawnWhereTheNumbersSay) {
    WriteGameFile("Base/Layout/Tip.layout",
                  "<MyGUI type=\"Layout\" version=\"3.2.0\">" +
                      WidgetXml("Widget", "VuxBadge", "0 0 120 40", "Tip", {},
                                WidgetXml("TextBox", "TextBox", "0 0 0 0", "text_Name", {}) +
                                    WidgetXml("EditBox", "VuxPanel", "0 0 0 0", "text_Desc", {}),
                                "ToolTip") +
                      "</MyGUI>");
    const std::string cell =
        WidgetXml("Widget", "VuxBadge", "0 0 5 5", "Cell", {{"QKVGrid", "2 1"}});
    SLayout& layout = Open(PanelXml(
        {{"ToolTip", "Tip"}},
        WidgetXml("Widget", "VuxPanel", "0 0 100 60", "Grid", {{"QKVGridSize", "3 2"}}, cell) +
            WidgetXml("Button", "Button", "0 70 20 20", "Tipped", {{"QKVTip", "Charge"}}),
        "100 100 300 200"));
    RegisterGuiDrawing();
    ASSERT_NE(layout.toolTip, nullptr);
    Manager().InjectMouseMove(1019, 763, 0);
    MyGUI::Widget* tipped = Find("Tipped");
    tipped->eventToolTip(tipped,
                         MyGUI::ToolTipInfo(MyGUI::ToolTipInfo::Show, MyGUI::ITEM_NONE, {}));
    const std::vector<uint32_t> shot = Shot();

    const MyGUI::IntCoord cellAt = Find("Cell")->getAbsoluteCoord();
    EXPECT_EQ(cellAt, MyGUI::IntCoord(170, 131, 29, 29));
    const auto [cellInside, cellAround] = BadgeCount(shot, cellAt, 2);
    EXPECT_EQ(cellInside, 29 * 29);
    EXPECT_EQ(cellAround, 0);

    const MyGUI::IntCoord tip = layout.toolTip->getMainWidget()->getAbsoluteCoord();
    EXPECT_EQ(tip.right(), 1009);
    EXPECT_EQ(tip.bottom(), 753);
    const auto [tipInside, tipAround] = BadgeCount(shot, tip, 2);
    EXPECT_GE(tipInside, tip.width * tip.height * 95 / 100)
        << "stretching blends a few pixels out of the badge colours";
    EXPECT_EQ(tipAround, 0);
}
