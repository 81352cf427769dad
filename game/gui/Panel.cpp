/*
 * Keeps a panel's desired size in the panel and that of other widgets in their internal data,
 * where getDesiredSize looks for it; a widget never measured gives an empty size.
 */
#include "game/gui/Panel.h"

#include <MyGUI_TextBox.h>

namespace MyGUI {

void Panel::updateMeasure(Widget* widget, const IntSize& available) {
    if (auto* panel = widget->castType<Panel>(false)) {
        panel->mDesiredSize = panel->measureContent(available);
        return;
    }
    IntSize size = widget->getSize();
    if (auto* text = widget->castType<TextBox>(false)) {
        const IntSize natural = text->getTextSize();
        const IntCoord region = text->getTextRegion();
        // Keeps the margins around the text: a box 100 wide with a text region of 90 and 50 of
        // text measures 100 + 50 - 90 = 60.
        size = IntSize(size.width + natural.width - region.width,
                       size.height + natural.height - region.height);
    }
    widget->_setInternalData(size);
}

void Panel::updateArrange(Widget* widget, const IntCoord& coord) {
    updateMeasure(widget, coord.size());
    widget->setCoord(coord);
    if (auto* panel = widget->castType<Panel>(false)) {
        panel->arrangeContent();
    }
}

IntSize Panel::getDesiredSize(Widget* widget) {
    if (auto* panel = widget->castType<Panel>(false)) {
        return panel->mDesiredSize;
    }
    const IntSize* size = widget->_getInternalData<IntSize>(false);
    return size ? *size : IntSize();
}

} // namespace MyGUI
