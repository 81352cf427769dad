/*
 * Fills a check list with rows built from the variable store and reports their keys and tick
 * states on request. Bind makes the item box the wrapper's widget, then builds the rows, ticks
 * them and selects the current one; GetListItems later reads the rows back from the window.
 */
#include "game/gui/CMGCheckList.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/PathText.h"
#include "game/gui/CheckList.h"
#include "game/gui/SLayout.h"
#include "game/screens/lists/ListProviders.h"

namespace {

constexpr size_t kNameLength = 100;

} // namespace

CMGCheckList::CMGCheckList(MyGUI::Widget* widget, SLayout* layout,
                           std::unique_ptr<MyGUI::CheckListWindow> window)
    : CMGObj(widget, layout), window(std::move(window)) {}

CMGCheckList::~CMGCheckList() = default;

// Names this list both when its rows are built and when GetListItems is asked for them.
std::string CMGCheckList::Token() const {
    return "&" + GetWidgetUserString(widget, "QKVList");
}

void CMGCheckList::Bind() {
    CMGObj::Bind();
    // From here on the item box stands for the wrapper, and its user strings
    // are the ones read.
    MyGUI::CheckList& list = window->List();
    MyGUI::ItemBox* box = list.getItemBox();
    widget = box;
    SLayout* owner = layout;
    list.onNotifyItem = [owner, box](const MyGUI::IBNotifyItemData& info) {
        owner->OnCheckListNotify(box, info);
    };
    for (size_t n = 0; n < dependencies.size(); ++n) {
        // The user strings count from 1, so dependency 0 comes from "QKVDepends1".
        dependencies[n] = GetWidgetUserString(box, "QKVDepends" + std::to_string(n + 1));
    }
    if (!App.variables) {
        return;
    }
    const std::string token = Token();
    std::vector<std::string> texts;
    std::vector<std::string> values;
    App.variables->BuildList(token, {dependencies.begin(), dependencies.end()}, texts, values,
                             layout->unitId);
    std::vector<int> ticks;
    FillModCheckList(ticks, token);
    // If "OnList" is "Bar", the text "BarID" is resolved, and the row whose key equals the result
    // is selected below.
    const std::string selection =
        App.variables->ResolveText(GetWidgetUserString(box, "OnList") + "ID");
    for (size_t i = 0; i < texts.size() && i < values.size(); ++i) {
        auto row = std::make_unique<MyGUI::CheckData>();
        // Ticks belong to rows by index, and a row beyond the end of `ticks` starts unticked.
        row->ticked = i < ticks.size() && ticks[i] != 0 ? 1 : 0;
        // Only the name is cut to kNameLength; `text` keeps the full string.
        row->name = MyGUI::FirstCharacters(texts[i], kNameLength);
        row->text = texts[i];
        row->key = values[i];
        list.AddRow(std::move(row));
        if (values[i] == selection) {
            box->setIndexSelected(i);
        }
    }
}

bool CMGCheckList::GetListItems(const std::string& name, std::vector<std::string>& keys,
                                std::vector<int32_t>& states) {
    // A name meant for another list returns false and leaves both vectors as they were. Otherwise
    // they are refilled in parallel, so keys[i] and states[i] describe row i.
    if (!EqualNoCase(name, Token())) {
        return false;
    }
    const MyGUI::CheckList& list = window->List();
    keys.clear();
    states.clear();
    for (size_t i = 0; i < list.getItemCount(); ++i) {
        keys.push_back(list.Row(i).key);
        states.push_back(list.Row(i).ticked);
    }
    return true;
}
