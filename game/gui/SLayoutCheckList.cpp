// The layout's handler of its check lists' rows.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/gui/CheckList.h"
#include "game/gui/SLayout.h"

void SLayout::OnCheckListNotify(MyGUI::ItemBox* box, const MyGUI::IBNotifyItemData& info) {
    // An index of ITEM_NONE, the largest size_t, fails the count check too.
    if (!box || info.index >= box->getItemCount() || !App.variables) {
        return;
    }
    const std::string name = GetWidgetUserString(box, "OnList");
    if (name.empty()) {
        return;
    }
    MyGUI::CheckData* row = *box->getItemDataAt<MyGUI::CheckData*>(info.index);
    // Both variables are stored before the key spreads, so a wrapper reacting to the key already
    // reads the matching name.
    App.variables->SetText(name, row->name);
    App.variables->SetText(name + "ID", row->key);
    OnVarChanged(name + "ID", {});
}
