// The wrapper of a list box in a layout window: the rows of a list token
// ("QKVList") with the picked row kept in three bound variables, a rebuild
// when a watched variable changes, the layout's select, add and remove
// requests, and the drill-down menu over list variables ("QKVListMenu"),
// whose sub-menu rows open a level, ".." closes one, button rows run their
// command and plain rows queue their phrase and value.
#pragma once

#include "game/app/shared/VariableStore.h"
#include "game/gui/CMGObj.h"
#include "game/gui/CMGRows.h"

#include <MyGUI_ListBox.h>

#include <string>
#include <vector>

// The variables a list widget binds: `bound` from "OnList", or from
// "OnDblList" (then `accept` is set); `id` is `bound` itself for a "#" name,
// else `bound` + "ID". False, with `bound` empty and `id` untouched, when
// neither key is set.
bool ReadListBinding(MyGUI::Widget* widget, std::string& bound, std::string& id, bool& accept);

// The pattern with its first "%s" replaced by the text; every other "%"
// stays as written, since menu patterns are content, not formats. A pattern
// without "%s" is itself.
std::string InsertIntoPattern(const std::string& pattern, const std::string& text);

class CMGList : public CMGRows<MyGUI::ListBox> {
public:
    CMGList(MyGUI::Widget* widget, SLayout* layout);

    void Bind() override;
    void AddListItem(const std::string& list, const std::string& key,
                     const std::string* text) override;
    std::string DependentNames(const std::string& name) override;

    // A row accepted in a menu list: a level opened or closed, a button's
    // command run, or a leaf queued and picked.
    void OnMenuAccept(MyGUI::ListBox* list, size_t index);
    // Fills the list with the token's rows for the unit, ".." on top below
    // the root; row 0 is picked. False, with the list empty, for no rows.
    bool FillMenuLevel(const std::string& token, int32_t unit);

    // The sub-menus opened, innermost last; copies, since the store may
    // drop or refill its lists while the window is open.
    const std::vector<UiListItem>& Levels() const { return levels; }

private:
    bool ReadBinding() override;
    void Insert(size_t index, const MyGUI::UString& text, const std::string& value);
    // Opens the level of a sub-list name: a token, and after ":" the
    // variable that holds the subject unit.
    void OpenPath(const std::string& path);
    void RunButton(const UiListItem& item);
    void QueueLeaf(const UiListItem* item, const std::string& text, const std::string& value);

    std::vector<UiListItem> levels;
    bool accept = false;
};
