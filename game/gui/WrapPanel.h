// A panel that places its children in lines wrapping at its width, aligned
// within each line; in float mode its first child floats at the left or right
// beside the first lines, which are narrower by its width.
#pragma once

#include "game/gui/Panel.h"

#include <string>
#include <vector>

namespace MyGUI {

class WrapPanel : public Panel {
    MYGUI_RTTI_DERIVED(WrapPanel)

public:
    void setContentAlign(Align value) { mContentAlign = value; }
    Align getContentAlign() const { return mContentAlign; }
    void setFloatMode(bool value) { mFloatMode = value; }
    bool getFloatMode() const { return mFloatMode; }
    void setFloatAlign(Align value) { mFloatAlign = value; }
    Align getFloatAlign() const { return mFloatAlign; }
    void setSpacer(const IntSize& value) { mSpacer = value; }
    const IntSize& getSpacer() const { return mSpacer; }
    void setId(const std::string& value) { mId = value; }
    const std::string& getId() const { return mId; }

protected:
    IntSize measureContent(const IntSize& available) override;
    void arrangeContent() override;

private:
    // The children of one line, [first, end), and where the line lies.
    struct Line {
        size_t first = 0;
        size_t end = 0;
        int left = 0;
        int top = 0;
        int room = 0;
        int height = 0;
        int width = 0;
    };
    // Breaks the children after the float into lines within `area`, measuring
    // each for its line's room when `measure` is set.
    std::vector<Line> Flow(const IntSize& area, const IntSize& floatSize, bool measure);
    void PlaceLine(const Line& line);
    bool Floating() const { return mFloatMode && getChildCount() > 0; }

    std::string mId;
    Align mContentAlign = Align::Left | Align::Top;
    Align mFloatAlign = Align::Left | Align::Top;
    bool mFloatMode = false;
    IntSize mSpacer;
};

} // namespace MyGUI
