// The in-process game as a script of player steps sees it on the memory
// device: a held clock that moves 16 ms a pass, the shown widgets of the open
// layouts and tool bars by name ("List#N" for the Nth row of a list), those
// of the current screen by link name or text, and the UI variables.
#pragma once

#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/gui/Message.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/VariableStore.h"
#include "game/gui/SLayout.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/widgets/ScrScreen.h"
#include "platform/win32/Clock.h"
#include "platform/win32/WindowRegistry.h"
#include "tests/support/ScriptedInput.h"

#include <MyGUI_ListBox.h>
#include <MyGUI_Widget.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <utility>

class PlayerRoad : public scripted::Road {
public:
    PlayerRoad() {
        plat::HoldTickCount(now_);
        App.lastTickCount = now_;
    }

    Uint32 WindowId() override { return SDL_GetWindowID(plat::SdlWindowOf(App.mainWnd)); }

    bool Pass() override {
        // Sleeps move the held clock too.
        now_ = std::max(now_, GetTickCount()) + 16 + std::exchange(idle_, 0);
        plat::HoldTickCount(now_);
        return App.RunPass();
    }

    // One pass after the player has waited that long.
    void Idle(DWORD milliseconds) {
        idle_ = milliseconds;
        Pass();
    }

    bool WidgetCentre(const std::string& name, int& x, int& y) override {
        if (ListRowCentre(name, x, y))
            return true;
        if (const MyGUI::Widget* widget = LayoutWidget(name)) {
            const MyGUI::IntCoord at = widget->getAbsoluteCoord();
            x = at.left + at.width / 2;
            y = at.top + at.height / 2;
            return true;
        }
        const CScrObj* widget = ScreenWidget(name);
        if (!widget)
            return false;
        x = static_cast<int>((widget->rect.left + widget->rect.right) / 2);
        y = static_cast<int>((widget->rect.top + widget->rect.bottom) / 2);
        return true;
    }

    bool LayoutOpen(const std::string& name) override {
        if (!App.layoutRegistry || !App.layoutRegistry->manager)
            return false;
        const std::string file = name + ".layout";
        const CQKVBaseMgr& manager = *App.layoutRegistry->manager;
        for (const auto* list : {&manager.layouts, &manager.toolBars})
            for (const auto& layout : *list)
                if (strcasecmp(layout->fileName.c_str(), file.c_str()) == 0)
                    return true;
        return false;
    }

    bool ScreenOpen(const std::string& name) override {
        const ScrScreen* screen = TheScreens.Current();
        return screen && strcasecmp(screen->name.c_str(), name.c_str()) == 0;
    }

    std::string Variable(const std::string& name) override {
        return App.variables ? App.variables->GetTextOrComputed(name) : std::string();
    }

    // The shown widget of that name in the open layouts or tool bars.
    static MyGUI::Widget* LayoutWidget(const std::string& name) {
        if (!App.layoutRegistry || !App.layoutRegistry->manager)
            return nullptr;
        const CQKVBaseMgr& manager = *App.layoutRegistry->manager;
        for (const auto* list : {&manager.layouts, &manager.toolBars})
            for (const auto& layout : *list)
                for (MyGUI::Widget* root : layout->rootWidgets) {
                    MyGUI::Widget* found = root->findWidget(name);
                    if (found && found->getInheritedVisible())
                        return found;
                }
        return nullptr;
    }

    // "List#N": the centre of the Nth shown row of the layout list "List".
    static bool ListRowCentre(const std::string& name, int& x, int& y) {
        const size_t hash = name.find('#');
        if (hash == std::string::npos)
            return false;
        MyGUI::Widget* widget = LayoutWidget(name.substr(0, hash));
        auto* list = widget ? widget->castType<MyGUI::ListBox>(false) : nullptr;
        const size_t row = std::strtoul(name.c_str() + hash + 1, nullptr, 10);
        MyGUI::Widget* line =
            list && row < list->getItemCount() ? list->getWidgetByIndex(row) : nullptr;
        if (!line)
            return false;
        const MyGUI::IntCoord at = line->getAbsoluteCoord();
        x = at.left + at.width / 2;
        y = at.top + at.height / 2;
        return true;
    }

    // The shown widget of the current screen with that link name, text or
    // bound variable (screen rows keep no names of their own).
    static const CScrObj* ScreenWidget(const std::string& name) {
        const ScrScreen* screen = TheScreens.Current();
        if (!screen)
            return nullptr;
        for (const auto& widget : screen->widgets)
            if (widget->visible && (widget->linkName == name || widget->displayText == name ||
                                    widget->boundVariable == name))
                return widget.get();
        return nullptr;
    }

protected:
    DWORD now_ = 100000;
    DWORD idle_ = 0;
};

// Types the text into the named edit box as SDL reports typing: per
// character a key down, its text and a key up; the GUI takes them in the
// next passes.
inline std::string TypeInto(scripted::Road& road, const std::string& widget,
                            const std::string& text) {
    using namespace scripted;
    if (std::string failure = RunScript(road, {ClickOn(widget)}); !failure.empty())
        return failure;
    for (const char c : text) {
        const SDL_Scancode code = SDL_GetScancodeFromKey(
            static_cast<SDL_Keycode>(std::tolower(static_cast<unsigned char>(c))));
        PushKey(road.WindowId(), code, true);
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        typed.text.windowID = road.WindowId();
        typed.text.text[0] = c;
        Push(typed);
        PushKey(road.WindowId(), code, false);
    }
    return RunScript(road, {WaitFrames(2)});
}

// A click at a point of the window rather than a widget's centre.
inline void ClickAt(scripted::Road& road, int x, int y) {
    scripted::PushPointer(road.WindowId(), SDL_MOUSEMOTION, x, y);
    road.Pass();
    scripted::PushPointer(road.WindowId(), SDL_MOUSEBUTTONDOWN, x, y);
    scripted::PushPointer(road.WindowId(), SDL_MOUSEBUTTONUP, x, y);
    road.Pass();
}

// Clicks the first button of the one open message box; false when there is
// no such box.
inline bool CloseMessageBox(scripted::Road& road) {
    const tools::MsgBoxMgr* boxes = tools::MsgBoxMgr::getInstancePtr();
    if (!boxes || boxes->Boxes().size() != 1 || boxes->Boxes().front()->Buttons().empty())
        return false;
    const MyGUI::IntCoord ok = boxes->Boxes().front()->Buttons().front()->getAbsoluteCoord();
    ClickAt(road, ok.left + ok.width / 2, ok.top + ok.height / 2);
    return OpenMessageBoxCount() == 0;
}
