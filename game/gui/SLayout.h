// One open layout window: the root widgets the GUI made from a layout file,
// the file name, what the layout-wide user strings of the first root widget
// say (layout type, pinned unit, courier messages, alignment, tool-bar shape,
// fade-in), and the binding of every widget: handlers, grid places, start-up
// commands and a wrapper per widget of a known kind, through which variable
// changes spread.
#pragma once

#include "game/gui/CMGObj.h"
#include "game/gui/ToolTip.h"

#include <MyGUI_Widget.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MyGUI {
class HyperTextBox;
class TreeControl;
class TreeNode;
class ItemBox;
struct IBNotifyItemData;
class ComboBox;
class EditBox;
class ListBox;
class MultiListBox;
class ScrollBar;
} // namespace MyGUI

// Bits of SLayout::flags.
inline constexpr int32_t LayoutFlagMouseCenter = 1;
inline constexpr int32_t LayoutFlagUnitPinned = 4;
inline constexpr int32_t LayoutFlagNoCourierMessages = 8;

// Whether a message box is open; while one is, edits, sliders and combo
// boxes of layout windows store nothing. The message boxes set it.
inline bool (*MessageBoxOpen)() = nullptr;

// How deep the layout windows' handlers and set-ups are nested now; a window
// closed inside one is destroyed only after it returns.
inline int LayoutEventDepth = 0;

// Counts a handler or set-up of a layout window while it runs.
struct LayoutEventScope {
    LayoutEventScope() { ++LayoutEventDepth; }
    ~LayoutEventScope() { --LayoutEventDepth; }
    LayoutEventScope(const LayoutEventScope&) = delete;
    LayoutEventScope& operator=(const LayoutEventScope&) = delete;
};

struct SLayout {
    SLayout() = default;
    // Drops the wrappers, unloads the root widgets and forgets the file's
    // layout resource, so the next opening reads the file again.
    ~SLayout();
    SLayout(const SLayout&) = delete;
    SLayout& operator=(const SLayout&) = delete;

    // Applies the layout-wide user strings and binds every widget; the
    // registry calls it once the root widgets and the file name are set.
    void Setup();
    // Runs the command strings of `widget` under `key`; true when any was found.
    bool RunEvent(MyGUI::Widget* widget, const std::string& key);
    // Spreads a changed variable through the wrappers, breadth first.
    void OnVarChanged(const std::string& name, const std::string& extra);
    // Per-frame wrappers only: draw condition, then their own update.
    void FrameUpdate();
    void UpdateAll();
    // Offers to the wrappers (see CMGObj).
    void AddListItem(const std::string& list, const std::string& key, const std::string* text);
    void RemoveListItem(const std::string& list, const std::string* key, const std::string* text);
    bool GetListItems(const std::string& list, std::vector<std::string>& keys,
                      std::vector<int32_t>& states);
    void SetValue(const std::string& name, const std::string& value);
    void OfficerNameOf(const std::string& officer, std::string& name);
    int32_t NextOfficer(int32_t index, std::string& key);
    void RefreshVar(const std::string& name);
    // Runs the "OnClick" commands of the first Cancel button when Escape was
    // pressed this frame.
    void ClickCancelButton();

    // Event handlers the binding and the wrappers install on widgets.
    // A click on a button: its sound, then its toggle or radio variable
    // ("OnCheck") or its "OnClick" commands, then the changed variable (or
    // "RunDepends") spreads.
    void OnButtonClick(MyGUI::Widget* widget);
    void OnMouseRelease(MyGUI::Widget* widget, int left, int top, MyGUI::MouseButton id);
    void OnToolTip(MyGUI::Widget* widget, const MyGUI::ToolTipInfo& info);
    void OnEditAccept(MyGUI::EditBox* edit);
    void OnEditChange(MyGUI::EditBox* edit);
    void OnScrollChange(MyGUI::ScrollBar* bar, size_t position);
    void OnComboChange(MyGUI::ComboBox* combo, size_t index);
    void OnListSelect(MyGUI::ListBox* list, size_t index);
    void OnMultiListSelect(MyGUI::MultiListBox* list, size_t index);
    // A node chosen in a tree: its name, value and rank variables, a repeat
    // entry ("DUPE_") handing over to its parent, and "QKVSetWndUnit".
    void OnTreeSelect(MyGUI::TreeControl* tree, MyGUI::TreeNode* node);
    // A node counted for the first time: its children go (filled again by
    // whoever owns the tree).
    void OnTreePrepare(MyGUI::TreeControl* tree, MyGUI::TreeNode* node);
    // A link clicked in a page box: the page it names replaces the page.
    void OnHyperLink(MyGUI::HyperTextBox* box, const std::string& link);
    // A row of a check list's item box noticed (any kind): its name and key
    // into the box's "OnList" variables; the key variable spreads.
    void OnCheckListNotify(MyGUI::ItemBox* box, const MyGUI::IBNotifyItemData& info);

    MyGUI::Widget* FirstRoot() const { return rootWidgets.empty() ? nullptr : rootWidgets.front(); }

    int32_t gridCell = 0;
    int32_t gridColumnGap = 0;
    int32_t gridRowGap = 0;
    bool settingUp = false;
    int32_t layoutType = 1;
    bool closing = false;
    // Set when the window's own commands closed it.
    bool closedByCommand = false;
    int32_t flags = 0;
    int32_t unitId = -1;
    std::string fileName;
    // Shows the tips of this window's widgets; null without one.
    std::unique_ptr<MyGUI::ToolTip> toolTip;
    MyGUI::VectorWidgetPtr rootWidgets;
    // In binding order: depth first, parent before children.
    std::vector<std::unique_ptr<CMGObj>> wrappers;

private:
    void RefreshUnit();
    void BindWidget(MyGUI::Widget* widget);
    void PlaceInGrid(MyGUI::Widget* widget);
    // The window of the "ToolTip" layout, replacing an earlier one.
    void CreateToolTip(const std::string& name);
    // RunEvent that also tells whether the commands closed this layout.
    bool RunCommands(MyGUI::Widget* widget, const std::string& key, bool& closed);
    // The toggle or radio step of a click: runs `onKey` or `offKey`, stores
    // the new value of `check`; true when the commands closed the layout.
    bool ToggleCheck(MyGUI::Widget* widget, const std::string& check, const std::string& onKey,
                     const std::string& offKey);
    // Whether edits, sliders and combo boxes are to be ignored now.
    bool IgnoringInput() const;
    void Align(MyGUI::Widget* root);
    void ShapeToolBar(MyGUI::Widget* root);
};

// The number form of a variable name: its first character becomes "#".
std::string NumberForm(const std::string& name);
// The decimal value of the text's leading number; 0 when there is none.
int32_t NumberOf(const std::string& text);
// The widget's user string under the key, trimmed at both ends; empty when absent.
std::string GetWidgetUserString(MyGUI::Widget* widget, const std::string& key);
// Runs the commands in the widget's user strings key, key1, key2 ... until
// one is missing; true when at least one was found. `changed` receives the
// variable of the last "setvar". A level or scenario load is posted, closes
// the top layout and ends the list; `closedTop` (when given) then becomes true.
bool RunWidgetCommands(MyGUI::Widget* widget, const std::string& key, std::string& changed,
                       bool* closedTop = nullptr);
