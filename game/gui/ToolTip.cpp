/*
 * Fills the tip's two texts, sizes the window to them and places it beside the mouse pointer. The
 * constructor derives a margin from the layout, show() adds it to the measured text, and move()
 * uses the resulting size to keep the window inside its layer, so show() comes first.
 */
#include "game/gui/ToolTip.h"

#include <MyGUI_InputManager.h>
#include <MyGUI_LayerManager.h>
#include <MyGUI_RenderManager.h>

namespace MyGUI {

namespace {

constexpr int kPointerGap = 10;

// Whether the box draws text: a text box or an edit box without a text part
// in its skin reports an empty region.
bool HasTextArea(const TextBox* box) {
    return box->getTextRegion() != IntCoord();
}

} // namespace

ToolTip::ToolTip(const std::string& layout) {
    initialise(layout);
    assignWidget(mTextName, "text_Name");
    assignWidget(mTextDesc, "text_Desc");
    // Taken before show() first resizes the window: a window 60 high around a text area 40 high
    // leaves 20, which show() adds to the width as well as the height.
    mMargin = mMainWidget->getHeight() - mTextDesc->getTextRegion().height;
}

void ToolTip::show(const UString& text, const UString& title) {
    mTextName->setCaptionWithReplacing(title);
    mTextDesc->setCaptionWithReplacing(text);
    IntSize measured;
    bool found = true;
    // Measured only after the captions are set. When the description has no text area, a
    // "minWidth" string makes the title's size count instead; with neither, the width stays and
    // the height becomes the bare margin.
    if (HasTextArea(mTextDesc)) {
        measured = mTextDesc->getTextSize();
    } else if (!mMainWidget->getUserString("minWidth").empty()) {
        measured = HasTextArea(mTextName) ? mTextName->getTextSize() : IntSize();
    } else {
        found = false;
    }
    if (found) {
        mMainWidget->setSize(mMargin + measured.width, mMargin + measured.height);
    } else {
        mMainWidget->setSize(mMainWidget->getWidth(), mMargin);
    }
    mMainWidget->setVisible(true);
}

void ToolTip::move(const IntPoint&) {
    IntPoint point =
        InputManager::getInstance().getMousePosition() + IntPoint(kPointerGap, kPointerGap);
    const IntSize area = mMainWidget->getLayer() ? mMainWidget->getLayer()->getSize()
                                                 : RenderManager::getInstance().getViewSize();
    const IntSize size = mMainWidget->getSize();
    // Past the edge the tip flips to the pointer's other side: on an area 800 wide with the
    // pointer at 700, a tip 200 wide goes from 710 to 490 and ends at 690.
    if (point.left + size.width > area.width) {
        point.left -= size.width + 2 * kPointerGap;
    }
    if (point.top + size.height > area.height) {
        point.top -= size.height + 2 * kPointerGap;
    }
    mMainWidget->setPosition(point);
}

void ToolTip::hide() {
    mMainWidget->setVisible(false);
}

} // namespace MyGUI
