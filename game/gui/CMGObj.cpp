/*
 * Holds what the layout's widget wrappers share: access to variables and conditions, the settings
 * read from the widget's user strings, and the rule for when a widget is shown. Binding reads
 * those settings once, and the later calls work from the stored copies, so it has to run before
 * them. Updates recompute the visible flag and pass it to the widget. The list and variable
 * requests have neutral defaults, which a wrapper overrides where it supports them.
 */
#include "game/gui/CMGObj.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/gui/SLayout.h"

#include <MyGUI_TextBox.h>
#include <MyGUI_TextIterator.h>

#include <algorithm>

bool EvaluateWidgetCondition(UiCondition* condition) {
    // A missing condition, or a missing variable store, counts as true, so such a widget stays
    // shown and enabled.
    return !condition || !App.variables || EvaluateCondition(*App.variables, condition);
}

std::string VariableText(const std::string& name) {
    std::string out;
    return App.variables ? App.variables->GetText(name, out) : out;
}

int32_t VariableNumber(const std::string& name) {
    return App.variables ? App.variables->GetNumber(name) : 0;
}

size_t GuiPosition(int64_t value) {
    // Negative numbers become position 0: -1 gives 0 and 5 stays 5.
    return value < 0 ? 0 : static_cast<size_t>(value);
}

// The caption keeps a written '#' doubled; the shown text has it single.
void LogMissingLanguageTag(MyGUI::Widget* widget) {
    // The cast gives null for a widget that shows no text, which then counts as an empty caption.
    auto* text = widget->castType<MyGUI::TextBox>(false);
    const std::string caption =
        text ? MyGUI::TextIterator::getOnlyText(text->getCaption()).asUTF8() : std::string();
    if (caption.starts_with("#{IDS_")) {
        Log("Language Tag not found: %s", caption.c_str());
    }
}

CMGObj::CMGObj(MyGUI::Widget* widget, SLayout* layout) : layout(layout), widget(widget) {}

void CMGObj::Bind() {
    for (size_t n = 0; n < dependencies.size(); ++n) {
        // The keys count from 1, so slot 0 reads "QKVDepends1". A key that is not set leaves an
        // empty name in its slot.
        dependencies[n] = GetWidgetUserString(widget, "QKVDepends" + std::to_string(n + 1));
    }
    perFrame = !GetWidgetUserString(widget, "QKVUpdate").empty();
    const std::string owner = GetWidgetUserString(widget, "QKVBarVal");
    // Texts other than these two mean no ownership rule.
    ownership = owner == "Me" ? OwnershipMe : owner == "Friend" ? OwnershipFriend : OwnershipNone;
    const std::string role = GetWidgetUserString(widget, "QKVSpecial");
    special = role == "Compass" ? SpecialCompass : role == "Cancel" ? SpecialCancel : SpecialNone;
    execCondition = ParseCondition(GetWidgetUserString(widget, "QKVExecCond"));
    if (execCondition) {
        widget->setEnabled(EvaluateWidgetCondition(execCondition.get()));
    }
    drawCondition = ParseCondition(GetWidgetUserString(widget, "QKVDrawCond"));
    if (drawCondition) {
        visible = EvaluateWidgetCondition(drawCondition.get());
        // Applied at once, so that the first state does not wait for an update; the per-frame flag
        // is set because the condition's result can change later.
        MatchVisibility();
        perFrame = true;
    }
    checkCondition = ParseCondition(GetWidgetUserString(widget, "QKVCheckCond"));
    if (checkCondition) {
        perFrame = true;
    }
}

std::string CMGObj::SelectListItem(const std::string&, const std::string&) {
    return {};
}

int32_t CMGObj::RemoveListItem(const std::string&, const std::string*, const std::string*) {
    // -1 stands for no row removed.
    return -1;
}

void CMGObj::AddListItem(const std::string&, const std::string&, const std::string*) {}

int32_t CMGObj::QueryOfficerTree(const std::string&, int32_t, std::string&) {
    return -1;
}

void CMGObj::SetOfficerTree(const std::string&, const std::string&, std::string&) {}

void CMGObj::RefreshVar(const std::string&) {}

void CMGObj::Update() {
    // Starts from the draw condition alone, which is true when there is none; ownership can then
    // only narrow the result.
    visible = EvaluateWidgetCondition(drawCondition.get());
    if (ownership != OwnershipNone && visible) {
        const int32_t allegiance = ActiveGuiServices().CurrentUnitAllegiance();
        // "Me" needs allegiance 1, while "Friend" accepts 1 and 2. With allegiance 2 only the
        // "Friend" widget is shown.
        visible = ownership == OwnershipMe ? allegiance == 1 : allegiance == 1 || allegiance == 2;
    }
    // A widget with neither rule keeps the visibility it has, so one hidden by other means is not
    // shown again here.
    if (drawCondition || ownership != OwnershipNone) {
        MatchVisibility();
    }
}

bool CMGObj::GetListItems(const std::string&, std::vector<std::string>&, std::vector<int32_t>&) {
    return false;
}

std::string CMGObj::DependentNames(const std::string&) {
    return {};
}

void CMGObj::MatchVisibility() {
    // The widget is touched only when its state differs, which spares a call on each update.
    if (widget->getVisible() != visible) {
        widget->setVisible(visible);
    }
}

bool CMGObj::Watches(const std::string& name) const {
    // Unused slots hold empty names, so without this test an empty name would count as watched.
    return !name.empty() &&
           std::find(dependencies.begin(), dependencies.end(), name) != dependencies.end();
}
