/*
 * Ties a combo box to the variable store. Binding adds the layout's change handler, then fills the
 * entries and picks one; a change of a watched variable empties the box and repeats the last two
 * steps. Filling must come before selecting, because the position is checked against the number of
 * entries.
 */
#include "game/gui/CMGCombo.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/gui/SLayout.h"

#include <MyGUI_ComboBox.h>

#include <algorithm>

CMGCombo::CMGCombo(MyGUI::Widget* widget, SLayout* layout)
    : CMGObj(widget, layout), combo(widget->castType<MyGUI::ComboBox>()) {}

void CMGCombo::Fill() {
    const std::string token = GetWidgetUserString(widget, "QKVList");
    if (token.empty()) {
        return;
    }
    std::vector<std::string> texts;
    std::vector<std::string> values;
    // Only the texts become entries. The values are built alongside and dropped, so an entry is
    // known by its position alone.
    App.variables->BuildList("&" + token, {}, texts, values, -1);
    for (const std::string& text : texts) {
        combo->addItem(MyGUI::UString(text));
    }
}

void CMGCombo::Select() {
    const std::string name = GetWidgetUserString(widget, "OnCombo");
    const size_t count = combo->getItemCount();
    if (name.empty() || count == 0) {
        return;
    }
    int64_t position = 0;
    if (name.starts_with('#')) {
        // A variable at 3 with an offset of 1 gives position 2. The subtraction runs in 64 bits,
        // so it cannot overflow at the ends of the 32-bit range.
        position = int64_t{App.variables->GetNumber(name)} -
                   NumberOf(GetWidgetUserString(widget, "IndexBase"));
    }
    const bool inside = position >= 0 && position < static_cast<int64_t>(count);
    combo->setIndexSelected(inside ? static_cast<size_t>(position) : 0);
}

void CMGCombo::Bind() {
    CMGObj::Bind();
    combo->eventComboChangePosition += MyGUI::newDelegate(layout, &SLayout::OnComboChange);
    if (App.variables) {
        Fill();
        Select();
    }
}

std::string CMGCombo::DependentNames(const std::string& name) {
    if (drawCondition && drawCondition->firstOperand == name) {
        visible = EvaluateWidgetCondition(drawCondition.get());
    }
    const bool watched =
        std::find(dependencies.begin(), dependencies.end(), name) != dependencies.end();
    if (visible && watched && !name.empty() && App.variables) {
        combo->removeAllItems();
        Fill();
        Select();
    }
    return {};
}
