/*
 * Keeps an edit box showing the text of its bound variable: on binding, on updates while visible,
 * and when the bound or a watched variable is reported changed. Data flows only from the variable
 * to the box here; typed text leaves through the layout's two handlers. Rows offered to the
 * matching list are appended as lines.
 */
#include "game/gui/CMGEdit.h"

#include "game/gui/SLayout.h"

#include <MyGUI_EditBox.h>

CMGEdit::CMGEdit(MyGUI::Widget* widget, SLayout* layout)
    : CMGObj(widget, layout), edit(widget->castType<MyGUI::EditBox>()) {}

std::string CMGEdit::Variable() const {
    return GetWidgetUserString(widget, "OnEdit");
}

void CMGEdit::ShowVariable() {
    const std::string name = Variable();
    if (!name.empty()) {
        edit->setCaption(VariableText(name));
    }
}

void CMGEdit::Bind() {
    edit->eventEditSelectAccept += MyGUI::newDelegate(layout, &SLayout::OnEditAccept);
    edit->eventEditTextChange += MyGUI::newDelegate(layout, &SLayout::OnEditChange);
    CMGObj::Bind();
    ShowVariable();
    // Checked after the variable's text is in the caption, so that text is covered as well.
    LogMissingLanguageTag(widget);
}

// The draw condition is read again when its variable changes, but the box is
// shown or hidden only by the per-frame update.
std::string CMGEdit::DependentNames(const std::string& name) {
    if (drawCondition && drawCondition->firstOperand == name) {
        visible = EvaluateWidgetCondition(drawCondition.get());
    }
    if (visible && Watches(name)) {
        ShowVariable();
    }
    return {};
}

void CMGEdit::Update() {
    CMGObj::Update();
    if (visible) {
        ShowVariable();
    }
}

void CMGEdit::RefreshVar(const std::string& name) {
    if (!name.empty() && name == Variable()) {
        ShowVariable();
    }
}

void CMGEdit::AddListItem(const std::string& list, const std::string& key,
                          const std::string* text) {
    const std::string name = Variable();
    // A box bound to "Log" takes rows offered to "&Log". The test for an empty name keeps an
    // unbound box from answering to a list named just "&".
    if (name.empty() || list != "&" + name) {
        return;
    }
    // Multi-line first, so that no line break is lost.
    edit->setEditMultiLine(true);
    edit->addText(key + "\n");
    if (text) {
        edit->addText(*text + "\n");
    }
}
