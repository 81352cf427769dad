// One open layout window: the root widgets the GUI made from a layout file,
// the file name, and what the layout-wide user strings of the first root
// widget say (layout type, pinned unit, courier messages, alignment, tool-bar
// shape, fade-in). Widget binding comes with the widget wrappers.
#pragma once

#include <MyGUI_Widget.h>

#include <cstdint>
#include <string>

// Bits of SLayout::flags.
inline constexpr int32_t LayoutFlagMouseCenter = 1;
inline constexpr int32_t LayoutFlagUnitPinned = 4;
inline constexpr int32_t LayoutFlagNoCourierMessages = 8;

struct SLayout {
    SLayout() = default;
    // Unloads the root widgets and forgets the file's layout resource, so
    // the next opening reads the file again.
    ~SLayout();
    SLayout(const SLayout&) = delete;
    SLayout& operator=(const SLayout&) = delete;

    // Applies the layout-wide user strings; the registry calls it once the
    // root widgets and the file name are set.
    void Setup();
    // Runs the command strings of `widget` under `key`; true when any was found.
    bool RunEvent(MyGUI::Widget* widget, const std::string& key);
    // A changed variable; without wrappers only the window's unit follows it.
    void OnVarChanged(const std::string& name, const std::string& extra);
    // A click on one of the layout's buttons: its sound, then its toggle or
    // radio variable ("OnCheck") or its "OnClick" commands, then the changed
    // variable (or "RunDepends") spreads.
    void OnButtonClick(MyGUI::Widget* widget);
    MyGUI::Widget* FirstRoot() const { return rootWidgets.empty() ? nullptr : rootWidgets.front(); }

    int32_t layoutType = 1;
    bool closing = false;
    bool settingUp = false;
    int32_t flags = 0;
    int32_t unitId = -1;
    std::string fileName;
    MyGUI::VectorWidgetPtr rootWidgets;

private:
    void RefreshUnit();
    // Installs the click handler on every button below `widget`, itself included.
    void BindButtons(MyGUI::Widget* widget);
    // RunEvent that also tells whether the commands closed this layout.
    bool RunCommands(MyGUI::Widget* widget, const std::string& key, bool& closed);
    void Align(MyGUI::Widget* root);
    void ShapeToolBar(MyGUI::Widget* root);
};

// The widget's user string under the key, trimmed at both ends; empty when absent.
std::string GetWidgetUserString(MyGUI::Widget* widget, const std::string& key);
// Runs the commands in the widget's user strings key, key1, key2 ... until
// one is missing; true when at least one was found. `changed` receives the
// variable of the last "setvar". A level or scenario load is posted, closes
// the top layout and ends the list; `closedTop` (when given) then becomes true.
bool RunWidgetCommands(MyGUI::Widget* widget, const std::string& key, std::string& changed,
                       bool* closedTop = nullptr);
