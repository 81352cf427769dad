/*
 * Fills a list box from the variable store and keeps the bound variables in step with the picked
 * row. A plain list is filled on binding and reports picks to the layout; a menu list handles
 * accepted rows itself, using a stack of opened sub-menus. Each accepted menu row moves through
 * that stack, runs a command, or queues an assignment composed from all levels. Filling a level
 * shows ".." whenever the stack is not empty, so the stack must be changed before the level is
 * filled.
 */
#include "game/gui/CMGList.h"

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LanguageTags.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/gui/SLayout.h"

#include <MyGUI_ListBox.h>

#include <algorithm>

namespace {

// The text as shown: its language tags translated.
MyGUI::UString Shown(const std::string& text) {
    const MyGUI::UString plain(text);
    return text.find("#{") == std::string::npos ? plain : TranslateTagsToUString(plain);
}

} // namespace

bool ReadListBinding(MyGUI::Widget* widget, std::string& bound, std::string& id, bool& accept) {
    bound = GetWidgetUserString(widget, "OnList");
    accept = bound.empty();
    if (accept) {
        bound = GetWidgetUserString(widget, "OnDblList");
    }
    if (bound.empty()) {
        accept = false;
        return false;
    }
    // "Unit" gives the id "UnitID", while "#Unit" serves as both names.
    id = bound.starts_with('#') ? bound : bound + "ID";
    return true;
}

std::string InsertIntoPattern(const std::string& pattern, const std::string& text) {
    const size_t mark = pattern.find("%s");
    if (mark == std::string::npos) {
        return pattern;
    }
    // "Move %s now" with "north" gives "Move north now". The 2 skips the mark itself, and a "%s"
    // inside the inserted text is not looked at again.
    return pattern.substr(0, mark) + text + pattern.substr(mark + 2);
}

CMGList::CMGList(MyGUI::Widget* widget, SLayout* layout) : CMGRows(widget, layout, "QKVList") {}

bool CMGList::ReadBinding() {
    if (!ReadListBinding(widget, bound, id, accept)) {
        // A failed read empties the bound name but leaves the id alone, so the id is emptied here
        // to keep no old name.
        id.clear();
        return false;
    }
    return true;
}

void CMGList::Insert(size_t index, const MyGUI::UString& text, const std::string& value) {
    list->insertItemAt(index, text, value);
}

void CMGList::Bind() {
    CMGObj::Bind();
    levels.clear();
    ReadBinding();
    // At most one handler is attached. The menu comes first, so its rows open on accept whichever
    // variable key is set; otherwise "OnDblList" reacts to an accepted row and "OnList" to a mere
    // change of position.
    if (!GetWidgetUserString(widget, "QKVListMenu").empty()) {
        list->eventListSelectAccept += MyGUI::newDelegate(this, &CMGList::OnMenuAccept);
    } else if (accept) {
        list->eventListSelectAccept += MyGUI::newDelegate(layout, &SLayout::OnListSelect);
    } else if (!bound.empty()) {
        list->eventListChangePosition += MyGUI::newDelegate(layout, &SLayout::OnListSelect);
    }
    if (GetWidgetUserString(widget, "QKVList").empty() || !App.variables) {
        return;
    }
    std::vector<std::string> texts;
    std::vector<std::string> values;
    App.variables->BuildList(Token(), {dependencies.begin(), dependencies.end()}, texts, values,
                             layout->unitId);
    // With no rows the bound variables are emptied and the number form set to -1, so no earlier
    // pick remains in them.
    if (texts.empty()) {
        if (!bound.empty()) {
            App.variables->SetText(id, {});
            App.variables->SetText(bound, {});
            App.variables->SetNumber(NumberForm(id), -1);
        }
        return;
    }
    const std::string current = bound.empty() ? std::string() : VariableText(id);
    // The earlier pick is kept if its value is still among the rows, compared without regard to
    // case: with values "a" and "b", a stored "B" selects row 1 and only the bound text is
    // refreshed. Otherwise row 0 is picked.
    const auto found = std::find_if(values.begin(), values.end(), [&](const std::string& value) {
        return EqualNoCase(value, current);
    });
    size_t selection = static_cast<size_t>(found - values.begin());
    if (!bound.empty() && found == values.end()) {
        selection = 0;
        Pick(texts[0], values[0]);
    } else if (!bound.empty()) {
        App.variables->SetText(bound, texts[selection]);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        Insert(i, Shown(texts[i]), values[i]);
    }
    // An unbound list that found no match has the index one past the last row, and then nothing is
    // selected.
    if (selection < texts.size()) {
        list->setIndexSelected(selection);
    }
}

// Needs the variable store, which callers must have checked. The old rows are removed even when
// the new token yields none.
bool CMGList::FillMenuLevel(const std::string& token, int32_t unit) {
    list->removeAllItems();
    std::vector<std::string> texts;
    std::vector<std::string> values;
    App.variables->BuildList(token, {dependencies.begin(), dependencies.end()}, texts, values,
                             unit);
    if (texts.empty()) {
        return false;
    }
    Pick(texts[0], values[0]);
    for (size_t i = 0; i < texts.size(); ++i) {
        Insert(i, Shown(texts[i]), values[i]);
    }
    list->setIndexSelected(0);
    // The way back is added after the pick, so the variables hold the first real row and not "..".
    if (!levels.empty()) {
        Insert(0, "..", "-1");
    }
    return true;
}

std::string CMGList::DependentNames(const std::string& name) {
    if (drawCondition && drawCondition->firstOperand == name) {
        visible = EvaluateWidgetCondition(drawCondition.get());
    }
    const bool watched =
        std::find(dependencies.begin(), dependencies.end(), name) != dependencies.end();
    if (!visible || !watched || name.empty() || !App.variables) {
        return {};
    }
    // A watched change returns a menu to its root, since the opened levels may no longer fit the
    // new rows.
    levels.clear();
    ReadBinding();
    return FillMenuLevel(Token(), layout->unitId) ? id : std::string();
}

void CMGList::AddListItem(const std::string& name, const std::string& key,
                          const std::string* text) {
    if (name == Token()) {
        Insert(list->getItemCount(), Shown(text ? *text : key), key);
    }
}

void CMGList::OnMenuAccept(MyGUI::ListBox*, size_t index) {
    if (index >= list->getItemCount() || !App.variables) {
        return;
    }
    const LayoutEventScope scope;
    ReadBinding();
    // Value and text are copied first, because opening or closing a level empties the list.
    const std::string value = ValueAt(index);
    const std::string text = list->getItemNameAt(index).asUTF8();
    // The row means "back" only on top of an opened level; at the root a row with this text is
    // treated like the others.
    if (index == 0 && text == ".." && !levels.empty()) {
        levels.pop_back();
        // After the pop the innermost remaining level is shown. With A and B open, closing B fills
        // the list from A's link, and closing A returns to the list's own token.
        OpenPath(levels.empty() ? Token() : levels.back().link);
        return;
    }
    const std::string level = levels.empty() ? Token() : levels.back().link;
    const UiListItem* item = App.variables->GetListItem(level, NumberOf(value));
    if (item && item->kind == kUiButton) {
        RunButton(*item);
    } else if (item && item->kind == kUiSubMenu) {
        // Pushed before the level is filled, so that the new level gets its ".." row.
        levels.push_back(*item);
        OpenPath(item->link);
    } else {
        QueueLeaf(item, text, value);
    }
}

void CMGList::OpenPath(const std::string& path) {
    // "Units:#Picked" opens the token "Units" for the unit number held in "#Picked"; without a ':'
    // the layout's own unit is used.
    const size_t colon = path.find(':');
    const int32_t unit = colon == std::string::npos
                             ? layout->unitId
                             : App.variables->GetNumber(path.substr(colon + 1));
    FillMenuLevel(path.substr(0, colon), unit);
}

void CMGList::RunButton(const UiListItem& item) {
    GameCommand command = FreshGameCommand();
    // The link's first character is not part of the command. The test for an empty link must come
    // first, since substr(1) throws on an empty string.
    if (item.link.empty() || !ParseCommand(command, item.link.substr(1), -1, -1)) {
        Log("Layout %s: menu button '%s' holds no command", layout->fileName.c_str(),
            item.link.c_str());
        return;
    }
    // The assignment is queued before the command is handed over; a link that does not parse
    // queues nothing.
    App.variables->QueueAssignment(item.phrase, item.value);
    ActiveGuiServices().HandleUserCommand(command);
}

void CMGList::QueueLeaf(const UiListItem* item, const std::string& text, const std::string& value) {
    std::string name = item ? item->phrase : text;
    std::string pairValue = item ? item->value : value;
    // Patterns wrap the leaf from the innermost level outwards. With "Unit %s" opened first, "move
    // %s" inside it and the leaf "north", the name grows to "move north" and then "Unit move
    // north". An empty pattern is skipped, while one without "%s" replaces what was built so far.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        if (!level->phrase.empty()) {
            name = InsertIntoPattern(level->phrase, name);
        }
        if (!level->value.empty()) {
            pairValue = InsertIntoPattern(level->value, pairValue);
        }
    }
    App.variables->QueueAssignment(name, pairValue);
    Pick(text, value);
    // Reported after the pick, so widgets that depend on the id are refreshed once the pick is
    // made.
    layout->OnVarChanged(id, {});
}
