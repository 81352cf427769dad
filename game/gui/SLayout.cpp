/*
 * Runs the behaviour that a layout file writes into the user strings of its widgets. Setup walks
 * the widget tree, runs each widget's setup commands and keeps a wrapper where one is made for it.
 * Afterwards the input handlers store values in App.variables, run the widget's commands and let
 * OnVarChanged spread the changed name over the wrappers. A load command can close the layout in
 * the middle of a handler, so RunCommands reports that through closed, and the handlers touch no
 * widget after it.
 */
#include "game/gui/SLayout.h"

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/gui/CMGCheckList.h"
#include "game/gui/CheckList.h"
#include "game/map/BattleMap.h"
#include "platform/win32/VirtualKeys.h"

#include <MyGUI_Button.h>
#include <MyGUI_ComboBox.h>
#include <MyGUI_ControllerFadeAlpha.h>
#include <MyGUI_ControllerManager.h>
#include <MyGUI_EditBox.h>
#include <MyGUI_InputManager.h>
#include <MyGUI_LayoutManager.h>
#include <MyGUI_ListBox.h>
#include <MyGUI_MultiListBox.h>
#include <MyGUI_RenderManager.h>
#include <MyGUI_ResourceManager.h>
#include <MyGUI_ScrollBar.h>
#include <MyGUI_WidgetToolTip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <sstream>

namespace {

constexpr int kScreenUnitIdIndex = 104;
// As alpha per second, this takes the fade in Setup from 0 to 1 in about a third of a second.
constexpr float kFadeCoefficient = 3.0f;

// Codes of the command vocabulary that a widget posts instead of handing on.
constexpr int32_t kLoadLevel = 70;
constexpr int32_t kBeginRandom = 81;
constexpr int32_t kLoadKt = 83;
constexpr int32_t kLoadScenario = 84;
constexpr int32_t kSetVar = 104;
constexpr int32_t kSaveMods = 134;

// A cycle of dependent names spreads no further than this many steps.
constexpr int kMaxSpreadSteps = 64;
constexpr const char* kOfficerList = "&listallscenofficers";
// The bit of the map's key-state table for a key that went down this pass.
constexpr uint8_t kKeyWentDown = 0x4;

MyGUI::IntSize ViewSize() {
    return MyGUI::RenderManager::getInstance().getViewSize();
}

// Two whole numbers separated by a blank; false when either is missing.
bool ReadPair(const std::string& text, int32_t& first, int32_t& second) {
    std::istringstream in(text);
    return static_cast<bool>(in >> first >> second);
}

} // namespace

// Swaps the first character for '#', so "&unitID" becomes "#unitID". The empty name is returned as
// it is, because substr(1) would throw on it.
std::string NumberForm(const std::string& name) {
    return name.empty() ? name : "#" + name.substr(1);
}

// Reads the leading number and gives 0 where there is none, so an empty user string counts as 0.
int32_t NumberOf(const std::string& text) {
    return static_cast<int32_t>(std::atoi(text.c_str()));
}

// Trims blanks at both ends, so " 1 " compares equal to "1". A null widget, an absent key and a
// value of blanks alone all give an empty string, and callers cannot tell them apart.
std::string GetWidgetUserString(MyGUI::Widget* widget, const std::string& key) {
    if (!widget) {
        return {};
    }
    const std::string& value = widget->getUserString(key);
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(value.begin(), value.end(), space);
    // The reverse search gives the position after the last character that is not blank. For a
    // value of blanks alone it lies at the beginning while first lies at the end, so the test
    // below yields the empty string.
    const auto last = std::find_if_not(value.rbegin(), value.rend(), space).base();
    return first < last ? std::string(first, last) : std::string();
}

// Runs the texts under key, key1, key2 and so on up to the first blank or absent one: with
// "OnClick" and "OnClick2" but no "OnClick1", only the first runs. The result tells whether there
// was any text, even one that did not parse. closedTop is only ever set to true here, so the
// caller clears it first.
bool RunWidgetCommands(MyGUI::Widget* widget, const std::string& key, std::string& changed,
                       bool* closedTop) {
    std::string text = GetWidgetUserString(widget, key);
    bool found = false;
    for (int n = 1; !text.empty(); ++n) {
        GameCommand command = FreshGameCommand();
        if (ParseCommand(command, text, -1, -1)) {
            command.flags |= CommandFlagForced | CommandFlagInCommand;
            const std::string first = CommandTextOf(command.text);
            if (!first.empty() && first[0] == '#' && App.variables) {
                // The variable is read just before its command is handed on, not once for the
                // whole chain.
                command.arg = App.variables->GetNumber(first);
            }
            switch (command.code) {
            case kLoadLevel:
            case kBeginRandom:
            case kLoadKt:
            case kLoadScenario:
                // Loads are queued for later, and the layout is closed now. The return has to
                // follow at once: the widget may be gone with the layout, so no further key can be
                // read from it.
                App.QueueCommands(1, &command);
                if (closedTop) {
                    *closedTop = true;
                }
                if (App.layoutRegistry) {
                    App.layoutRegistry->CloseTopLayout();
                }
                return true;
            case kSaveMods:
                // This also ends the chain, but leaves the layout open.
                App.QueueCommands(1, &command);
                return true;
            case kSetVar:
                // Only one name is reported: with several of these commands in a chain, the last
                // one wins.
                changed = first;
                ActiveGuiServices().HandleUserCommand(command);
                break;
            default:
                ActiveGuiServices().HandleUserCommand(command);
                break;
            }
        }
        text = GetWidgetUserString(widget, key + std::to_string(n));
        found = true;
    }
    return found;
}

SLayout::~SLayout() {
    // Wrappers point to widgets, so they go before the layout is unloaded.
    toolTip.reset();
    wrappers.clear();
    // The GUI may have been shut down before this object; then there is nothing left to unload.
    if (!rootWidgets.empty() && MyGUI::LayoutManager::getInstancePtr()) {
        MyGUI::LayoutManager::getInstance().unloadLayout(rootWidgets);
        MyGUI::ResourceManager::getInstance().removeByName(fileName);
    }
    rootWidgets.clear();
    fileName.clear();
}

// The root's settings are read before the widgets are bound, so their commands already find the
// layout type and unit in place. settingUp makes the edit, scroll and combo handlers ignore
// changes that binding causes, and both ways out clear it.
void SLayout::Setup() {
    const LayoutEventScope scope;
    settingUp = true;
    MyGUI::Widget* root = FirstRoot();
    const std::string type = GetWidgetUserString(root, "LayoutType");
    if (type == "2" || type == "3") {
        layoutType = type == "2" ? 2 : 3;
    } else {
        // Only 2 and 3 are taken from the file. Any other text, "1" included, leaves the choice to
        // whether a battle terrain is loaded.
        layoutType = ActiveGuiServices().BattleTerrainLoaded() ? 3 : 1;
    }
    if (GetWidgetUserString(root, "QKVMe") == "1") {
        // Once pinned, the unit stays: RefreshUnit no longer replaces it.
        flags |= LayoutFlagUnitPinned;
        unitId = ActiveGuiServices().CommandableUnitId(-1);
    }
    if (GetWidgetUserString(root, "QKVNoCourMess") == "1") {
        flags |= LayoutFlagNoCourierMessages;
    }
    for (MyGUI::Widget* widget : rootWidgets) {
        BindWidget(widget);
    }
    // The widgets may be gone, so root is not used any more.
    if (closedByCommand) {
        settingUp = false;
        return;
    }
    // Repeated after binding, because the widgets' commands may have changed the variable behind
    // it.
    RefreshUnit();
    Align(root);
    ShapeToolBar(root);
    if (root && !GetWidgetUserString(root, "QKVSmooth").empty()) {
        root->setAlpha(0.0f);
        root->setVisible(true);
        auto* fade = MyGUI::ControllerManager::getInstance()
                         .createItem(MyGUI::ControllerFadeAlpha::getClassTypeName())
                         ->castType<MyGUI::ControllerFadeAlpha>();
        fade->setAlpha(1.0f);
        fade->setCoef(kFadeCoefficient);
        fade->setEnabled(true);
        MyGUI::ControllerManager::getInstance().addItem(root, fade);
    }
    settingUp = false;
}

void SLayout::RefreshUnit() {
    if (!(flags & LayoutFlagUnitPinned) && App.variables) {
        unitId = App.variables->GetNumberByIndex(kScreenUnitIdIndex, -1);
    }
}

void SLayout::Align(MyGUI::Widget* root) {
    if (!root) {
        return;
    }
    const std::string align = GetWidgetUserString(root, "QKVAlign");
    const MyGUI::IntSize view = ViewSize();
    const int w = root->getWidth();
    const int h = root->getHeight();
    if (align == "MouseCenter") {
        flags |= LayoutFlagMouseCenter;
        const MyGUI::IntPoint mouse = MyGUI::InputManager::getInstance().getMousePosition();
        // Centres the window on the mouse and then pushes it back into the view: with a view 800
        // wide, a window of 200 and the mouse at 750, left is 650, and as 650 + 200 exceeds 800 it
        // becomes 600. A window wider than the view ends at the view's right edge.
        int left = std::max(mouse.left - w / 2, 0);
        int top = std::max(mouse.top - h / 2, 0);
        left = left + w > view.width ? view.width - w : left;
        top = top + h > view.height ? view.height - h : top;
        root->setPosition(left, top);
    } else if (align == "ToolWindow" && mainToolBarWidget) {
        const MyGUI::IntCoord bar = mainToolBarWidget->getAbsoluteCoord();
        // The right edges line up and the window stands on the bar's top edge.
        root->setPosition(bar.left + bar.width - w, bar.top - h);
    }
}

// A null root is harmless here: its type reads as empty, so neither branch uses it. Type 1 is
// stretched down to the bottom of the view, so at top 100 in a view of 768 it gets a height of
// 668; type 2 goes to the top right corner.
void SLayout::ShapeToolBar(MyGUI::Widget* root) {
    const std::string type = GetWidgetUserString(root, "ToolBarType");
    const MyGUI::IntSize view = ViewSize();
    if (type == "1" && root->getTop() + root->getHeight() != view.height) {
        root->setSize(root->getWidth(), view.height - root->getTop());
    } else if (type == "2") {
        root->setPosition(view.width - root->getWidth(), 0);
    }
}

bool SLayout::RunEvent(MyGUI::Widget* widget, const std::string& key) {
    bool closed = false;
    return RunCommands(widget, key, closed);
}

bool SLayout::RunCommands(MyGUI::Widget* widget, const std::string& key, bool& closed) {
    const LayoutEventScope scope;
    std::string changed;
    closed = false;
    const bool found = RunWidgetCommands(widget, key, changed, &closed);
    // closed speaks of this call alone, while closedByCommand stays set once any call has closed
    // the layout; Setup and BindWidget stop by it.
    closedByCommand = closedByCommand || closed;
    if (found && !closed && !changed.empty()) {
        OnVarChanged(changed, {});
    }
    return found;
}

// Binds a widget before its children. Its own commands come first, since they may close the
// layout; the grid comes before the children, so that they find their cells measured.
void SLayout::BindWidget(MyGUI::Widget* widget) {
    if (!GetWidgetUserString(widget, "QKVNoClickComm").empty() ||
        !GetWidgetUserString(widget, "OnRightClick").empty()) {
        widget->eventMouseButtonReleased += MyGUI::newDelegate(this, &SLayout::OnMouseRelease);
    }
    RunEvent(widget, "COMMAND");
    if (closedByCommand) {
        return;
    }
    PlaceInGrid(widget);
    if (GetWidgetUserString(widget, "QKVSpecial") == "Compass") {
        // The largest square that fits, centred in the parent: a side of 60 in a parent of 200 by
        // 100 lands at 70, 20.
        const int side = std::min(widget->getWidth(), widget->getHeight());
        const MyGUI::IntSize parent = widget->getParentSize();
        widget->setCoord((parent.width - side) / 2, (parent.height - side) / 2, side, side);
    }
    if (widget->getNeedToolTip() || !GetWidgetUserString(widget, "QKVTip").empty()) {
        widget->setNeedToolTip(true);
        widget->eventToolTip += MyGUI::newDelegate(this, &SLayout::OnToolTip);
    }
    // A check list's own widgets (its item box and cells) are the list's, not
    // the window's: they are not bound again.
    const MyGUI::CheckListWindow* list = nullptr;
    if (std::unique_ptr<CMGObj> wrapper = CreateWidgetWrapper(widget, this)) {
        if (const auto* checkList = dynamic_cast<const CMGCheckList*>(wrapper.get())) {
            // The pointer stays valid when the wrapper moves into the list below, because only the
            // owning pointer moves and not the object.
            list = &checkList->Window();
        }
        wrappers.push_back(std::move(wrapper));
        wrappers.back()->Bind();
    }
    const std::string tip = GetWidgetUserString(widget, "ToolTip");
    if (!tip.empty()) {
        CreateToolTip(tip);
    }
    for (size_t i = 0; i < widget->getChildCount() && !closedByCommand; ++i) {
        if (!list || !list->isRoot(widget->getChildAt(i))) {
            BindWidget(widget->getChildAt(i));
        }
    }
}

// A layout has one tool-tip window, so a later name replaces an earlier one. The old window goes
// first; if the new one cannot be made there is none, and OnToolTip does nothing.
void SLayout::CreateToolTip(const std::string& name) {
    toolTip.reset();
    try {
        toolTip = std::make_unique<MyGUI::ToolTip>(name + ".layout");
        toolTip->hide();
    } catch (const MyGUI::Exception& error) {
        Log("Layout %s: no tool-tip window from '%s': %s", fileName.c_str(), name.c_str(),
            error.getDescription().c_str());
    }
}

// "QKVGridSize" makes the widget a grid of square cells; "QKVGrid" puts a
// widget into the cell at its column and row of the last grid.
void SLayout::PlaceInGrid(MyGUI::Widget* widget) {
    const std::string size = GetWidgetUserString(widget, "QKVGridSize");
    int32_t a = 0;
    int32_t b = 0;
    if (!size.empty()) {
        const int32_t w = widget->getWidth();
        const int32_t h = widget->getHeight();
        // At least 2 are needed because the gaps divide by a - 1 and b - 1. The other two tests
        // make sure that gaps of 2 pixels alone do not exceed the widget.
        if (!ReadPair(size, a, b) || a < 2 || b < 2 || 2 * a - 2 > w || 2 * b - 2 > h) {
            Log("Layout %s: grid size '%s' needs two numbers of 2 and more that fit the widget",
                fileName.c_str(), size.c_str());
        } else {
            // Reserves 2 pixels for each gap, takes the smaller side so that cells are square, and
            // spreads the rest over the gaps. For 100 by 60 with 4 columns and 2 rows: min(94 / 4,
            // 58 / 2) = 23, a column gap of (100 - 92) / 3 = 2 and a row gap of (60 - 46) / 1 =
            // 14.
            gridCell = std::min((w - 2 * a + 2) / a, (h - 2 * b + 2) / b);
            gridColumnGap = (w - a * gridCell) / (a - 1);
            gridRowGap = (h - b * gridCell) / (b - 1);
        }
    }
    const std::string cell = GetWidgetUserString(widget, "QKVGrid");
    if (!cell.empty() && ReadPair(cell, a, b)) {
        // Columns and rows count from 0: in a grid with cells of 23 and gaps of 2 and 14, "1 1"
        // lies at 25, 37.
        widget->setCoord(a * (gridCell + gridColumnGap), b * (gridCell + gridRowGap), gridCell,
                         gridCell);
    }
}

// Spreads a change breadth first: each name taken from the queue is shown to every wrapper, and
// the names they return as dependent join the end. extra is handled before name. With an empty
// name only the unit is refreshed, and extra is not used.
void SLayout::OnVarChanged(const std::string& name, const std::string& extra) {
    RefreshUnit();
    if (name.empty()) {
        return;
    }
    std::deque<std::string> queue;
    if (!extra.empty()) {
        queue.push_back(extra);
    }
    queue.push_back(name);
    for (int step = 0; !queue.empty(); ++step) {
        // Names are not checked for repeats, so two that depend on each other would keep the queue
        // filled for ever; the count ends that.
        if (step == kMaxSpreadSteps) {
            Log("Layout %s: the change of '%s' keeps coming back; stopped after %d steps",
                fileName.c_str(), name.c_str(), kMaxSpreadSteps);
            return;
        }
        const std::string next = std::move(queue.front());
        queue.pop_front();
        RefreshUnit();
        for (const auto& wrapper : wrappers) {
            std::string dependent = wrapper->DependentNames(next);
            // Checked for each wrapper at every step, whether or not it depends on the name, so
            // conditions also follow changes made by earlier steps.
            if (UiCondition* exec = wrapper->ExecCondition()) {
                wrapper->Widget()->setEnabled(EvaluateWidgetCondition(exec));
            }
            if (!dependent.empty()) {
                queue.push_back(std::move(dependent));
            }
        }
    }
}

// Serves only wrappers that ask for it. The draw condition is evaluated first, so Update already
// sees the new visibility; it runs for hidden widgets as well.
void SLayout::FrameUpdate() {
    for (const auto& wrapper : wrappers) {
        if (!wrapper->PerFrame()) {
            continue;
        }
        if (UiCondition* draw = wrapper->DrawCondition()) {
            wrapper->SetVisible(EvaluateWidgetCondition(draw));
            if (wrapper->Widget()->getVisible() != wrapper->Visible()) {
                wrapper->Widget()->setVisible(wrapper->Visible());
            }
        }
        wrapper->Update();
    }
}

void SLayout::UpdateAll() {
    for (const auto& wrapper : wrappers) {
        wrapper->Update();
    }
}

void SLayout::AddListItem(const std::string& list, const std::string& key,
                          const std::string* text) {
    for (const auto& wrapper : wrappers) {
        wrapper->AddListItem(list, key, text);
    }
}

void SLayout::RemoveListItem(const std::string& list, const std::string* key,
                             const std::string* text) {
    for (const auto& wrapper : wrappers) {
        wrapper->RemoveListItem(list, key, text);
    }
}

bool SLayout::GetListItems(const std::string& list, std::vector<std::string>& keys,
                           std::vector<int32_t>& states) {
    // Stops at the first wrapper that answers, so of two lists with the same name only the first
    // is read.
    return std::any_of(wrappers.begin(), wrappers.end(), [&](const auto& wrapper) {
        return wrapper->GetListItems(list, keys, states);
    });
}

void SLayout::SetValue(const std::string& name, const std::string& value) {
    for (const auto& wrapper : wrappers) {
        const std::string changed = wrapper->SelectListItem(name, value);
        if (!changed.empty()) {
            OnVarChanged(changed, {});
            // The first wrapper that reports a changed name ends the search.
            return;
        }
    }
}

void SLayout::OfficerNameOf(const std::string& officer, std::string& name) {
    for (const auto& wrapper : wrappers) {
        wrapper->SetOfficerTree(kOfficerList, officer, name);
    }
}

int32_t SLayout::NextOfficer(int32_t index, std::string& key) {
    for (const auto& wrapper : wrappers) {
        const int32_t next = wrapper->QueryOfficerTree(kOfficerList, index, key);
        // The first answer other than -1 counts; -1 comes back only when no wrapper has one.
        if (next != -1) {
            return next;
        }
    }
    return -1;
}

// Tells the wrappers about this one name; unlike OnVarChanged it follows no dependent names and
// evaluates no conditions.
void SLayout::RefreshVar(const std::string& name) {
    for (const auto& wrapper : wrappers) {
        wrapper->RefreshVar(name);
    }
}

void SLayout::ClickCancelButton() {
    // Reacts only in the pass in which the key goes down, so holding Escape does not click again
    // and again.
    if (!(TheMap.keyState[VK_ESCAPE] & kKeyWentDown)) {
        return;
    }
    for (const auto& wrapper : wrappers) {
        if (wrapper->Special() == SpecialCancel) {
            // Runs the commands directly, without the sound and check handling of OnButtonClick.
            // The loop has to end here, since the commands may have closed the layout.
            RunEvent(wrapper->Widget(), "OnClick");
            return;
        }
    }
}

// Without "RadioBase" the variable flips: 0 becomes 1 and runs onKey, any other value becomes 0
// and runs offKey. With "RadioBase" 3 it stores 3 and runs onKey, even when 3 was set already.
// Callers make sure that App.variables exists and the widget is a button.
bool SLayout::ToggleCheck(MyGUI::Widget* widget, const std::string& check, const std::string& onKey,
                          const std::string& offKey) {
    const int32_t value = App.variables->GetNumber(check);
    const std::string radio = GetWidgetUserString(widget, "RadioBase");
    const bool toggleOff = radio.empty() && value != 0;
    const int32_t stored = radio.empty() ? (value == 0 ? 1 : 0) : NumberOf(radio);
    // The commands run before the variable takes its new value.
    bool closed = false;
    RunCommands(widget, toggleOff ? offKey : onKey, closed);
    // Stored even when the layout has closed, because the variable outlives it; only the button
    // must not be touched then. The value was worked out before the commands ran, so it overrides
    // what they wrote to the same variable.
    App.variables->SetNumber(check, stored);
    if (!closed) {
        widget->castType<MyGUI::Button>()->setStateSelected(!toggleOff);
    }
    return closed;
}

void SLayout::OnButtonClick(MyGUI::Widget* widget) {
    if (!widget->isType<MyGUI::Button>()) {
        return;
    }
    const std::string sound = GetWidgetUserString(widget, "QKVSound");
    if (!sound.empty()) {
        PlaySfx(GetSfx(sound), std::nullopt, 0.0f);
    }
    // A load among the commands closes this layout with its widgets; then
    // nothing of them is touched again.
    bool closed = false;
    std::string changed;
    const std::string check = GetWidgetUserString(widget, "OnCheck");
    // Only a name with '#' makes the button a check; otherwise the commands run and "RunDepends"
    // names what to spread.
    if (check.starts_with('#') && App.variables) {
        closed = ToggleCheck(widget, check, "OnClick", "OnUnClick");
        changed = check;
    } else {
        RunCommands(widget, "OnClick", closed);
        if (!closed) {
            changed = GetWidgetUserString(widget, "RunDepends");
        }
    }
    if (!closed && !changed.empty()) {
        OnVarChanged(changed, {});
    }
}

void SLayout::OnMouseRelease(MyGUI::Widget* widget, int, int, MyGUI::MouseButton id) {
    if (closing || !widget->isType<MyGUI::Button>()) {
        return;
    }
    bool closed = false;
    // These commands run on the release of any mouse button; what follows is for the right one
    // alone.
    RunCommands(widget, "QKVNoClickComm", closed);
    if (closed || id != MyGUI::MouseButton::Right) {
        return;
    }
    const std::string check = GetWidgetUserString(widget, "OnRightCheck");
    if (check.starts_with('#') && App.variables) {
        if (!ToggleCheck(widget, check, "OnRightClick", "OnRightUnClick")) {
            OnVarChanged(check, {});
        }
    } else {
        RunCommands(widget, "OnRightClick", closed);
    }
}

// The tip's own text fills the window's title, its "QKVTipTitle" the text.
void SLayout::OnToolTip(MyGUI::Widget* widget, const MyGUI::ToolTipInfo& info) {
    if (!toolTip) {
        return;
    }
    if (info.type == MyGUI::ToolTipInfo::Hide) {
        toolTip->hide();
        return;
    }
    if (info.type == MyGUI::ToolTipInfo::Move) {
        toolTip->move(info.point);
        return;
    }
    std::string text = widget->getUserString("QKVTip");
    const std::string& variable = widget->getUserString("QKVTipVar");
    // The variable is used only when the widget has no text of its own. A value such as "ID12"
    // becomes "#{ID12}", the form of a MyGUI language tag.
    if (text.empty() && !variable.empty() && App.variables) {
        std::string value;
        text = App.variables->GetText(variable, value);
        if (text.starts_with("ID")) {
            text = "#{" + text + "}";
        }
    }
    if (auto* list = widget->castType<MyGUI::ListBox>(false)) {
        // The item under the mouse replaces the widget's own tip. Away from the items the index is
        // beyond the count, and the widget's tip stays.
        if (info.index < list->getItemCount()) {
            text = list->getItemNameAt(info.index);
        }
    } else if (auto* combo = widget->castType<MyGUI::ComboBox>(false)) {
        if (info.index < combo->getItemCount()) {
            text = combo->getItemNameAt(info.index);
        }
    }
    if (!text.empty()) {
        toolTip->show(widget->getUserString("QKVTipTitle"), text);
        toolTip->move(info.point);
    }
}

// Also covers a missing variable store, so handlers that pass this test use App.variables without
// a check of their own.
bool SLayout::IgnoringInput() const {
    return settingUp || !App.variables || (MessageBoxOpen && MessageBoxOpen());
}

void SLayout::OnEditAccept(MyGUI::EditBox* edit) {
    if (IgnoringInput() || GetWidgetUserString(edit, "OnClick").empty()) {
        return;
    }
    bool closed = false;
    RunCommands(edit, "OnClick", closed);
    // After a close the edit box may be gone, so its user string is read only when the layout is
    // still open.
    const std::string depends = closed ? std::string() : GetWidgetUserString(edit, "QKVDepends1");
    if (!depends.empty()) {
        OnVarChanged(depends, {});
    }
}

void SLayout::OnEditChange(MyGUI::EditBox* edit) {
    const std::string name = GetWidgetUserString(edit, "OnEdit");
    if (!IgnoringInput() && !name.empty()) {
        // Typing only stores the text; dependent widgets are not told at each key.
        App.variables->SetText(name, edit->getCaption().asUTF8());
    }
}

void SLayout::OnScrollChange(MyGUI::ScrollBar* bar, size_t position) {
    const std::string name = GetWidgetUserString(bar, "OnSlider");
    if (!IgnoringInput() && !name.empty()) {
        const auto base = NumberOf(GetWidgetUserString(bar, "IndexBase"));
        // "IndexBase" shifts the stored number: position 2 with base 5 gives 7, and without a base
        // the position itself is stored.
        App.variables->SetNumber(name, static_cast<int32_t>(position) + base);
        OnVarChanged(name, {});
    }
}

// A position of none (the largest index) wraps to -1 as a 32-bit number.
void SLayout::OnComboChange(MyGUI::ComboBox* combo, size_t index) {
    const std::string name = GetWidgetUserString(combo, "OnCombo");
    if (!IgnoringInput() && !name.empty()) {
        // The sum is unsigned so that it may wrap: with base 1 the first entry gives 1 and no
        // selection gives 0.
        const auto base = static_cast<uint32_t>(NumberOf(GetWidgetUserString(combo, "IndexBase")));
        App.variables->SetNumber(name, static_cast<int32_t>(static_cast<uint32_t>(index) + base));
        OnVarChanged(name, {});
    }
}

// Stores the choice under up to three names: with "OnList" as "&unit", item "Guards" and data
// "17", "&unit" gets "Guards", "&unitID" gets "17" and "#unitID" gets 17. No selection is the
// largest index and fails the first test.
void SLayout::OnListSelect(MyGUI::ListBox* list, size_t index) {
    if (index >= list->getItemCount() || !App.variables) {
        return;
    }
    std::string name = GetWidgetUserString(list, "OnList");
    if (name.empty()) {
        name = GetWidgetUserString(list, "OnDblList");
    }
    const bool numeric = name.starts_with('#');
    // A '#' name serves as its own ID, so the data written next replaces the item's text.
    const std::string id = numeric ? name : name + "ID";
    const std::string* data = list->getItemDataAt<std::string>(index, false);
    // An item without string data gives an empty text and the number 0.
    const std::string value = data ? *data : std::string();
    App.variables->SetText(name, list->getItemNameAt(index).asUTF8());
    App.variables->SetText(id, value);
    App.variables->SetNumber(numeric ? name : NumberForm(id), NumberOf(value));
    bool closed = false;
    // The variables are set first, so the commands already work with the new choice; in
    // ToggleCheck it is the other way round.
    RunCommands(list, "OnClick", closed);
    if (!closed) {
        OnVarChanged(id, {});
    }
}

// Works like OnListSelect, with the text taken from the row's first column and the ID names always
// formed from the name.
void SLayout::OnMultiListSelect(MyGUI::MultiListBox* list, size_t index) {
    if (index >= list->getItemCount() || !App.variables) {
        return;
    }
    const std::string name = GetWidgetUserString(list, "OnMulti");
    const std::string id = name + "ID";
    const std::string* data = list->getItemDataAt<std::string>(index, false);
    const std::string value = data ? *data : std::string();
    App.variables->SetText(name, list->getSubItemNameAt(0, index).asUTF8());
    App.variables->SetText(id, value);
    App.variables->SetNumber(NumberForm(id), NumberOf(value));
    bool closed = false;
    RunCommands(list, "OnClick", closed);
    if (!closed) {
        // The ID is what spreads, not the name that holds the text.
        OnVarChanged(id, {});
    }
}
