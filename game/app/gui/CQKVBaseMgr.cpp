/*
 * Runs the game's GUI on top of the base shell and decides whether mouse and keyboard input
 * belongs to the GUI or to the game. Input functions first drop closed layouts, then offer the
 * event to the GUI library; mouse presses and releases it does not take end up in gameMouse.
 * captureMode is shared by the mouse and key functions and keeps mouse moves from the GUI during a
 * drag or while left Ctrl is held. CreateGui and DestroyGui build and dismantle everything in a
 * fixed order.
 */
#include "game/app/gui/CQKVBaseMgr.h"

#include "game/app/gui/CQKVDataManager.h"
#include "game/app/gui/GuiPanels.h"
#include "game/app/gui/GuiRenderManager.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/gui/GameWidgets.h"
#include "game/gui/LayoutInclude.h"
#include "game/gui/SLayout.h"
#include "platform/win32/Clock.h"

#include <MyGUI_Gui.h>
#include <MyGUI_InputManager.h>
#include <MyGUI_LogManager.h>

GameMouseState gameMouse;

namespace {

constexpr int32_t kLeft = 0;
constexpr int32_t kRight = 1;
constexpr int32_t kMiddle = 2;
constexpr int32_t kLeftCtrl = 29;
constexpr int32_t kF11 = 87;
constexpr int32_t kF12 = 88;
constexpr int32_t kKeypadFirst = 71;
constexpr int32_t kKeypadLast = 83;
constexpr int32_t kKeypadDivide = 181;
// Indexed by key minus kKeypadFirst, one character for each key from 71 to 83: key 74 gives '-',
// key 82 gives '0'.
constexpr char kKeypadRow[] = "789-456+1230.";
constexpr uint32_t kDoubleClickMs = 500;

// The button numbers 0, 1 and 2 match the library's left, right and middle, so a cast is enough.
MyGUI::MouseButton GuiButton(int32_t button) {
    return MyGUI::MouseButton::Enum(button);
}

} // namespace

CQKVBaseMgr::CQKVBaseMgr() = default;

// Runs while this class's members still exist; the base destructor's later call then finds neither
// Gui nor platform.
CQKVBaseMgr::~CQKVBaseMgr() {
    DestroyGui();
}

void CQKVBaseMgr::CreateGuiObjects() {
    // DestroyGui drops the manager's boxes but not the manager, so a second CreateGui finds it and
    // must not make another.
    if (!tools::MsgBoxMgr::getInstancePtr()) {
        new tools::MsgBoxMgr();
    }
}

void CQKVBaseMgr::CreateGui(const char* layoutFolder, const char* logFile) {
    base::BaseManager::CreateGui(layoutFolder, logFile);
    auto data = std::make_unique<CQKVDataManager>();
    // Ownership moves to the platform on the next line; this pointer keeps the derived type for
    // the calls below.
    CQKVDataManager* manager = data.get();
    platform_->data = std::move(data);
    platform_->log->setLoggingLevel(MyGUI::LogLevel::Info);
    manager->addResourceLocation(rootMedia_, true);
    gui_ = new MyGUI::Gui();
    gui_->initialise("");
    // The game's widget types and the layout include are registered before the core file is
    // loaded, so resources can already use them.
    RegisterGameWidgets();
    InstallLayoutInclude();
    manager->initialise();
    MyGUI::ResourceManager::getInstance().load(coreFile_);
    statisticPanel = std::make_unique<StatisticPanel>();
    focusInfo = std::make_unique<FocusHighlight>();
    gui_->eventFrameStart += MyGUI::newDelegate(this, &CQKVBaseMgr::OnFrameStart);
    frameSubscribed_ = true;
    CreateInput(window_);
    CreatePointerManager(window_);
    WindowResized(false);
    CreateGuiObjects();
}

void CQKVBaseMgr::DestroyGui() {
    // The delegate can only be taken off while the Gui lives, and the flag keeps this from
    // happening without a matching subscription.
    if (frameSubscribed_ && gui_) {
        gui_->eventFrameStart -= MyGUI::newDelegate(this, &CQKVBaseMgr::OnFrameStart);
    }
    frameSubscribed_ = false;
    DropClosedLayouts();
    // Layouts, tool bars, boxes and panels are released while gui_ still exists, since their
    // widgets belong to it. The base class deletes the Gui only at the end.
    while (!layouts.empty()) {
        layouts.pop_front();
    }
    while (!toolBars.empty()) {
        toolBars.pop_front();
    }
    mainToolBarWidget = nullptr;
    if (tools::MsgBoxMgr* boxes = tools::MsgBoxMgr::getInstancePtr()) {
        boxes->DropBoxes();
    }
    statisticPanel.reset();
    focusInfo.reset();
    if (platform_ && platform_->data) {
        // The cast holds because CreateGui puts a CQKVDataManager, and nothing else, into
        // platform_->data.
        static_cast<CQKVDataManager*>(platform_->data.get())->shutdown();
    }
    if (gui_) {
        RemoveLayoutInclude();
        UnregisterGameWidgets();
    }
    base::BaseManager::DestroyGui();
}

void CQKVBaseMgr::InjectMouseMove(int32_t x, int32_t y, int32_t z) {
    DropClosedLayouts();
    if (!gui_) {
        return;
    }
    gameMouse.x = x;
    gameMouse.y = y;
    // The game's pointer position follows every move, but the GUI sees the move only while nothing
    // has captured the mouse.
    if (captureMode == CaptureNone) {
        MyGUI::InputManager::getInstance().injectMouseMove(x, y, z);
    }
}

bool CQKVBaseMgr::StartToolBarDrag(int32_t x, int32_t y) {
    MyGUI::Widget* root = toolBars.empty() ? nullptr : toolBars.front()->FirstRoot();
    if (!root) {
        return false;
    }
    const MyGUI::IntCoord box = root->getAbsoluteCoord();
    // The far edges count as inside: a bar at left 10 with width 100 accepts x from 10 to 110.
    if (x < box.left || y < box.top || x > box.left + box.width || y > box.top + box.height) {
        return false;
    }
    gameMouse.x = x;
    gameMouse.y = y;
    captureMode = CaptureToolBarDrag;
    dragStartX = x;
    dragStartY = y;
    return true;
}

void CQKVBaseMgr::InjectMousePress(int32_t x, int32_t y, int32_t button) {
    DropClosedLayouts();
    if (!gui_) {
        return;
    }
    // The tool bar drag is tried before the GUI gets the press; otherwise the bar's own widgets
    // could take it.
    if (button == kRight && captureMode == CaptureNone && StartToolBarDrag(x, y)) {
        return;
    }
    if (MyGUI::InputManager::getInstance().injectMousePress(x, y, GuiButton(button))) {
        return;
    }
    gameMouse.x = x;
    gameMouse.y = y;
    if (button == kMiddle && captureMode == CaptureNone) {
        captureMode = CaptureMiddleDrag;
        dragStartX = x;
        dragStartY = y;
    }
    // The right button counts as held for the game only when the press misses the current unit and
    // the input mode is 0.
    if (button == kRight && !ActiveGuiServices().HitTestCurrentUnit(x, y, false) &&
        ActiveGuiServices().CurrentInputMode(true) == 0) {
        rightButtonHeld = true;
        gameMouse.rightPressX = x;
        gameMouse.rightPressY = y;
    }
    if (button == kLeft) {
        gameMouse.leftPressed = true;
    }
}

void CQKVBaseMgr::InjectMouseRelease(int32_t x, int32_t y, int32_t button) {
    DropClosedLayouts();
    if (!gui_) {
        return;
    }
    // Captures end before the GUI is offered the release, because a release taken by a widget
    // returns early and would leave the drag running.
    if (button == kMiddle && captureMode == CaptureMiddleDrag) {
        captureMode = CaptureNone;
    }
    if (button == kRight) {
        rightButtonHeld = false;
        captureMode = captureMode == CaptureToolBarDrag ? CaptureNone : captureMode;
    }
    if (MyGUI::InputManager::getInstance().injectMouseRelease(x, y, GuiButton(button))) {
        return;
    }
    gameMouse.x = x;
    gameMouse.y = y;
    MyGUI::Widget* top = layouts.empty() ? nullptr : layouts.front()->FirstRoot();
    // A front layout with this user string runs its event in place of the click, for any button,
    // and nothing is counted.
    if (top && !GetWidgetUserString(top, "QKVNoClickComm").empty()) {
        layouts.front()->RunEvent(top, "QKVNoClickComm");
        return;
    }
    CountClick(button);
}

void CQKVBaseMgr::CountClick(int32_t button) {
    const uint32_t now = timeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps: a start at 4294967196
    // and a click at 200 give 300.
    if (now - clickTimerStart >= kDoubleClickMs || button != kLeft) {
        gameMouse.rightClicked = gameMouse.rightClicked || button == kRight;
        gameMouse.leftClicked = gameMouse.leftClicked || button == kLeft;
        clickTimerStart = now;
        return;
    }
    // A left click within the window sets only this flag and does not restart the timer. After a
    // first click at 1000, one at 1300 is a double click, while one at 1500 is a new single click.
    gameMouse.doubleClicked = true;
}

bool CQKVBaseMgr::KeyPressedEvent(const input::KeyEvent& event) {
    uint16_t character = event.character;
    // Keypad keys get their character from the table, replacing whatever the event carried.
    if (event.key >= kKeypadFirst && event.key <= kKeypadLast) {
        character = static_cast<uint16_t>(kKeypadRow[event.key - kKeypadFirst]);
    } else if (event.key == kKeypadDivide) {
        character = '/';
    }
    InjectKeyPress(event.key, character);
    return true;
}

void CQKVBaseMgr::InjectKeyPress(int32_t key, uint16_t character) {
    DropClosedLayouts();
    if (!gui_) {
        return;
    }
    base::BaseManager::InjectKeyPress(key, character);
    if (key == kF11 && statisticPanel) {
        statisticPanel->SetVisible(!statisticPanel->IsVisible());
    }
    if (key == kF12 && focusInfo) {
        focusInfo->SetFocusVisible(!focusInfo->IsFocusVisible());
    }
    // Ctrl takes the capture only when it is free, so pressing it does not break off a running
    // drag; its release likewise ends only its own capture.
    if (key == kLeftCtrl && captureMode == CaptureNone) {
        captureMode = CaptureCtrlHeld;
    }
}

void CQKVBaseMgr::InjectKeyRelease(int32_t key) {
    DropClosedLayouts();
    if (!gui_) {
        return;
    }
    MyGUI::InputManager::getInstance().injectKeyRelease(MyGUI::KeyCode::Enum(key));
    if (key == kLeftCtrl && captureMode == CaptureCtrlHeld) {
        captureMode = CaptureNone;
    }
}

// A layout closed inside one of its own events stays until that event has
// returned: the dispatch still runs in it.
void CQKVBaseMgr::DropClosedLayouts() {
    if (LayoutEventDepth == 0) {
        closedLayouts.clear();
    }
}

void CQKVBaseMgr::OnFrameStart(float seconds) {
    DropClosedLayouts();
    if (App.layoutRegistry) {
        App.layoutRegistry->FrameUpdate();
    }
    if (focusInfo) {
        focusInfo->Update();
    }
    if (!statisticPanel) {
        return;
    }
    statisticTime_ += seconds;
    if (statisticTime_ > 1.0f) {
        // Subtracting a second instead of resetting keeps the remainder: 0.9 plus a frame of 0.3
        // refreshes the panel and carries 0.2 over.
        statisticTime_ -= 1.0f;
        statisticPanel->SetValues(Renderer()->Statistics());
    }
}
