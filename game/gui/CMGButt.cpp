/*
 * Keeps a button's selected state in step with its check variable or check condition, and sends
 * its clicks to the layout. Bind sets the first state, DependentNames follows a changed variable,
 * and Update evaluates the conditions again.
 */
#include "game/gui/CMGButt.h"

#include "game/gui/SLayout.h"

#include <MyGUI_Button.h>

CMGButt::CMGButt(MyGUI::Widget* widget, SLayout* layout)
    : CMGObj(widget, layout), button(widget->castType<MyGUI::Button>()) {}

std::string CMGButt::CheckName(bool& right) const {
    std::string name = GetWidgetUserString(widget, "OnCheck");
    right = name.empty();
    return right ? GetWidgetUserString(widget, "OnRightCheck") : name;
}

bool CMGButt::ChosenBy(int32_t value) const {
    const std::string radio = GetWidgetUserString(widget, "RadioBase");
    // With a "RadioBase" of 3 only the value 3 selects the button; without one, 1 and 3 both do.
    return radio.empty() ? value != 0 : NumberOf(radio) == value;
}

void CMGButt::ApplyCheckCondition() {
    if (checkCondition) {
        button->setStateSelected(EvaluateWidgetCondition(checkCondition.get()));
    }
}

void CMGButt::Bind() {
    button->eventMouseButtonClick += MyGUI::newDelegate(layout, &SLayout::OnButtonClick);
    CMGObj::Bind();
    bool right = false;
    const std::string check = CheckName(right);
    if (check.starts_with('#')) {
        button->setStateSelected(ChosenBy(VariableNumber(check)));
    }
    // Comes after the variable so that the condition has the last word.
    ApplyCheckCondition();
    LogMissingLanguageTag(widget);
}

std::string CMGButt::DependentNames(const std::string& name) {
    if (!visible || !Watches(name)) {
        return {};
    }
    bool right = false;
    const std::string check = CheckName(right);
    if (check.starts_with('#')) {
        const bool chosen = ChosenBy(VariableNumber(check));
        const bool radio = !GetWidgetUserString(widget, "RadioBase").empty();
        // The old state must be read before it is overwritten below. When the variable goes from 2
        // to 3, only the button for 2 is still selected and runs its event; it is deselected
        // first, so commands that lead back here do not run it twice.
        if (radio && !chosen && button->getStateSelected()) {
            button->setStateSelected(false);
            layout->RunEvent(widget, right ? "OnRightUnClick" : "OnUnClick");
        }
        button->setStateSelected(chosen);
    }
    ApplyCheckCondition();
    return {};
}

void CMGButt::Update() {
    CMGObj::Update();
    if (!visible) {
        return;
    }
    ApplyCheckCondition();
    if (execCondition) {
        widget->setEnabled(EvaluateWidgetCondition(execCondition.get()));
    }
}
