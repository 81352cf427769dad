// Clicks, scrolling and keys on the open screen, and the lists by widget name.
#include "game/screens/ScreenManager.h"

#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/SoundEffects.h"
#include "game/screens/widgets/ScrButtons.h"
#include "platform/win32/VirtualKeys.h"

namespace {

// Escape, Tab and Return need this bit, whereas the arrow keys react to any nonzero state.
constexpr uint8_t kPressed = 0x2;

void RunWithClick(const GameCommand& command) {
    RunWidgetCommand(command, true);
    PlaySfx(GetSfx("ButtonClick"), std::nullopt, 0.0f);
}

// Moves the focus to the next widget that edits, wrapping round; a single
// editing widget loses the focus and takes it again.
void NextFocus(ScrScreen& screen) {
    // The screen must have a focus, since it is used without a test; HandleKeys checks this before
    // calling.
    auto& widgets = screen.widgets;
    size_t at = 0;
    while (at < widgets.size() && widgets[at].get() != screen.focus)
        ++at;
    screen.focus->KillFocus();
    // With four widgets and the focus at index 2, the order tried is 3, 0, 1, 2. The last step
    // returns to the starting widget, which lets a lone editor take the focus again.
    for (size_t step = 1; step <= widgets.size(); ++step) {
        CScrObj& next = *widgets[(at + step) % widgets.size()];
        if (next.BeginEdit()) {
            screen.focus = &next;
            next.SetFocus();
            return;
        }
    }
}

// A visible focus with a command goes before the default button. After its command its text, if
// there is one, is propagated to the rest of the screen.
void PressEnter(ScrScreen& screen) {
    CScrObj* focus = screen.focus;
    if (focus && focus->visible && focus->command) {
        RunWithClick(*focus->command);
        std::string text;
        focus->GetText(text);
        if (!text.empty())
            screen.Propagate(text);
    } else if (screen.defaultButton && screen.defaultButton->command) {
        RunWithClick(*screen.defaultButton->command);
    }
}

} // namespace

bool ScreenManager::ClickAt(int32_t x, int32_t y) {
    if (!current_)
        return false;
    ScrScreen& screen = *current_;
    screen.pressed = false;
    // Every widget may end a hover before any is clicked. The first one that reports a nonzero
    // result uses up the click, and no command runs.
    for (const auto& widget : screen.widgets) {
        if (widget->EndHover(x, y) != 0)
            return true;
    }
    for (const auto& widget : screen.widgets) {
        std::string changed;
        // The first widget that takes the click ends the search, so the order of widgets decides
        // between overlapping ones.
        const int32_t result = widget->Click(x, y, true, changed);
        if (result == kClickNotTaken)
            continue;
        if (result == kClickRunCommand && widget->command)
            RunWidgetCommand(*widget->command, true);
        if (result == kClickTakeFocus && screen.focus != widget.get()) {
            // The old focus is released before the new one is set, so two widgets do not hold it
            // together.
            if (screen.focus)
                screen.focus->KillFocus();
            screen.focus = widget.get();
            widget->SetFocus();
        }
        // The command may have closed this screen or opened another, so the change is propagated
        // only while the same screen is still current.
        if (!changed.empty() && current_ == &screen)
            screen.Propagate(changed);
        return true;
    }
    return false;
}

// The background never turns hot; a text widget may narrow its hot area to
// the text it shows.
void ScreenManager::HoverAt(int32_t x, int32_t y) {
    if (!current_)
        return;
    for (const auto& widget : current_->widgets) {
        widget->hot = widget != current_->widgets.front() && widget->Contains(x, y);
        // This must follow the assignment of hot, because the widget may narrow that result here.
        widget->MouseMove(x, y);
    }
}

void ScreenManager::MouseDownAt(int32_t x, int32_t y) {
    if (current_)
        current_->MouseDown(x, y);
}

bool ScreenManager::ScrollAt(bool up, POINT point) {
    if (!current_)
        return false;
    // Scrolling stops at the first widget that accepts it.
    for (const auto& widget : current_->widgets) {
        if (widget->ScrollLinked(up, point))
            return true;
    }
    return false;
}

bool ScreenManager::HandleKeys(const uint8_t* keys, float wheel, POINT pointer) {
    if (!current_) {
        if (App.layoutRegistry)
            App.layoutRegistry->ClickCancelButton();
        return false;
    }

    ScrScreen& screen = *current_;
    // One branch runs per call, in this order of preference. Escape is used up even when the
    // screen has no cancel button, and the focused widget sees keys only when none of the branches
    // before it applied.
    if (keys[VK_ESCAPE] & kPressed) {
        if (screen.cancelButton && screen.cancelButton->command)
            RunWithClick(*screen.cancelButton->command);
    } else if (keys[VK_TAB] & kPressed && screen.focus) {
        NextFocus(screen);
    } else if (keys[VK_UP] != 0) {
        // The arrow keys pass the point 0,0 instead of the pointer's position, which only the
        // wheel uses.
        ScrollAt(true, {0, 0});
    } else if (keys[VK_DOWN] != 0) {
        ScrollAt(false, {0, 0});
    } else if (keys[VK_RETURN] & kPressed) {
        PressEnter(screen);
    } else if (screen.focus) {
        screen.focus->ProcessKeys();
    }
    // A command run by a key above may have closed the screen, so current_ is tested again.
    if (wheel != 0.0f && current_)
        ScrollAt(wheel > 0.0f, pointer);
    return false;
}

// Visits the widgets of that name on the current screen and then on the stacked ones. When the
// call returns true, only the rest of that one screen is skipped; the next screen is still
// visited. A current screen is required, so callers handle its absence first.
template <class Call> void ScreenManager::ForNamed(const std::string& name, Call call) {
    auto visit = [&](ScrScreen& screen) {
        for (const auto& widget : screen.widgets) {
            if (widget->UsesName(name) && call(screen, *widget))
                return;
        }
    };
    visit(*current_);
    for (ScrScreen* screen : stacked)
        visit(*screen);
}

void ScreenManager::SetWidgetValue(const std::string& name, const std::string& key) {
    if (!current_) {
        if (App.layoutRegistry)
            App.layoutRegistry->SetWidgetValue(name, key);
        return;
    }
    ForNamed(name, [&](ScrScreen& screen, CScrObj& widget) {
        std::string changed;
        widget.SelectByKey(changed, key);
        // A widget that reports no change lets the search go on. The first that changes ends it
        // for its screen, and Propagate carries the new value to the other widgets there.
        if (changed.empty())
            return false;
        screen.Propagate(changed);
        return true;
    });
}

void ScreenManager::AddWidgetItem(const std::string& name, const std::string& key,
                                  const std::string& text) {
    if (!current_) {
        // The layouts receive null for an empty text, while screen widgets receive the empty
        // string itself.
        if (App.layoutRegistry)
            App.layoutRegistry->AddWidgetItem(name, key, text.empty() ? nullptr : &text);
        return;
    }
    ForNamed(name, [&](ScrScreen&, CScrObj& widget) {
        // Returning false keeps the visit going, so every widget of that name gets the item, on
        // stacked screens too.
        widget.AddItem(key, text);
        return false;
    });
}

void ScreenManager::RemoveWidgetItem(const std::string& name, const std::string& key) {
    if (!current_) {
        if (App.layoutRegistry)
            App.layoutRegistry->RemoveWidgetItem(name, key);
        return;
    }
    ForNamed(name, [&](ScrScreen&, CScrObj& widget) {
        widget.RemoveItem(key, {});
        return false;
    });
}

void ScreenManager::ClearWidgetItems(const std::string& name) {
    if (!current_) {
        if (App.layoutRegistry)
            App.layoutRegistry->ClearWidgetItems(name);
        return;
    }
    ForNamed(name, [&](ScrScreen&, CScrObj& widget) {
        widget.RemoveItem({}, {});
        return false;
    });
}

void ScreenManager::GetOfficerName(const std::string& key, std::string& out) {
    if (!current_) {
        if (App.layoutRegistry)
            App.layoutRegistry->GetOfficerName(key, out);
        return;
    }
    // Each matching widget is handed the same output string in turn, the current screen's first.
    ForNamed("&listallscenofficers", [&](ScrScreen&, CScrObj& widget) {
        widget.ItemTextByKey(key, out);
        return false;
    });
}

int32_t ScreenManager::NextOfficer(int32_t index, std::string& key) {
    if (!current_)
        return App.layoutRegistry ? App.layoutRegistry->NextOfficer(index, key) : -1;
    // Stays -1 when no widget of that name exists.
    int32_t next = -1;
    ForNamed("&listallscenofficers", [&](ScrScreen& screen, CScrObj& widget) {
        // Once the current screen has given an answer, stacked screens are not asked, so they
        // cannot overwrite it. They serve only while the result is still -1.
        if (next != -1 && &screen != current_)
            return true;
        next = widget.GetItem(index, key);
        return false;
    });
    return next;
}
