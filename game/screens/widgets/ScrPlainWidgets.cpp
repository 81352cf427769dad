/*
 * Reads the simpler widgets of a screen from their table rows and refreshes them from the variable
 * store. The background should be parsed first, because it sets the screen's type and fills
 * screenRect, which other widgets use to place themselves. Later, Update copies variables, text
 * styles and the bar's size into place, and the drawing methods work from those results.
 */
#include "game/screens/widgets/ScrPlainWidgets.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/UiUtilities.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/NumberText.h"
#include "game/map/GfxSprite.h"
#include "game/screens/widgets/ScrButtons.h"
#include "game/screens/widgets/ScrScreen.h"

#include <cctype>

namespace {

// The authored rectangle moved to the middle of a larger screen; one placed
// low keeps its distance to the bottom edge.
RECT FitToScreen(const RECT& authored) {
    // In the authored rectangle, right and bottom hold the width and height. With 256 spare pixels
    // across and 200 down, left 100 becomes 228; top 300 becomes 400, but top 400 becomes 600. A
    // smaller screen gives no spare pixels, so nothing moves.
    const int32_t extraWidth = std::max(App.width - kAuthoredWidth, 0);
    const int32_t extraHeight = std::max(App.height - kAuthoredHeight, 0);
    const int32_t x = authored.left + extraWidth / 2;
    const int32_t y = authored.top + (authored.top > 350 ? extraHeight : extraHeight / 2);
    return {x, y, x + authored.right, y + authored.bottom};
}

bool IsNumber(const std::string& text) {
    // A minus sign needs at least one digit after it, so "-12" passes while "-" and an empty text
    // do not.
    size_t at = text.empty() || text[0] != '-' ? 0 : 1;
    if (at >= text.size())
        return false;
    for (; at < text.size(); ++at) {
        if (!std::isdigit(static_cast<unsigned char>(text[at])))
            return false;
    }
    return true;
}

} // namespace

// Does not call the base ParseRow, so owner and the rectangles are set here by hand. The two
// discarded fields still have to be popped to reach the variable's column.
void CScrBack::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    owner = &screen;
    ReadPictureColumns(row);
    PopField(row);
    PopField(row);
    const std::string bound = PopField(row);
    if (!bound.empty() && bound[0] == '$')
        boundVariable = bound;
    fullSource = true;
    value = DecimalToInt(valueText.c_str());
    screen.type = value;
    if (value == kPanelScreen) {
        rect = authoredRect_;
        FitLayoutRect(rect);
    } else {
        rect = FitToScreen(authoredRect_);
    }
    sourceRect.right = authoredRect_.right;
    sourceRect.bottom = authoredRect_.bottom;
    screenRect = rect;
}

bool CScrBack::Update() {
    if (!boundVariable.empty())
        ScreenVariables().SetText(boundVariable, owner->name);
    return CScrObj::Update();
}

bool CScrBack::GraphicName(std::string& out) {
    if (graphicName.empty() && !boundVariable.empty()) {
        std::string text;
        out = ScreenVariables().GetText(boundVariable, text);
        return !out.empty();
    }
    return CScrObj::GraphicName(out);
}

void CScrComm::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    command = KeepValidCommand(MakeWidgetCommand(PopField(row)));
    if (command) {
        // A numeric text is stored less 2, so "5" gives unit 3; any other text gives -2.
        const std::string first = CommandTextOf(command->text);
        command->unitId = IsNumber(first) ? DecimalToInt(first.c_str()) - 2 : -2;
    }
}

void CScrVar::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    displayText.swap(graphicName);
    graphicName.clear();
    boundVariable = PopField(row);
}

bool CScrVar::Update() {
    if (!CScrObj::Update())
        return false;
    if (boundVariable.empty() || displayText.empty())
        return true;
    VariableStore& store = ScreenVariables();
    std::string text;
    const std::string copied = store.GetText(displayText, text);
    if (boundVariable[0] == '#')
        store.SetNumber(boundVariable, DecimalToInt(copied.c_str()));
    else
        store.SetText(boundVariable, copied);
    return true;
}

void CScrGraphic::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    PlaceInPanelCorner(*this);
    if (!graphicName.empty() && graphicName[0] == '$') {
        boundVariable = graphicName;
        graphicName.clear();
    }
}

// A picture named by a variable is looked up on each call. If the variable is empty, the widget
// hides itself and lets go of its sprite, so the previous picture does not linger.
bool CScrGraphic::GraphicName(std::string& out) {
    if (boundVariable.empty() || !graphicName.empty())
        return CScrObj::GraphicName(out);
    std::string text;
    out = ScreenVariables().GetText(boundVariable, text);
    if (!out.empty())
        return true;
    Log("ERROR Var not found: %s", boundVariable.c_str());
    visible = false;
    sprite = nullptr;
    return false;
}

void CScrFrame::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    std::string parts = PopField(row);
    std::string field;
    CsvGetField(parts, ':', linkName, 1);
    CsvGetField(parts, ':', field, 1);
    period = DecimalToInt(field.c_str());
    CsvGetField(parts, ':', field, 1);
    frameCount = DecimalToInt(field.c_str());
}

bool CScrFrame::IsOn(int32_t ticks) {
    // The master is looked up on first use rather than while parsing, when its row may not have
    // been read yet. A failed search is not repeated, and the frame then stays off.
    if (!masterLooked_) {
        master = dynamic_cast<CScrFrame*>(owner->FindWidget(linkName));
        masterLooked_ = true;
    }
    // With period 10 and 4 ticks a call, the timer goes 10, 6, 2, -2, then the frame advances and
    // the timer restarts at 10. One call moves at most one frame, however many ticks it brings.
    timer -= ticks;
    if (timer < 0) {
        if (++frameIndex >= frameCount)
            frameIndex = 0;
        timer = period;
    }
    // Each frame runs its own counter, but only the master's decides: a widget with value 2 shows
    // while the master is at frame 2.
    return master && value == master->frameIndex;
}

void CScrProg::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    displayText = PopField(row);
}

bool CScrProg::Update() {
    if (!CScrObj::Update())
        return false;
    ProgressBarRect(displayText, ScreenVariables(), rect, bar);
    return true;
}

void CScrProg::DrawSprite(float depth, GfxSprite* picture, const RECT* source) {
    // An empty bar shows nothing; drawn, its zero width would stand for the
    // picture's own width.
    if (bar.right <= bar.left || bar.bottom <= bar.top)
        return;
    const SpriteRect into{bar.left, bar.top, bar.right, bar.bottom};
    // Making the frame as large as the texture squeezes the whole picture into the bar; otherwise
    // the bar shows the part starting at the source's left and top.
    if (stretchWhole) {
        picture->frameWidth = picture->textureWidth;
        picture->frameHeight = picture->textureHeight;
        GfxSprite::DrawOverlay(picture, into, 0, depth);
        return;
    }
    const RECT& from = source ? *source : sourceRect;
    GfxSprite::DrawStretched(picture, into, from.left, from.top, depth, false);
}

// Copies this widget's style into one of the screen's shared styles, which Target chooses; the
// derived classes change only that choice. Without a text style the screen's own is left alone.
bool CScrFont::Update() {
    if (!CScrObj::Update())
        return false;
    if (textStyle)
        Target(*owner) = *textStyle;
    return true;
}

TextStyle& CScrFont::Target(ScrScreen& screen) const {
    return screen.baseStyle;
}

TextStyle& CScrHighFont::Target(ScrScreen& screen) const {
    return screen.highStyle;
}

TextStyle& CScrVarFont::Target(ScrScreen& screen) const {
    return screen.variableStyle;
}
