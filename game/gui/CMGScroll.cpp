/*
 * Connects a scroll bar's moves to its layout, then places it from a bound number.
 */
#include "game/gui/CMGScroll.h"

#include "game/gui/SLayout.h"

#include <MyGUI_ScrollBar.h>

void CMGScroll::Bind() {
    auto* bar = widget->castType<MyGUI::ScrollBar>();
    bar->eventScrollChangePosition += MyGUI::newDelegate(layout, &SLayout::OnScrollChange);
    CMGObj::Bind();
    const std::string name = GetWidgetUserString(widget, "OnSlider");
    if (!name.empty()) {
        const int64_t base = NumberOf(GetWidgetUserString(widget, "IndexBase"));
        // Widened before the subtraction so 32-bit extremes cannot wrap; 5 less a base of 1 gives
        // 4.
        bar->setScrollPosition(GuiPosition(int64_t{VariableNumber(name)} - base));
    }
}
