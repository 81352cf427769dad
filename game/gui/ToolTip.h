// The small window beside the pointer that shows a widget's tip: a title and
// a text from a layout with the widgets "text_Name" and "text_Desc", sized to
// the text and kept on the screen.
#pragma once

#include "game/gui/BaseLayout.h"

#include <MyGUI_EditBox.h>
#include <MyGUI_TextBox.h>

#include <string>

namespace MyGUI {

class ToolTip : public wraps::BaseLayout {
public:
    // Loads the layout file at top level; throws MyGUI::Exception when it
    // lacks either widget.
    explicit ToolTip(const std::string& layout);

    void show(const UString& text, const UString& title);
    // Beside the pointer; the position handed over is not used.
    void move(const IntPoint& point);
    void hide();

private:
    TextBox* mTextName = nullptr;
    EditBox* mTextDesc = nullptr;
    // The room the layout keeps around the text.
    int mMargin = 0;
};

} // namespace MyGUI
