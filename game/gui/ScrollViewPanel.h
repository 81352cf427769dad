// A scroll view whose canvas follows the measured size of its first child,
// laid out at the width the client has with or without its vertical bar.
#pragma once

#include <MyGUI_ScrollView.h>

namespace MyGUI {

class ScrollViewPanel : public ScrollView {
    MYGUI_RTTI_DERIVED(ScrollViewPanel)

public:
    // Lays out the first child and sizes the canvas to it.
    void updateContent();

    void setSize(const IntSize& value) override;
    void setCoord(const IntCoord& value) override;
};

} // namespace MyGUI
