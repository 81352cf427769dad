// A panel that stacks its children top to bottom at its full width, the
// spacer's height between two of them.
#pragma once

#include "game/gui/Panel.h"

namespace MyGUI {

class StackPanel : public Panel {
    MYGUI_RTTI_DERIVED(StackPanel)

public:
    void setSpacer(const IntSize& value) { mSpacer = value; }
    const IntSize& getSpacer() const { return mSpacer; }

protected:
    IntSize measureContent(const IntSize& available) override;
    void arrangeContent() override;

private:
    IntSize mSpacer;
};

} // namespace MyGUI
