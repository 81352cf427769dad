/*
 * Feeds a progress bar from two number variables, once when the widget is bound and again on
 * updates that find it visible. Where both are set, the range goes first, because MyGUI cuts a
 * position down to the range in force.
 */
#include "game/gui/CMGProg.h"

#include "game/gui/SLayout.h"

#include <MyGUI_ProgressBar.h>

CMGProg::CMGProg(MyGUI::Widget* widget, SLayout* layout)
    : CMGObj(widget, layout), bar(widget->castType<MyGUI::ProgressBar>()) {}

std::string CMGProg::PositionName() const {
    return GetWidgetUserString(widget, "OnProg");
}

std::string CMGProg::RangeName() const {
    const std::string name = GetWidgetUserString(widget, "OnProgMax");
    return name.empty() ? PositionName() + "MAX" : name;
}

void CMGProg::Bind() {
    CMGObj::Bind();
    bar->setProgressRange(GuiPosition(VariableNumber(RangeName())));
    bar->setProgressPosition(GuiPosition(VariableNumber(PositionName())));
}

void CMGProg::Update() {
    CMGObj::Update();
    // The base call has just refreshed `visible`; a hidden bar keeps its old values.
    if (!visible) {
        return;
    }
    const size_t position = GuiPosition(VariableNumber(PositionName()));
    if (position != bar->getProgressRange()) {
        bar->setProgressRange(GuiPosition(VariableNumber(RangeName())));
    }
    bar->setProgressPosition(position);
}
