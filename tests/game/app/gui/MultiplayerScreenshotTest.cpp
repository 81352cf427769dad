// The multiplayer session window on the OpenGL device (SDL's offscreen
// driver), read back from a screenshot: the player list draws one line of
// text per player the session lists, and nothing below them.
#include "game/gui/SLayout.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/app/gui/GuiFixture.h"
#include "tests/support/ScreenshotPixels.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kLineHeight = 20; // the list skin's line height
constexpr int kListInset = 2;   // the list skin's client offset

class MultiplayerScreenshotTest : public OnGlDevice<GuiTest> {
protected:
    // One engine frame with the GUI, read back as 0xRRGGBB, rows top first.
    std::vector<uint32_t> Shot() {
        static int number = 0;
        const std::string prefix = "session" + std::to_string(++number) + "_";
        QV.NewFrame();
        QV.RenderFrame();
        std::vector<uint32_t> pixels = ScreenshotPixels(dir.path(), prefix, kWidth, kHeight);
        QV.Flip();
        return pixels;
    }
    // Pixels of the list's text colour (light on the dark list) in list line
    // `line`, clear of the scroll bar.
    static int TextPixelsInLine(const std::vector<uint32_t>& shot, const MyGUI::IntCoord& list,
                                int line) {
        int count = 0;
        const int top = list.top + kListInset + line * kLineHeight;
        for (int y = top; y < top + kLineHeight && y < list.bottom() - kListInset; ++y) {
            for (int x = list.left + kListInset; x < list.right() - 20; ++x) {
                const uint32_t pixel = shot[static_cast<size_t>(y * kWidth + x)];
                count += ((pixel >> 16) & 0xFF) > 160 && ((pixel >> 8) & 0xFF) > 160 ? 1 : 0;
            }
        }
        return count;
    }
};

} // namespace

TEST_F(MultiplayerScreenshotTest, TheHostsSessionWindowListsTwoPlayersLineByLine) {
    LayoutRegistry& registry = StartGui();
    RegisterGuiDrawing();
    registry.SwitchLayout("MultiplayerSession");
    const SLayout& session = *Manager().layouts.front();
    ASSERT_EQ(session.fileName, "MultiplayerSession.layout");
    const MyGUI::IntCoord list = session.FirstRoot()->findWidget("Players")->getAbsoluteCoord();
    const std::vector<uint32_t> empty = Shot();
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(TextPixelsInLine(empty, list, line), 0) << "line " << line;

    // The host lists the players as the session does, through the registry.
    const std::string host = "Hana(100)";
    const std::string joiner = "Ann(100)";
    registry.AddWidgetItem("&listplyrs", "0", &host);
    registry.AddWidgetItem("&listplyrs", "1", &joiner);
    const std::vector<uint32_t> two = Shot();
    EXPECT_GT(TextPixelsInLine(two, list, 0), 40);
    EXPECT_GT(TextPixelsInLine(two, list, 1), 40);
    for (int line = 2; line < 7; ++line)
        EXPECT_EQ(TextPixelsInLine(two, list, line), 0) << "line " << line;
}
