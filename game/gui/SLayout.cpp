#include "game/gui/SLayout.h"

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/VariableStore.h"

#include <MyGUI_Button.h>
#include <MyGUI_ControllerFadeAlpha.h>
#include <MyGUI_ControllerManager.h>
#include <MyGUI_InputManager.h>
#include <MyGUI_LayoutManager.h>
#include <MyGUI_RenderManager.h>
#include <MyGUI_ResourceManager.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr int kScreenUnitIdIndex = 104;
constexpr float kFadeCoefficient = 3.0f;

// Codes of the command vocabulary that a widget posts instead of handing on.
constexpr int32_t kLoadLevel = 70;
constexpr int32_t kBeginRandom = 81;
constexpr int32_t kLoadKt = 83;
constexpr int32_t kLoadScenario = 84;
constexpr int32_t kSetVar = 104;
constexpr int32_t kSaveMods = 134;

MyGUI::IntSize ViewSize() {
    return MyGUI::RenderManager::getInstance().getViewSize();
}

} // namespace

std::string GetWidgetUserString(MyGUI::Widget* widget, const std::string& key) {
    if (!widget) {
        return {};
    }
    const std::string& value = widget->getUserString(key);
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(value.begin(), value.end(), space);
    const auto last = std::find_if_not(value.rbegin(), value.rend(), space).base();
    return first < last ? std::string(first, last) : std::string();
}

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
                command.arg = App.variables->GetNumber(first);
            }
            switch (command.code) {
            case kLoadLevel:
            case kBeginRandom:
            case kLoadKt:
            case kLoadScenario:
                App.QueueCommands(1, &command);
                if (closedTop) {
                    *closedTop = true;
                }
                if (App.layoutRegistry) {
                    App.layoutRegistry->CloseTopLayout();
                }
                return true;
            case kSaveMods:
                App.QueueCommands(1, &command);
                return true;
            case kSetVar:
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
    if (!rootWidgets.empty() && MyGUI::LayoutManager::getInstancePtr()) {
        MyGUI::LayoutManager::getInstance().unloadLayout(rootWidgets);
        MyGUI::ResourceManager::getInstance().removeByName(fileName);
    }
    rootWidgets.clear();
    fileName.clear();
}

void SLayout::Setup() {
    settingUp = true;
    MyGUI::Widget* root = FirstRoot();
    const std::string type = GetWidgetUserString(root, "LayoutType");
    if (type == "2" || type == "3") {
        layoutType = type == "2" ? 2 : 3;
    } else {
        layoutType = ActiveGuiServices().BattleTerrainLoaded() ? 3 : 1;
    }
    if (GetWidgetUserString(root, "QKVMe") == "1") {
        flags |= LayoutFlagUnitPinned;
        unitId = ActiveGuiServices().CommandableUnitId(-1);
    }
    if (GetWidgetUserString(root, "QKVNoCourMess") == "1") {
        flags |= LayoutFlagNoCourierMessages;
    }
    RefreshUnit();
    Align(root);
    ShapeToolBar(root);
    for (MyGUI::Widget* widget : rootWidgets) {
        BindButtons(widget);
    }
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
        int left = std::max(mouse.left - w / 2, 0);
        int top = std::max(mouse.top - h / 2, 0);
        left = left + w > view.width ? view.width - w : left;
        top = top + h > view.height ? view.height - h : top;
        root->setPosition(left, top);
    } else if (align == "ToolWindow" && mainToolBarWidget) {
        const MyGUI::IntCoord bar = mainToolBarWidget->getAbsoluteCoord();
        root->setPosition(bar.left + bar.width - w, bar.top - h);
    }
}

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
    std::string changed;
    closed = false;
    const bool found = RunWidgetCommands(widget, key, changed, &closed);
    if (found && !closed && !changed.empty()) {
        OnVarChanged(changed, {});
    }
    return found;
}

void SLayout::OnVarChanged(const std::string&, const std::string&) {
    RefreshUnit();
}

void SLayout::BindButtons(MyGUI::Widget* widget) {
    if (widget->isType<MyGUI::Button>()) {
        widget->eventMouseButtonClick += MyGUI::newDelegate(this, &SLayout::OnButtonClick);
    }
    for (size_t i = 0; i < widget->getChildCount(); ++i) {
        BindButtons(widget->getChildAt(i));
    }
}

void SLayout::OnButtonClick(MyGUI::Widget* widget) {
    auto* button = widget->castType<MyGUI::Button>(false);
    if (!button) {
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
    if (check.starts_with('#') && App.variables) {
        const int32_t value = App.variables->GetNumber(check);
        const std::string radio = GetWidgetUserString(widget, "RadioBase");
        const bool toggleOff = radio.empty() && value != 0;
        const int32_t stored = radio.empty() ? (value == 0 ? 1 : 0) : std::atoi(radio.c_str());
        // The commands run before the variable takes its new value.
        RunCommands(widget, toggleOff ? "OnUnClick" : "OnClick", closed);
        App.variables->SetNumber(check, stored);
        if (!closed) {
            button->setStateSelected(!toggleOff);
        }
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
