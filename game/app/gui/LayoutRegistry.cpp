/*
 * Starts and stops the GUI and keeps its open windows, as a stack with the top one at the front
 * and a separate list of tool bars. A name passes through LoadAndOpen, which loads the layout and
 * sends it to Open or OpenToolBar. Opening and closing also adjust visibility, modal input and the
 * game's pause, which depends on GetUiMode. A window closed while its own event or set-up runs is
 * moved to closedLayouts instead of being destroyed. StartGui must come before any layout is
 * loaded.
 */
#include "game/app/shared/LayoutRegistry.h"
#include "platform/win32/Path.h"

#include "engine/core/QVEngine.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/gui/Message.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LanguageTable.h"
#include "game/app/shared/LanguageTags.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/gui/GameWidgets.h"
#include "game/gui/SLayout.h"

#include <MyGUI_InputManager.h>
#include <MyGUI_LayoutManager.h>
#include <MyGUI_ResourceManager.h>

#include <algorithm>

// Root of the first tool bar, or null. The tool bar owns the widget, so this must be cleared when
// that bar goes, as CloseAllLayouts does.
MyGUI::Widget* mainToolBarWidget = nullptr;

namespace {

constexpr int32_t kAuthoredWidth = 1024;
constexpr int32_t kAuthoredHeight = 768;
constexpr int32_t kToolBarMargin = 5;

std::vector<MyGUI::Widget*> BoxWindows() {
    std::vector<MyGUI::Widget*> windows;
    // The box manager may not exist, and then there are simply no boxes.
    if (const tools::MsgBoxMgr* manager = tools::MsgBoxMgr::getInstancePtr()) {
        for (MyGUI::Message* box : manager->Boxes()) {
            windows.push_back(box->getMainWidget());
        }
    }
    return windows;
}

void ShowRoots(const SLayout& layout, bool visible) {
    for (MyGUI::Widget* root : layout.rootWidgets) {
        root->setVisible(visible);
    }
}

void DeleteMessageBoxManager() {
    delete tools::MsgBoxMgr::getInstancePtr();
}

} // namespace

// Either mark on the first root widget is enough: any ToolBarType, or a QKVAlign of ToolWindow.
bool IsToolBarLayout(const SLayout& layout) {
    return !GetWidgetUserString(layout.FirstRoot(), "ToolBarType").empty() ||
           GetWidgetUserString(layout.FirstRoot(), "QKVAlign") == "ToolWindow";
}

LayoutRegistry::LayoutRegistry() = default;

LayoutRegistry::~LayoutRegistry() {
    ShutdownGui();
}

void LayoutRegistry::StartGui() {
    // The GUI brings its own language manager.
    FreeLanguageTable();
    manager = std::make_unique<CQKVBaseMgr>();
    // CreateGui comes after the device and window are set, and the resource manager is used only
    // once the GUI exists.
    manager->SetDevice(QV.device);
    manager->SetWindow(App.mainWnd);
    const std::string layoutFolder = GameFolder + "Base/Layout";
    const std::string logFile = plat::ResolvePath(UserDataFolder + "MyGUI.log");
    manager->CreateGui(layoutFolder.c_str(), logFile.c_str());
    MyGUI::ResourceManager::getInstance().load("VUXKTResources.xml");
    ApplyLanguage();
    MessageBoxOpen = [] { return OpenMessageBoxCount() > 0; };
}

// Can run again from the destructor after an explicit call: the manager is then null and its part
// is skipped.
void LayoutRegistry::ShutdownGui() {
    if (manager) {
        manager->DestroyGui();
    }
    DeleteMessageBoxManager();
    manager.reset();
}

std::unique_ptr<SLayout> LayoutRegistry::LoadLayout(const std::string& name) const {
    auto layout = std::make_unique<SLayout>();
    layout->fileName = name + ".layout";
    layout->rootWidgets = MyGUI::LayoutManager::getInstance().loadLayout(layout->fileName);
    if (HoldsBrokenWidget(layout->rootWidgets)) {
        Log("Layout %s not opened: a widget's skin lacks a part it needs",
            layout->fileName.c_str());
        MyGUI::LayoutManager::getInstance().unloadLayout(layout->rootWidgets);
        // unloadLayout destroys the widgets, so their pointers are dropped; the empty list also
        // makes the result null, as for a file that gave no widgets.
        layout->rootWidgets.clear();
    }
    return layout->rootWidgets.empty() ? nullptr : std::move(layout);
}

// Takes over the layout, which must have a root widget, and needs the manager to exist.
void LayoutRegistry::Open(std::unique_ptr<SLayout> layout, bool stacked) {
    MyGUI::Widget* root = layout->FirstRoot();
    if (stacked) {
        SLayout* top = manager->layouts.empty() ? nullptr : manager->layouts.front().get();
        // Two windows on the same layer would overlap, so the old one is hidden until
        // CloseTopLayout shows it again. On different layers both stay visible, and the new one
        // becomes modal instead.
        if (top && top->FirstRoot()->getLayer() && root->getLayer() &&
            top->FirstRoot()->getLayer()->getName() == root->getLayer()->getName()) {
            ShowRoots(*top, false);
        } else {
            AddModalWidget(root);
        }
    }
    manager->layouts.push_front(std::move(layout));
    if (App.inBattleFrame && !App.unloading) {
        AddModalWidget(root);
    }
    SLayout* opened = manager->layouts.front().get();
    // Setup runs with the window already on the stack, so it can close itself or open others. A
    // window closed that way sits in closedLayouts, which keeps the object alive until the next
    // line drops it.
    opened->Setup();
    manager->DropClosedLayouts();
    manager->WindowResized(false);
    if (GetUiMode(*this) == 3 && !ActiveGuiServices().InMultiplayerSession()) {
        App.paused = true;
    }
}

void LayoutRegistry::PushLayout(const std::string& name) {
    if (manager) {
        LoadAndOpen(name, true);
    }
}

void LayoutRegistry::SwitchLayout(const std::string& name) {
    if (manager) {
        // The old window closes before the new one is loaded, so if loading fails, the window
        // beneath stays on top.
        CloseTopLayout();
        LoadAndOpen(name, false);
    }
}

void LayoutRegistry::LoadAndOpen(const std::string& name, bool stacked) {
    std::unique_ptr<SLayout> layout = LoadLayout(name);
    if (!layout) {
        return;
    }
    // Whether a layout is a tool bar shows only after loading it. This copy is destroyed first,
    // and OpenToolBar then loads its own.
    if (IsToolBarLayout(*layout)) {
        layout.reset();
        OpenToolBar(name);
        return;
    }
    Open(std::move(layout), stacked);
}

void LayoutRegistry::OpenToolBar(const std::string& name) {
    if (!manager) {
        return;
    }
    const std::string file = name + ".layout";
    for (const auto& bar : manager->toolBars) {
        // Asking for a tool bar that is already open closes it, like a toggle. Bars marked keep
        // are left out of this test. The return also ends the walk, since CloseToolBars changes
        // the list.
        if (GetWidgetUserString(bar->FirstRoot(), "QKVSpecial") != "keep" &&
            bar->fileName == file) {
            CloseToolBars();
            return;
        }
    }
    CloseToolBars();
    std::unique_ptr<SLayout> layout = LoadLayout(name);
    if (!layout) {
        return;
    }
    manager->toolBars.push_back(std::move(layout));
    manager->toolBars.back()->Setup();
    manager->WindowResized(false);
    // Only a bar that is alone in the list becomes the main one; later bars are added behind it.
    if (manager->toolBars.size() == 1) {
        mainToolBarWidget = manager->toolBars.front()->FirstRoot();
    }
}

void LayoutRegistry::CloseToolBars() {
    if (!manager) {
        return;
    }
    // Closes from the newest back and stops at a bar with a ToolBarType, or when one is left:
    // main, typed, plain, plain becomes main, typed.
    while (manager->toolBars.size() > 1) {
        if (!GetWidgetUserString(manager->toolBars.back()->FirstRoot(), "ToolBarType").empty()) {
            return;
        }
        manager->toolBars.pop_back();
    }
}

void LayoutRegistry::CloseTopLayout() {
    if (!manager || manager->layouts.empty()) {
        return;
    }
    SLayout& top = *manager->layouts.front();
    top.closing = true;
    if (App.inBattleFrame) {
        MyGUI::InputManager::getInstance().removeWidgetModal(top.FirstRoot());
    }
    top.closing = false;
    // Inside the window's own event or set-up it only leaves the stack: the
    // dispatch still runs in it and destroys it later.
    if (LayoutEventDepth > 0) {
        ShowRoots(top, false);
        // The move leaves an empty pointer at the front, which pop_front below then removes.
        // Without an event running, pop_front destroys the window itself.
        manager->closedLayouts.push_back(std::move(manager->layouts.front()));
    }
    manager->layouts.pop_front();
    if (!manager->layouts.empty()) {
        ShowRoots(*manager->layouts.front(), true);
    }
    if (!ActiveGuiServices().IsCampaignMap()) {
        // The mode is taken after the window has left the stack, so it describes what remains
        // open.
        App.EndWindowPause(GetUiMode(*this) == 3);
    }
}

void LayoutRegistry::CloseAllLayouts() {
    if (!manager) {
        return;
    }
    // Inside a window's own event the windows only leave their lists, hidden:
    // the dispatch still runs in one of them, and they go with the closed ones.
    for (auto* list : {&manager->layouts, &manager->toolBars}) {
        // Unlike CloseToolBars, this removes the main tool bar too, which is why its widget
        // pointer is cleared at the end.
        while (!list->empty()) {
            if (LayoutEventDepth > 0) {
                ShowRoots(*list->front(), false);
                manager->closedLayouts.push_back(std::move(list->front()));
            }
            list->pop_front();
        }
    }
    mainToolBarWidget = nullptr;
}

void LayoutRegistry::CloseMouseCenteredLayout() {
    if (IsTopMouseCentered()) {
        CloseTopLayout();
    }
}

bool LayoutRegistry::IsTopMouseCentered() const {
    return manager && !manager->layouts.empty() &&
           (manager->layouts.front()->flags & LayoutFlagMouseCenter);
}

bool LayoutRegistry::CourierMessagesAllowed() const {
    // With no window open, messages are allowed.
    return !manager || manager->layouts.empty() ||
           !(manager->layouts.front()->flags & LayoutFlagNoCourierMessages);
}

void LayoutRegistry::ResetMouseCapture() {
    if (manager) {
        manager->captureMode = CaptureNone;
        manager->rightButtonHeld = false;
    }
}

bool LayoutRegistry::IsMouseDragging() const {
    if (!manager) {
        return false;
    }
    switch (manager->captureMode) {
    case CaptureMiddleDrag:
        // A middle-button drag counts only while the mouse is over no widget.
        return MyGUI::InputManager::getInstance().getMouseFocusWidget() == nullptr;
    case CaptureCtrlHeld:
    case CaptureToolBarDrag:
        return true;
    default:
        return false;
    }
}

int32_t LayoutRegistry::UpdateTopLayoutUnit() {
    if (!manager || manager->layouts.empty()) {
        return -1;
    }
    SLayout& top = *manager->layouts.front();
    // The id is replaced by the one the game services return for it, so later calls start from
    // that result; -1 above means no open window.
    top.unitId = ActiveGuiServices().CommandableUnitId(top.unitId);
    return top.unitId;
}

// Without a window or box the mode is 0. On a loaded battle terrain a box gives 2 in multiplayer
// and 3 otherwise, whatever the window's type. A box alone without terrain gives 1. In the
// remaining cases the top window decides with its layoutType, except that multiplayer on a terrain
// gives 2. Open pauses the game on 3.
int32_t GetUiMode(const LayoutRegistry& registry) {
    const bool box = OpenMessageBoxCount() > 0;
    const bool terrain = ActiveGuiServices().BattleTerrainLoaded();
    const bool multiplayer = ActiveGuiServices().InMultiplayerSession();
    if (!registry.manager || registry.manager->layouts.empty()) {
        if (!box) {
            return 0;
        }
        return terrain ? (multiplayer ? 2 : 3) : 1;
    }
    if (box && terrain) {
        return multiplayer ? 2 : 3;
    }
    if (multiplayer && terrain) {
        return 2;
    }
    return registry.manager->layouts.front()->layoutType;
}

void AddModalWidget(MyGUI::Widget* widget) {
    MyGUI::InputManager& input = MyGUI::InputManager::getInstance();
    const std::vector<MyGUI::Widget*> boxes = BoxWindows();
    if (boxes.empty()) {
        input.addWidgetModal(widget);
        return;
    }
    // MyGUI gives input to the modal widget added last. The widget and all boxes are taken out and
    // put back with the boxes last, so an open message box keeps the input above a new window.
    input.removeWidgetModal(widget);
    for (MyGUI::Widget* box : boxes) {
        input.removeWidgetModal(box);
    }
    input.addWidgetModal(widget);
    for (MyGUI::Widget* box : boxes) {
        input.addWidgetModal(box);
    }
}

void FitLayoutRect(RECT& rect) {
    if (mainToolBarWidget) {
        const int32_t top = mainToolBarWidget->getAbsoluteTop();
        rect = RECT{kToolBarMargin, kToolBarMargin, top - kToolBarMargin, top - kToolBarMargin};
        return;
    }
    if (App.width > kAuthoredWidth) {
        // Half of the spare width goes to the left side: at 1280 wide, left grows by (1280 - 1024)
        // / 2 = 128. Smaller screens leave the rectangle unchanged.
        rect.left += (App.width - kAuthoredWidth) / 2;
    }
    if (App.height > kAuthoredHeight) {
        rect.top += (App.height - kAuthoredHeight) / 2;
    }
}

void RestartGui(GameApp& app) {
    if (app.layoutRegistry) {
        app.layoutRegistry->CloseAllLayouts();
        app.layoutRegistry->ShutdownGui();
    }
    // The assignment destroys the old registry, whose destructor runs ShutdownGui and deletes the
    // shared box manager. StartGui therefore has to wait until after it, or the new GUI would lose
    // what it had just set up.
    app.layoutRegistry = std::make_unique<LayoutRegistry>();
    app.layoutRegistry->StartGui();
}
