// The log-on window drawn on the OpenGL device (SDL's offscreen driver) and
// read back from a screenshot: a typed password shows only as mask
// characters, and the remember tick shows its state.
#include "game/app/shared/LayoutRegistry.h"
#include "game/gui/SLayout.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/app/gui/GuiFixture.h"
#include "tests/game/gui/GuiShot.h"

#include <MyGUI_InputManager.h>

namespace {

// These helpers work on the front layout's first root only, so SwitchLayout has to run before Find
// is used. Clicks and keys go through the GUI manager's inject calls, the same path real input
// takes, rather than setting widget state directly.
class LobbyWindowsShot : public OnGlDevice<GuiTest> {
protected:
    static MyGUI::Widget* Find(const std::string& name) {
        return Manager().layouts.front()->FirstRoot()->findWidget(name);
    }
    static void Click(MyGUI::Widget* widget) {
        const MyGUI::IntCoord at = widget->getAbsoluteCoord();
        const int32_t x = at.left + at.width / 2;
        const int32_t y = at.top + at.height / 2;
        Manager().InjectMouseMove(x, y, 0);
        Manager().InjectMousePress(x, y, 0);
        Manager().InjectMouseRelease(x, y, 0);
    }
    static void Type(const std::string& name, const std::string& text) {
        Click(Find(name));
        for (char c : text) {
            Manager().InjectKeyPress(0, static_cast<uint16_t>(c));
            Manager().InjectKeyRelease(0);
        }
    }
    // The pixels of the widget's place, rows top first.
    static std::vector<uint32_t> Block(const std::vector<uint32_t>& shot, const std::string& name) {
        // Both loops stop before the right and bottom edge, so the block has width times height
        // pixels. The index takes the shot as kShotWidth pixels to a row.
        const MyGUI::IntCoord at = Find(name)->getAbsoluteCoord();
        std::vector<uint32_t> block;
        for (int y = at.top; y < at.bottom(); ++y)
            for (int x = at.left; x < at.right(); ++x)
                block.push_back(shot[static_cast<size_t>(y * kShotWidth + x)]);
        return block;
    }
    // Only the common length is compared, so blocks of different sizes could count as equal. The
    // test asserts equal sizes before it relies on a count of 0.
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += a[i] != b[i] ? 1 : 0;
        return count;
    }

    std::string scratch;
};

} // namespace

TEST_F(LobbyWindowsShot, PasswordShowsMaskedAndTheTickItsState) {
    StartGui();
    App.layoutRegistry->SwitchLayout("LobbyLogon");
    RegisterGuiDrawing();
    // The unmasked name box gets three asterisks as the reference picture for a masked "abc". Both
    // texts need the same length for their pixels to match.
    Type("Name", "***");
    Type("Password", "abc");
    // Focus is dropped and the pointer moved to the corner so that neither a caret nor a hovered
    // look gets into the pixels compared.
    MyGUI::InputManager::getInstance().resetKeyFocusWidget();
    Manager().InjectMouseMove(0, 0, 0);
    ASSERT_EQ(variables.GetText("$lobbypass", scratch), "abc");

    const std::vector<uint32_t> unticked = GuiShot(dir.path());
    const std::vector<uint32_t> typedName = Block(unticked, "Name");
    const std::vector<uint32_t> password = Block(unticked, "Password");
    // Nothing is typed into this box, so it shows how an empty password box is drawn.
    const std::vector<uint32_t> empty = Block(unticked, "PasswordCheck");
    ASSERT_EQ(typedName.size(), password.size());
    EXPECT_GT(Differing(password, empty), 20) << "the password is drawn";
    EXPECT_EQ(Differing(password, typedName), 0) << "as the mask characters only";

    Click(Find("Remember"));
    // With the pointer back in the corner both shots are taken under the same conditions, which
    // leaves the tick as the difference.
    Manager().InjectMouseMove(0, 0, 0);
    EXPECT_EQ(variables.GetNumber("#lobbysavepass"), 1);
    const std::vector<uint32_t> ticked = GuiShot(dir.path());
    EXPECT_GT(Differing(Block(unticked, "Remember"), Block(ticked, "Remember")), 20);
}
