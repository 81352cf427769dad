// The main menu on the OpenGL device (SDL's offscreen driver), read back from
// a screenshot: a skin picture drawn texel for texel, the title's glyphs in
// the title's rectangle, and a message box fading in over the held clock.
#include "game/app/gui/Message.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "game/gui/SLayout.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/app/gui/GuiFixture.h"
#include "tests/support/ScreenshotPixels.h"

namespace {

constexpr int kGuiShotWidth = 1024;
constexpr int kGuiShotHeight = 768;
constexpr uint32_t kBadgeRed = 0xC82828;
constexpr uint32_t kBadgeYellow = 0xF0DC3C;
constexpr uint32_t kBoxColour = 0x5A4628;

class GuiScreenshotTest : public OnGlDevice<GuiTest> {
protected:
    // One engine frame with the GUI, read back as 0xRRGGBB, rows top first.
    std::vector<uint32_t> Shot() {
        static int number = 0;
        const std::string prefix = "menu" + std::to_string(++number) + "_";
        QV.NewFrame();
        QV.RenderFrame();
        std::vector<uint32_t> pixels =
            ScreenshotPixels(dir.path(), prefix, kGuiShotWidth, kGuiShotHeight);
        QV.Flip();
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<size_t>(y * kGuiShotWidth + x)];
    }
};

} // namespace

TEST_F(GuiScreenshotTest, MainMenuShowsItsSkinTexelForTexelAndItsTitle) {
    LayoutRegistry& registry = StartGui();
    RegisterGuiDrawing();
    registry.SwitchLayout("mainmenu");
    const SLayout& menu = *Manager().layouts.front();
    const std::vector<uint32_t> shot = Shot();

    const MyGUI::IntCoord badge = menu.FirstRoot()->findWidget("Badge")->getAbsoluteCoord();
    int wrong = 0;
    for (int y = 0; y < badge.height; ++y) {
        for (int x = 0; x < badge.width; ++x) {
            const uint32_t expected = (x / 4 + y / 4) % 2 == 0 ? kBadgeRed : kBadgeYellow;
            wrong += At(shot, badge.left + x, badge.top + y) == expected ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);

    const MyGUI::IntCoord title = menu.FirstRoot()->findWidget("Title")->getAbsoluteCoord();
    int glyphs = 0;
    int outside = 0;
    for (int y = 0; y < kGuiShotHeight; ++y) {
        for (int x = 0; x < kGuiShotWidth; ++x) {
            const bool white = At(shot, x, y) == 0xFFFFFF;
            const bool inside =
                x >= title.left && x < title.right() && y >= title.top && y < title.bottom();
            (inside ? glyphs : outside) += white ? 1 : 0;
        }
    }
    EXPECT_GT(glyphs, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(GuiScreenshotTest, AMessageBoxFadesIn) {
    LayoutRegistry& registry = StartGui();
    RegisterGuiDrawing();
    registry.SwitchLayout("mainmenu");
    MyGUI::Message* box = tools::MsgBoxMgr::getInstance().OpenBox({}, "Fading", MessageBoxOk);
    ASSERT_NE(box, nullptr);
    const MyGUI::IntCoord window = box->getMainWidget()->getAbsoluteCoord();
    const int x = window.left + window.width / 8; // clear of the text and the edges
    const int y = window.top + window.height / 2;
    const uint32_t under = At(Shot(), x, y);
    EXPECT_NE(under, kBoxColour);

    plat::HoldTickCount(100150);
    const uint32_t halfway = At(Shot(), x, y);
    EXPECT_NE(halfway, under);
    EXPECT_NE(halfway, kBoxColour);

    plat::HoldTickCount(102000);
    Shot();
    EXPECT_EQ(At(Shot(), x, y), kBoxColour);
}
