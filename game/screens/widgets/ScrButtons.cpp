/*
 * Implements command buttons and the two-state widgets bound to a number. A button keeps its
 * caption's anchor from parsing, refits its rectangle to the caption on update, and answers a
 * click with a code that leaves running the command to the caller. A toggle stores no state of its
 * own: it reads the variable store to know whether it is on and writes there when clicked.
 */
#include "game/screens/widgets/ScrButtons.h"

#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/VariableStore.h"
#include "game/screens/fonts/TextDrawing.h"
#include "game/screens/widgets/ScrScreen.h"

namespace {

constexpr int32_t kSetVarCode = 104;
constexpr int32_t kPopCourierMessageCode = 169;

} // namespace

void PlaceInPanelCorner(CScrObj& widget) {
    if (!widget.owner || widget.owner->type != kPanelScreen || widget.owner->widgets.empty())
        return;
    // The screen's first widget serves as its background, so it must be in the list before this
    // runs. With the background's right at 640 and top at 0, a 20 by 20 widget gets left 615, top
    // 5, right 635, bottom 25.
    const RECT& background = widget.owner->widgets.front()->rect;
    const int32_t width = widget.Width();
    const int32_t height = widget.Height();
    widget.rect = {background.right - width - 5, background.top + 5, background.right - 5,
                   background.top + height + 5};
}

void PrintWidgetText(const CScrObj& widget, TextStyle& style, int32_t x, int32_t y,
                     const std::string& text, float depth, POINT& position) {
    style.x = x;
    style.y = y;
    // A widget without width has no right edge to cut at, so its text is printed whole, as are
    // texts with another alignment.
    if (style.alignment == 'L' && widget.Width() > 0)
        PrintTextClipped(style, position, depth, text, widget.rect.right);
    else
        PrintText(style, text, position, depth, nullptr, nullptr, true);
}

void CScrButt::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    const std::string keyword = PopField(row);
    CScrObj::ParseRow(screen, row, screenRect);
    if (keyword == "DEFBUTTON")
        screen.defaultButton = this;
    // Must come before captionX and captionY are taken below, so that the caption follows the
    // moved rectangle.
    if (keyword == "CANBUTTON") {
        screen.cancelButton = this;
        PlaceInPanelCorner(*this);
    }
    command = MakeWidgetCommand(PopField(row));
    if (!styleText.empty()) {
        std::string caption;
        caption.swap(graphicName);
        if (!caption.empty() && (caption[0] == '$' || caption[0] == '#')) {
            boundVariable = caption;
        } else {
            if (caption.rfind("IDS_", 0) == 0)
                LocalizeText(caption, true, true);
            displayText = caption;
        }
    }
    // Kept apart from rect because Update replaces rect with the measured text box; measuring from
    // that box again could shift a caption that is not left-aligned.
    captionX = rect.left;
    captionY = rect.top;
}

bool CScrButt::Update() {
    if (!CScrObj::Update())
        return false;
    if (textStyle) {
        textStyle->x = captionX;
        textStyle->y = captionY;
        rect = MeasureTextRect(*textStyle, displayText, true);
    }
    return true;
}

bool CScrButt::IsOn(int32_t) {
    return hot && Enabled();
}

void CScrButt::DrawContents(float depth, int32_t, TextStyle*, TextStyle*) {
    if (!textStyle)
        return;
    POINT position{};
    PrintWidgetText(*this, *textStyle, captionX, captionY, displayText, depth, position);
}

int32_t CScrButt::Click(int32_t x, int32_t y, bool playSound, std::string& changed) {
    if (!HitTest(x, y, playSound))
        return kClickNotTaken;
    // For these two codes the caller also learns the command's text through `changed`; for other
    // commands `changed` is left as it was.
    if (command && (command->code == kSetVarCode || command->code == kPopCourierMessageCode))
        changed = CommandTextOf(command->text);
    return kClickRunCommand;
}

void CScrToggle::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    std::string bound = PopField(row);
    if (!bound.empty() && bound[0] == '#')
        boundVariable = bound;
    else
        displayText = bound;
}

bool CScrToggle::IsOn(int32_t) {
    std::string text;
    int32_t number = 0;
    ScreenVariables().GetText(boundVariable, text, &number);
    // Widgets sharing a variable exclude one another through this test: with values 1, 2 and 3, a
    // stored 2 turns on just the second.
    return number == value;
}

int32_t CScrToggle::Click(int32_t x, int32_t y, bool playSound, std::string& changed) {
    if (!HitTest(x, y, playSound))
        return kClickNotTaken;
    VariableStore& store = ScreenVariables();
    store.SetNumber(boundVariable, NumberAfterClick(store.GetNumber(boundVariable)));
    changed = boundVariable;
    return kClickTaken;
}
