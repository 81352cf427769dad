/*
 * Gives screen widgets their shared behaviour: reading a layout row, placing the widget, deciding
 * whether it is shown and usable, and drawing its picture. ParseRow takes columns off the front of
 * the row and then places the widget, so the size that hit tests, drawing and picture loading rely
 * on is valid only afterwards. Update evaluates the show condition and stores the result in
 * visible, which HitTest and GraphicName read later. The enable condition is not stored but
 * evaluated whenever it is asked for. Conditions read the application's variable store, which must
 * exist by then.
 */
#include "game/screens/widgets/CScrObj.h"

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/Rect.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/NumberText.h"
#include "game/map/GfxSprite.h"
#include "game/screens/fonts/TextDrawing.h"
#include "game/screens/widgets/ScrScreen.h"

namespace {

// The range is that of a signed 16-bit number, so adding two limited values stays far inside 32
// bits.
constexpr int32_t kCoordinateLimit = 32767;
// Valid command codes run from 0 to 263.
constexpr int32_t kCommandCount = 264;

int32_t ReadFrontInt(std::string& row) {
    int32_t value = 0;
    CsvReadInt(row, value, ',');
    return value;
}

} // namespace

VariableStore& ScreenVariables() {
    return *App.variables;
}

std::unique_ptr<GameCommand> MakeWidgetCommand(const std::string& text) {
    auto command = std::make_unique<GameCommand>(FreshGameCommand());
    // The record is returned even when parsing fails. Code -1 marks it, and KeepValidCommand turns
    // such a record into null.
    if (!ParseCommand(*command, text, -1, -1))
        command->code = -1;
    return command;
}

std::unique_ptr<GameCommand> KeepValidCommand(std::unique_ptr<GameCommand> command) {
    if (command && (command->code < 0 || command->code >= kCommandCount))
        command.reset();
    return command;
}

std::string PopField(std::string& row) {
    std::string field;
    CsvGetField(row, ',', field, 1);
    return field;
}

// For example, 40000 becomes 32767 and -40000 becomes -32768.
int32_t ClampCoordinate(int32_t value) {
    if (value >= -kCoordinateLimit - 1 && value <= kCoordinateLimit)
        return value;
    Log("Screen row value %d out of range", value);
    return value < 0 ? -kCoordinateLimit - 1 : kCoordinateLimit;
}

// Each read removes its column from the row, so these statements must stay in column order.
void CScrObj::ReadPictureColumns(std::string& row) {
    graphicName = PopField(row);
    styleText = PopField(row);
    toolTip = PopField(row);
    valueText = PopField(row);
    CsvReadRect(row, authoredRect_);
    authoredRect_ = {ClampCoordinate(authoredRect_.left), ClampCoordinate(authoredRect_.top),
                     ClampCoordinate(authoredRect_.right), ClampCoordinate(authoredRect_.bottom)};
    sourceRect.left = ClampCoordinate(ReadFrontInt(row));
    sourceRect.top = ClampCoordinate(ReadFrontInt(row));
}

void CScrObj::ReadConditions(std::string& row) {
    std::string show = PopField(row);
    // These two exact texts are hover modes and not conditions. The last character picks the mode,
    // and clearing the text keeps it from being parsed as a condition.
    if (show == "#mouseover == 1" || show == "#mouseover == 0") {
        hoverMode = show.back() == '1' ? kHoverWhileHot : kHoverWhileCold;
        show.clear();
    }
    // A null condition means the widget is not restricted by it.
    showCondition = show.empty() ? nullptr : ParseCondition(show);
    const std::string enable = PopField(row);
    enableCondition = enable.empty() ? nullptr : ParseCondition(enable);
}

// The authored right and bottom are a width and a height: 10, 20, 100, 30 on a screen at 200, 50
// gives the rectangle 210, 70, 310, 100. The source rectangle keeps them as sizes.
void CScrObj::Place(const RECT& authored, const RECT& screenRect) {
    sourceRect.right = authored.right;
    sourceRect.bottom = authored.bottom;
    rect.left = authored.left + screenRect.left;
    rect.top = authored.top + screenRect.top;
    rect.right = rect.left + authored.right;
    rect.bottom = rect.top + authored.bottom;
    value = DecimalToInt(valueText.c_str());
    // Only tool-tips that begin with "IDS_" are text keys; others are shown as authored.
    if (toolTip.rfind("IDS_", 0) == 0)
        LocalizeText(toolTip, true, true);
}

void CScrObj::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    owner = &screen;
    hot = false;
    stretchWhole = false;
    // Drops a column that is not used here, so that the graphic name comes next.
    PopField(row);
    ReadPictureColumns(row);
    ReadConditions(row);
    Place(authoredRect_, screenRect);
}

void CScrObj::RecheckShown(const std::string& changed) {
    // Only the first operand is compared, so a change to another variable in the condition has no
    // effect until the next Update.
    if (showCondition && showCondition->firstOperand == changed)
        visible = EvaluateCondition(ScreenVariables(), showCondition.get());
}

bool CScrObj::Enabled() {
    return !enableCondition || EvaluateCondition(ScreenVariables(), enableCondition.get());
}

bool CScrObj::Contains(int32_t x, int32_t y) const {
    return RectContainsPoint(POINT{x, y}, rect);
}

bool CScrObj::HitTest(int32_t x, int32_t y, bool playSound) {
    // The condition is evaluated last, only for a visible widget under the point.
    if (!visible || !Contains(x, y) || !Enabled())
        return false;
    if (playSound)
        PlayBuiltinSfx(std::nullopt, kSfxButtonClick, 0.0f);
    return true;
}

// Without a hover mode the widget is on regardless of the mouse.
bool CScrObj::IsOn(int32_t) {
    if (hoverMode == kHoverWhileHot)
        return hot;
    return hoverMode == kHoverWhileCold ? !hot : true;
}

void CScrObj::DrawSprite(float depth, GfxSprite* picture, const RECT* source) {
    const SpriteRect into{rect.left, rect.top, rect.right, rect.bottom};
    if (stretchWhole) {
        // Makes the whole texture one frame. This changes the sprite itself, so other users of the
        // same sprite see it too.
        picture->frameWidth = picture->textureWidth;
        picture->frameHeight = picture->textureHeight;
        GfxSprite::DrawOverlay(picture, into, 0, depth);
    } else if (owner && owner->type == kPanelScreen) {
        // Panels cut out an area of the widget's own size: a source left of 40 and a width of 100
        // take columns 40 to 140. The source argument is not used here.
        const int32_t x = fullSource ? 0 : sourceRect.left;
        const int32_t y = fullSource ? 0 : sourceRect.top;
        GfxSprite::DrawSubRect(picture, {x, y, x + Width(), y + Height()}, into, depth);
    } else {
        const RECT& from = source ? *source : sourceRect;
        GfxSprite::DrawStretched(picture, into, from.left, from.top, depth, false);
    }
}

bool CScrObj::LoadGraphic(GfxSprite* picture, const std::string& file) {
    // The sprite is set up with the widget's size before loading, so Place must have run.
    GfxSprite::InitScreenSprite(picture, file, Width(), Height(), 1, 1);
    return GfxSprite::Load(picture, "Graphics\\Screens\\");
}

void CScrObj::ShowToolTip() {
    if (!toolTip.empty() && Enabled() && CurrentGameFonts)
        SetPendingToolTip(toolTip, *CurrentGameFonts, rect);
}

bool CScrObj::Update() {
    // Hover starts afresh, even when the widget turns out to be hidden.
    hot = false;
    if (showCondition && !EvaluateCondition(ScreenVariables(), showCondition.get())) {
        visible = false;
        return false;
    }
    visible = true;
    if (!styleText.empty()) {
        if (!textStyle)
            textStyle = std::make_unique<TextStyle>();
        if (!ParseTextStyle(styleText, *textStyle)) {
            // Clearing the text keeps a style that failed to parse from being tried at each
            // Update. The widget then has no textStyle, so users must allow for null.
            styleText.clear();
            textStyle.reset();
        }
    }
    return true;
}

bool CScrObj::GraphicName(std::string& out) {
    if (!graphicName.empty() && visible) {
        out = graphicName;
        return true;
    }
    // Only the pointer is dropped; the sprite is not freed here.
    sprite = nullptr;
    return false;
}
