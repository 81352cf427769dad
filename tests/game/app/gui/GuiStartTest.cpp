// The GUI starting on the memory device over the game's layout folder and
// drawing the main menu at the end of an engine frame.
#include "game/app/gui/GuiRenderManager.h"
#include "game/app/gui/Message.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "game/gui/SLayout.h"
#include "tests/game/app/gui/GuiFixture.h"

#include <MyGUI_Gui.h>
#include <MyGUI_TextBox.h>

TEST_F(GuiTest, MainMenuOpensTranslatedAndDrawsAtTheEndOfTheFrame) {
    LayoutRegistry& registry = StartGui();
    registry.SwitchLayout("mainmenu");
    ASSERT_EQ(Manager().layouts.size(), 1u);
    const SLayout& menu = *Manager().layouts.front();
    // SwitchLayout was given the bare name, and the layout records it with its extension.
    EXPECT_EQ(menu.fileName, "mainmenu.layout");
    EXPECT_EQ(menu.layoutType, 1);
    auto* title = menu.FirstRoot()->findWidget("Title")->castType<MyGUI::TextBox>();
    EXPECT_EQ(title->getCaption().asUTF8(), "Battles of the Line");
    EXPECT_EQ(GetUiMode(registry), 1);

    // The drawing is registered before the frame, so that the end of the engine frame draws the
    // menu. The draw count alone would not show missing tags or skins, so both logs are checked as
    // well.
    RegisterGuiDrawing();
    auto& memory = Memory();
    Frame();
    EXPECT_GT(memory.Log().Count("DrawPrimitive"), 0u);
    EXPECT_EQ(LogText().find("Language Tag not found"), std::string::npos) << LogText();
    EXPECT_EQ(GuiLogText().find("Error"), std::string::npos) << GuiLogText();
}

TEST_F(GuiTest, AfterALostDeviceTheResetSucceedsAndTheGuiDrawsAgain) {
    StartGui().SwitchLayout("mainmenu");
    RegisterGuiDrawing();
    Frame();
    auto& memory = Memory();
    memory.LoseDevice(0);
    // The frame after the loss only notices it and sets deviceLost. The reset happens in the next
    // frame, which clears the flag.
    Frame();
    EXPECT_TRUE(Quorvane::deviceLost);
    // Clearing the log first makes the count of one reset apply to the recovery frame alone.
    memory.Log().Clear();
    Frame();
    EXPECT_FALSE(Quorvane::deviceLost);
    EXPECT_EQ(memory.Log().Count("Reset"), 1u);
    // Cleared again, so that the draws counted below come from a frame that began on the restored
    // device.
    memory.Log().Clear();
    Frame();
    EXPECT_GT(memory.Log().Count("DrawPrimitive"), 0u);
}

TEST_F(GuiTest, AMessageBoxAloneIsDrawnAndMenuFramesShowIt) {
    LayoutRegistry& registry = StartGui();
    RegisterGuiDrawing();
    auto& memory = Memory();
    // With nothing to show, the menu frame is skipped altogether and nothing is presented. The box
    // alone is enough to change that, without a layout being open.
    registry.DrawMenuFrame();
    EXPECT_EQ(memory.Log().Count("Present"), 0u) << "no window, no box: no frame";
    tools::MsgBoxMgr::getInstance().OpenBox({}, "Alone", MessageBoxOk);
    registry.DrawMenuFrame();
    EXPECT_EQ(memory.Log().Count("Present"), 1u);
    EXPECT_GT(memory.Log().Count("DrawPrimitive"), 0u);
}
