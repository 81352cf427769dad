// The multiplayer session window on the OpenGL device (SDL's offscreen
// driver), read back from a screenshot: the player list draws one row per
// player the session lists, its fields in the two columns, and nothing below.
#include "game/gui/SLayout.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/app/gui/GuiFixture.h"
#include "tests/support/ScreenshotPixels.h"

namespace {

constexpr int kSessionShotWidth = 1024;
constexpr int kSessionShotHeight = 768;
constexpr int kLineHeight = 20;   // the list skin's line height
constexpr int kListInset = 2;     // the list skin's client offset
constexpr int kHeaderHeight = 20; // the column headers above the rows
constexpr int kFirstColumn = 180; // the player column's width in the layout

class MultiplayerScreenshotTest : public OnGlDevice<GuiTest> {
protected:
    // One engine frame with the GUI, read back as 0xRRGGBB, rows top first.
    std::vector<uint32_t> Shot() {
        static int number = 0;
        const std::string prefix = "session" + std::to_string(++number) + "_";
        QV.NewFrame();
        QV.RenderFrame();
        std::vector<uint32_t> pixels =
            ScreenshotPixels(dir.path(), prefix, kSessionShotWidth, kSessionShotHeight);
        QV.Flip();
        return pixels;
    }
    // Pixels of the list's text colour (light on the dark list) in row
    // `line` between the horizontal offsets `from` and `to` of the list.
    static int TextPixels(const std::vector<uint32_t>& shot, const MyGUI::IntCoord& list, int line,
                          int from, int to) {
        int count = 0;
        const int top = list.top + kListInset + kHeaderHeight + line * kLineHeight;
        for (int y = top; y < top + kLineHeight && y < list.bottom() - kListInset; ++y) {
            for (int x = list.left + from; x < list.left + to; ++x) {
                const uint32_t pixel = shot[static_cast<size_t>(y * kSessionShotWidth + x)];
                count += ((pixel >> 16) & 0xFF) > 160 && ((pixel >> 8) & 0xFF) > 160 ? 1 : 0;
            }
        }
        return count;
    }
    static int Player(const std::vector<uint32_t>& shot, const MyGUI::IntCoord& list, int line) {
        return TextPixels(shot, list, line, kListInset, kFirstColumn);
    }
    static int Officer(const std::vector<uint32_t>& shot, const MyGUI::IntCoord& list, int line) {
        return TextPixels(shot, list, line, kFirstColumn + 4, list.width - kListInset);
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
        EXPECT_EQ(Player(empty, list, line) + Officer(empty, list, line), 0) << "line " << line;

    // The host lists the players as the session does, through the registry:
    // name and share, then the officer (here the address) after a backslash.
    const std::string host = "Hana(100)<host>\\127.0.0.1|6500";
    const std::string joiner = "Ann(100)\\127.0.0.1|40000";
    registry.AddWidgetItem("&listplyrs", "0", &host);
    registry.AddWidgetItem("&listplyrs", "1", &joiner);
    const std::vector<uint32_t> two = Shot();
    for (int line = 0; line < 2; ++line) {
        EXPECT_GT(Player(two, list, line), 40) << "line " << line;
        EXPECT_GT(Officer(two, list, line), 40) << "line " << line;
    }
    for (int line = 2; line < 6; ++line)
        EXPECT_EQ(Player(two, list, line) + Officer(two, list, line), 0) << "line " << line;
}
