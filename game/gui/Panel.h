// Containers that lay out their children in two passes: measure (each child's
// desired size for the room it is offered) and arrange (each child placed).
// Text boxes measure to fit their text; other widgets keep their size.
#pragma once

#include <MyGUI_Widget.h>

namespace MyGUI {

class Panel : public Widget {
    MYGUI_RTTI_DERIVED(Panel)

public:
    // Stores the widget's desired size for the available room.
    static void updateMeasure(Widget* widget, const IntSize& available);
    // Measures the widget for the coordinates' size, places it there and lets
    // a panel arrange its children.
    static void updateArrange(Widget* widget, const IntCoord& coord);
    static IntSize getDesiredSize(Widget* widget);

protected:
    virtual IntSize measureContent(const IntSize& available) = 0;
    virtual void arrangeContent() = 0;

private:
    IntSize mDesiredSize;
};

} // namespace MyGUI
