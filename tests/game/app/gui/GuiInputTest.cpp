// Mouse and key input shared between the GUI and the game: capture modes,
// clicks and double clicks on the held clock, the no-click command of the top
// window, clamped coordinates, keys kept from or given to the GUI, and a
// restart of the whole GUI.
#include "game/app/gui/CQKVDataManager.h"
#include "game/app/gui/GuiPanels.h"
#include "game/app/gui/Message.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "game/gui/SLayout.h"
#include "tests/game/app/gui/GuiFixture.h"

#include <MyGUI_DataManager.h>
#include <MyGUI_InputManager.h>

namespace {

constexpr int32_t kLeft = 0;
constexpr int32_t kRight = 1;
constexpr int32_t kMiddle = 2;

// The key messages of one key: the scan code in bits 16 to 22, the extended
// flag (bit 24) for GUI key codes from 0x80.
void KeyMessages(int32_t keyCode, WPARAM character) {
    // Key code 181 is 0xB5: its high bit becomes the extended flag and the remaining 0x35 is the
    // scan code. The lowest bit of the message value is a repeat count of 1.
    const uint32_t extended = keyCode & 0x80 ? 1u << 24 : 0;
    const LPARAM down =
        static_cast<LPARAM>(1u | static_cast<uint32_t>(keyCode & 0x7F) << 16 | extended);
    input::InputManager::WindowProc(nullptr, WM_KEYDOWN, 0, down);
    // The character comes between the key going down and up, as Windows delivers it. Zero stands
    // for a key that types nothing, and then no character message is sent.
    if (character) {
        input::InputManager::WindowProc(nullptr, WM_CHAR, character, 1);
    }
    // Bit 31 marks the key as being released.
    input::InputManager::WindowProc(nullptr, WM_KEYUP, 0, down | LPARAM{1} << 31);
}

} // namespace

TEST_F(GuiTest, RightPressOnTheFirstToolBarDragsUnseenByTheGui) {
    // The bar covers x from 0 to 1024 and y from 700 to 768, so its far corner is exactly the
    // point pressed below.
    WriteLayout("Bar", "Back", {{"ToolBarType", "3"}}, "0 700 1024 68");
    StartGui().OpenToolBar("Bar");
    CQKVBaseMgr& manager = Manager();
    manager.InjectMousePress(1024, 768, kRight); // the far corner is inside, edges included
    EXPECT_EQ(manager.captureMode, CaptureToolBarDrag);
    EXPECT_EQ(MyGUI::InputManager::getInstance().getMouseFocusWidget(), nullptr);
    EXPECT_FALSE(manager.rightButtonHeld);
    // The game's own mouse position still follows the pointer during the drag; only the GUI is
    // left out.
    manager.InjectMouseMove(500, 500, 0);
    EXPECT_EQ(gameMouse.x, 500);
    EXPECT_EQ(MyGUI::InputManager::getInstance().getMousePosition(), MyGUI::IntPoint(0, 0))
        << "moves do not reach the GUI while captured";
    manager.InjectMouseRelease(500, 500, kRight);
    EXPECT_EQ(manager.captureMode, CaptureNone);
}

TEST_F(GuiTest, MiddleDragAndCtrlHeldOnlyFromNone) {
    StartGui();
    CQKVBaseMgr& manager = Manager();
    manager.InjectMousePress(10, 10, kMiddle);
    EXPECT_EQ(manager.captureMode, CaptureMiddleDrag);
    EXPECT_TRUE(App.layoutRegistry->IsMouseDragging());
    // Key 29 is Ctrl. Pressed during a middle drag it must not take over the capture, or releasing
    // it would end a drag whose button is still down.
    manager.InjectKeyPress(29, 0);
    EXPECT_EQ(manager.captureMode, CaptureMiddleDrag);
    manager.InjectKeyRelease(29);
    EXPECT_EQ(manager.captureMode, CaptureMiddleDrag) << "Ctrl ends only its own mode";
    manager.InjectMouseRelease(10, 10, kMiddle);
    manager.InjectKeyPress(29, 0);
    EXPECT_EQ(manager.captureMode, CaptureCtrlHeld);
    // The reset ends the mode although no key release was delivered.
    App.layoutRegistry->ResetMouseCapture();
    EXPECT_EQ(manager.captureMode, CaptureNone);
}

TEST_F(GuiTest, ClicksCountedOnTheHeldClock) {
    StartGui();
    CQKVBaseMgr& manager = Manager();
    // The first release counts as a click and starts the double-click timer at 200000.
    plat::HoldTickCount(200000);
    manager.InjectMouseRelease(5, 5, kLeft);
    EXPECT_TRUE(gameMouse.leftClicked);
    // Clearing the state between releases makes each expectation speak of the latest release
    // alone.
    gameMouse = GameMouseState{};
    plat::HoldTickCount(200499);
    manager.InjectMouseRelease(5, 5, kLeft);
    EXPECT_TRUE(gameMouse.doubleClicked);
    EXPECT_FALSE(gameMouse.leftClicked);

    gameMouse = GameMouseState{};
    // This is only 1 ms after the double click but 500 ms after the first release. It counts as a
    // new single click, so a double click does not restart the timer and the limit of 500 ms is
    // exclusive.
    plat::HoldTickCount(200500);
    manager.InjectMouseRelease(5, 5, kLeft);
    EXPECT_TRUE(gameMouse.leftClicked) << "500 ms after the last counted release";

    gameMouse = GameMouseState{};
    plat::HoldTickCount(200700);
    manager.InjectMouseRelease(5, 5, kRight);
    EXPECT_TRUE(gameMouse.rightClicked);
    // The last left click was 600 ms ago, too long for a double click, but the right release was
    // only 400 ms ago. The timer is shared by both buttons.
    plat::HoldTickCount(201100);
    manager.InjectMouseRelease(5, 5, kLeft);
    EXPECT_TRUE(gameMouse.doubleClicked) << "the right release restarted the timer";
    EXPECT_FALSE(gameMouse.leftClicked);
}

TEST_F(GuiTest, RightPressReachesTheGameOnlyOffTheCurrentUnitInMode0) {
    StartGui();
    CQKVBaseMgr& manager = Manager();
    manager.InjectMousePress(40, 50, kRight);
    EXPECT_TRUE(manager.rightButtonHeld);
    EXPECT_EQ(gameMouse.rightPressX, 40);
    manager.InjectMouseRelease(40, 50, kRight);
    EXPECT_FALSE(manager.rightButtonHeld);
    // Each refused press changes one condition: first the pointer is on the current unit in the
    // same mode, then it is off the unit but in mode 1.
    services.unitHit = true;
    manager.InjectMousePress(40, 50, kRight);
    EXPECT_FALSE(manager.rightButtonHeld);
    services.unitHit = false;
    services.screenMode = 1;
    manager.InjectMousePress(40, 50, kRight);
    EXPECT_FALSE(manager.rightButtonHeld);
    // The left button is not held back in this way, and its press reaches the game even in mode 1.
    manager.InjectMousePress(40, 50, kLeft);
    EXPECT_TRUE(gameMouse.leftPressed);
}

TEST_F(GuiTest, NoClickCommandOfTheTopWindowTakesTheRelease) {
    WriteLayout("Catcher", "Back", {{"QKVNoClickComm", "pause"}});
    StartGui().PushLayout("Catcher");
    gameMouse = GameMouseState{};
    // The window spans 100 to 300 across and 100 to 200 down, so this release falls outside it.
    // That sets off the window's no-click command, which uses up the release and leaves no click
    // for the game.
    Manager().InjectMouseRelease(900, 20, kLeft);
    EXPECT_EQ(services.commands, std::vector<std::string>{"pause"});
    EXPECT_FALSE(gameMouse.leftClicked);
}

TEST_F(GuiTest, WindowMouseCoordinatesAreClampedToTheView) {
    StartGui();
    // The coordinates travel as 16-bit halves, where -7 is 0xFFF9. They must be read back as
    // signed: taken as 65529, the value would be clamped to 1024 instead of 0.
    input::InputManager::WindowProc(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(-7, -3));
    EXPECT_EQ(gameMouse.x, 0);
    EXPECT_EQ(gameMouse.y, 0);
    input::InputManager::WindowProc(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(3000, 2000));
    // The upper limit is the view size itself and not one less.
    EXPECT_EQ(gameMouse.x, 1024);
    EXPECT_EQ(gameMouse.y, 768);
}

TEST_F(GuiTest, EscapeStaysWithTheGameAndF11F12ToggleThePanels) {
    StartGui();
    CQKVBaseMgr& manager = Manager();
    KeyMessages(1, 27);
    // The window procedure only collects the key messages; CaptureInput hands them on, so each
    // check below follows a capture.
    manager.CaptureInput();
    EXPECT_TRUE(manager.ExitRequested());
    EXPECT_FALSE(MyGUI::InputManager::getInstance().isFocusKey());

    KeyMessages(87, 0);
    // The panel toggles on each delivered press. If the second capture delivered the same press
    // again, the panel would be hidden by the time it is checked.
    manager.CaptureInput();
    manager.CaptureInput();
    EXPECT_TRUE(manager.statisticPanel->IsVisible()) << "delivered once";
    KeyMessages(88, 0);
    manager.CaptureInput();
    EXPECT_TRUE(manager.focusInfo->IsFocusVisible());
    // The second press switches the display off, and both frames must go with it instead of
    // staying on screen.
    KeyMessages(88, 0);
    manager.CaptureInput();
    EXPECT_FALSE(manager.focusInfo->IsFocusVisible());
    EXPECT_FALSE(manager.focusInfo->MouseFrame()->getVisible());
    EXPECT_FALSE(manager.focusInfo->KeyFrame()->getVisible());
}

TEST_F(GuiTest, StatisticsRefreshOncePerSecondOfGuiFrames) {
    StartGui().SwitchLayout("mainmenu");
    CQKVBaseMgr& manager = Manager();
    App.layoutRegistry->DrawGui();
    // The first frame was drawn at the fixture's 100000, so this one comes 1200 ms later, past the
    // one-second interval, and fills in the text.
    plat::HoldTickCount(101200);
    App.layoutRegistry->DrawGui();
    EXPECT_NE(manager.statisticPanel->Text().find("Draw calls: "), std::string::npos);
    EXPECT_NE(manager.statisticPanel->Text().find("Vertices: "), std::string::npos);
}

TEST_F(GuiTest, RestartGivesAFreshGuiThatSearchesAJustEnabledMod) {
    StartGui().SwitchLayout("mainmenu");
    // A layout and a message box are open before the restart, so that the empty lists afterwards
    // show neither was carried over.
    tools::MsgBoxMgr::getInstance().OpenBox({}, "open", MessageBoxOk);
    // The content is no valid layout, which does not matter here because only the file's path is
    // looked up.
    dir.Write("Mods/New/Layout/fresh.layout", "x");
    ContentSources.push_back(dir.path() + "/Mods/New");

    RestartGui(App);
    EXPECT_TRUE(Manager().layouts.empty());
    ASSERT_NE(tools::MsgBoxMgr::getInstancePtr(), nullptr);
    EXPECT_TRUE(tools::MsgBoxMgr::getInstance().Boxes().empty());
    EXPECT_EQ(MyGUI::DataManager::getInstance().getDataPath("fresh.layout"),
              dir.path() + "/Mods/New/Layout/fresh.layout");

    // Two captures again: a press handled twice, for instance by the old GUI as well as the new
    // one, would leave the panel hidden.
    KeyMessages(87, 0);
    Manager().CaptureInput();
    Manager().CaptureInput();
    EXPECT_TRUE(Manager().statisticPanel->IsVisible()) << "keys reach the new GUI once";
}

namespace {

// Records the key presses the keyboard delivery makes.
struct KeyRecorder : CQKVBaseMgr {
    // Replacing the delivery step means that no press reaches MyGUI, so this test can run without
    // starting the GUI.
    void InjectKeyPress(int32_t key, uint16_t character) override {
        presses.emplace_back(key, character);
    }
    std::vector<std::pair<int32_t, uint16_t>> presses;
};

} // namespace

TEST(GuiKeys, KeypadKeysTypeTheirRowAndOthersTheirCharacter) {
    KeyRecorder keys;
    KeyMessages(71, 0);  // keypad 7 without Num Lock: no character message
    KeyMessages(83, 0);  // keypad full stop
    KeyMessages(181, 0); // keypad divide (extended)
    KeyMessages(30, 0xE4);
    // One capture delivers all the waiting presses in the order they were made. The keypad keys
    // get a character although no character message came with them.
    keys.CaptureInput();
    const std::vector<std::pair<int32_t, uint16_t>> expected = {
        {71, '7'}, {83, '.'}, {181, '/'}, {30, 0xE4}};
    // This has to stop the test on a wrong count, because the lines below index the presses
    // directly.
    ASSERT_EQ(keys.presses.size(), 4u);
    EXPECT_EQ(keys.presses[0], expected[0]);
    EXPECT_EQ(keys.presses[1], expected[1]);
    EXPECT_EQ(keys.presses[2], expected[2]);
    EXPECT_EQ(keys.presses[3], expected[3]) << "Windows-1252 a-umlaut is U+00E4";
}
