#include "game/gui/CMGText.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/gui/SLayout.h"

#include <MyGUI_ISubWidgetText.h>
#include <MyGUI_TextBox.h>

void CMGText::Bind() {
    CMGObj::Bind();
    // MyGUI's text box takes no word-wrap property; a layout asks for it by
    // a user string, and its text then breaks at the box's width.
    if (GetWidgetUserString(widget, "WordWrap") == "true") {
        if (MyGUI::ISubWidgetText* text = widget->getSubWidgetText()) {
            text->setWordWrap(true);
        }
    }
    const std::string name = GetWidgetUserString(widget, "VuxVar");
    if (!name.empty()) {
        std::string text = VariableText(name);
        if (text.empty() && App.variables) {
            text = App.variables->GetTextOrComputed(name);
        }
        widget->castType<MyGUI::TextBox>()->setCaption(text);
    }
    LogMissingLanguageTag(widget);
}

void CMGText::ShowVariable() {
    const std::string name = GetWidgetUserString(widget, "VuxVar");
    if (visible && !name.empty()) {
        widget->castType<MyGUI::TextBox>()->setCaption(VariableText(name));
    }
}

std::string CMGText::DependentNames(const std::string& name) {
    if (Watches(name)) {
        ShowVariable();
    }
    return {};
}

void CMGText::Update() {
    CMGObj::Update();
    ShowVariable();
}
