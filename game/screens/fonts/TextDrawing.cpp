/*
 * Measures and prints text through the one font engine held by QV, which is set up anew from the
 * style before each use. A size is measured first, Place turns it into a rectangle at the style's
 * anchor, and printing starts at that rectangle's top left. Tool-tips take two steps: a text and
 * rectangle are stored in the font table, and a later draw shows and clears them.
 */
#include "game/screens/fonts/TextDrawing.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/foundation/fixed/FixedPos.h"

#include <MyGUI_UString.h>

#include <algorithm>
#include <string_view>

namespace {

// The font engine is shared, so its font and scale are whatever the last caller set. Measure and
// print through this function; the style's font must not be null.
Quorvane::QVFontEngine& Printer(const TextStyle& style) {
    QV.fontEngine.SetFont(style.font->engineFont);
    QV.fontEngine.SetScale(style.font->scale);
    return QV.fontEngine;
}

// The rectangle of a text `width` by `height` at the style's anchor.
RECT Place(const TextStyle& style, int32_t width, int32_t height, bool centreVertically) {
    RECT rect{style.x, style.y, 0, 0};
    // A text 100 wide at x 400 starts at 350 for 'C' and at 300 for 'R'. Any other alignment
    // starts at x itself, and only 'C' can be centred vertically.
    if (style.alignment == 'C') {
        rect.left = style.x - width / 2;
        if (centreVertically)
            rect.top = style.y - height / 2;
    } else if (style.alignment == 'R') {
        rect.left = style.x - width;
    }
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return rect;
}

// Bytes of the UTF-8 character that starts with `lead` (1 for a stray byte).
size_t CharLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    return lead >= 0xC0 ? 2 : 1;
}

struct Cut {
    size_t length = 0;
    RECT rect{};
};

// Walks whole characters summing their advances and stops after the first
// one whose prefix reaches beyond `right`.
Cut CutAtWidth(const TextStyle& style, std::string_view text, int32_t right) {
    // Stops at the first zero byte, or takes the whole text if there is none.
    text = text.substr(0, text.find('\0'));
    Quorvane::QVFontEngine& printer = Printer(style);
    const int32_t height = LineHeight(style);
    Cut cut;
    int32_t width = 0;
    while (cut.length < text.size()) {
        // The minimum keeps a character broken off at the end of the text from running past it.
        const size_t size = std::min(CharLength(static_cast<unsigned char>(text[cut.length])),
                                     text.size() - cut.length);
        width += static_cast<int32_t>(
            printer.GetStringWidth(std::string(text.substr(cut.length, size))));
        cut.length += size;
        cut.rect = Place(style, width, height, true);
        // Checked after the character is added, so that character is included. From x 0, aligned
        // left, with characters 10 wide and a right edge of 25, the cut comes after the third, at
        // 30.
        if (cut.rect.right > right)
            break;
    }
    return cut;
}

void PrintAt(const TextStyle& style, const std::string& text, POINT at, float depth) {
    Quorvane::QVFontEngine& printer = Printer(style);
    printer.SetColor(style.red, style.green, style.blue);
    printer.SetDepth(depth);
    printer.Print(at.x, at.y, text);
}

} // namespace

// The product is formed in fixed point with 268435456 (2 to the 28th) standing for 1, and the
// final division drops the fraction: a height of 15 at scale 1.25 is 18.75 and gives 18.
int32_t LineHeight(const TextStyle& style) {
    const int64_t height = Printer(style).GetLetterHeight('X');
    const FixedPos scaled =
        FixedMul(FixedPos::FromRaw(height << FixedPos::FractionBits),
                 FixedPos::FromRaw(static_cast<int64_t>(style.font->scale * 268435456.0)));
    return static_cast<int32_t>(scaled.raw / 268435456);
}

RECT MeasureTextRect(const TextStyle& style, const std::string& text, bool centreVertically) {
    const std::string& measured = text.empty() ? std::string(" ") : text;
    const auto width = static_cast<int32_t>(Printer(style).GetStringWidth(measured));
    return Place(style, width, LineHeight(style), centreVertically);
}

void PrintText(const TextStyle& style, const std::string& text, POINT& position, float depth,
               int32_t* width, int32_t* height, bool centreVertically) {
    // Reported even when nothing is printed; for an empty text the width and height stay
    // unwritten.
    position = {style.x, style.y};
    if (text.empty())
        return;
    const RECT rect = MeasureTextRect(style, text, true);
    if (width)
        *width = rect.right - rect.left;
    if (height)
        *height = rect.bottom - rect.top;
    // Depth 0 measures only: the sizes are set, but the position is still the style's own point
    // and not the aligned corner.
    if (depth == 0.0f)
        return;
    // The first rectangle served only for its size; this one applies the caller's choice of
    // vertical centring.
    const RECT placed =
        Place(style, rect.right - rect.left, rect.bottom - rect.top, centreVertically);
    position = {placed.left, placed.top};
    PrintAt(style, text, position, depth);
}

void PrintTextClipped(const TextStyle& style, POINT& position, float depth, const std::string& text,
                      int32_t right) {
    position = {style.x, style.y};
    if (text.empty())
        return;
    const Cut cut = CutAtWidth(style, text, right);
    if (cut.length == 0 || depth == 0.0f)
        return;
    position = {cut.rect.left, cut.rect.top};
    PrintAt(style, text.substr(0, cut.length), position, depth);
}

void TruncateToWidth(const TextStyle& style, std::string& text, int32_t right) {
    // The kept text still includes the character that crosses the edge, and anything from a zero
    // byte on is dropped.
    text.resize(CutAtWidth(style, text, right).length);
}

void PrintTextAbove(int32_t& width, int32_t& height, float depth, int32_t bottom,
                    const std::string& text) {
    TextStyle style = CurrentGameFonts->plainStyle;
    style.x = 1;
    style.y = bottom;
    const RECT rect = MeasureTextRect(style, text, true);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    style.y = bottom - height - 2;
    // The shift favours the end of the text: at a screen width of 800, a text 820 wide starts at
    // -30 and ends at 790, so the latest typed characters stay visible.
    if (width > App.width - 1)
        style.x = App.width - width - 10;
    POINT position{};
    PrintText(style, text, position, depth, nullptr, nullptr, true);
}

// The edges are drawn over the fill, dark at the bottom and right, then light at the top and left,
// so light wins where the two meet.
void DrawBevelBox(uint32_t fill, const RECT& rect, float depth, uint32_t dark, uint32_t light) {
    Quorvane::QVGraphics& graphics = QV.graphics;
    graphics.SetConstantZ(depth);
    graphics.SetColor(fill);
    graphics.Bar(rect.left, rect.top, rect.right, rect.bottom);
    graphics.SetColor(dark);
    graphics.Bar(rect.left, rect.bottom, rect.right, rect.bottom);
    graphics.Bar(rect.right, rect.top, rect.right, rect.bottom);
    graphics.SetColor(light);
    graphics.Bar(rect.left, rect.top, rect.right, rect.top);
    graphics.Bar(rect.left, rect.top, rect.left, rect.bottom);
}

// There is one slot, so a later call before the draw replaces the earlier tool-tip.
void SetPendingToolTip(const std::string& text, GameFonts& table, const RECT& rect) {
    table.pendingToolTip = text;
    table.pendingLeft = rect.left;
    table.pendingTop = rect.top;
    table.pendingRight = rect.right;
    table.pendingBottom = rect.bottom;
}

void DrawToolTip(float depth) {
    GameFonts* table = CurrentGameFonts;
    if (!table || table->pendingToolTip.empty())
        return;
    const std::string text = MyGUI::UString(table->pendingToolTip).asUTF8();
    TextStyle style;
    style.x = std::max(table->pendingLeft, 10);
    style.y = std::max(table->pendingTop, 10);
    style.font = FontByName(table->defaultFontName);
    // Cleared before the font check, so a tip that cannot be drawn is not tried again on the next
    // call.
    table->pendingToolTip.clear();
    if (!style.font)
        return;
    const RECT measured = MeasureTextRect(style, text, true);
    const int32_t w = measured.right - measured.left;
    const int32_t h = measured.bottom - measured.top;
    style.y -= h + 2;
    // A tip 100 wide at x 780 on a screen 800 wide moves to 690 and ends 10 pixels before the
    // edge.
    if (style.x + w > App.width)
        style.x = App.width - w - 10;
    DrawBevelBox(table->toolTipColour, {style.x - 1, style.y - 1, style.x + w + 1, style.y + h + 1},
                 depth, table->toolTipDark, table->toolTipLight);
    POINT position{};
    // The slightly smaller depth puts the text in front of its box.
    PrintText(style, text, position, depth - 0.01f, nullptr, nullptr, true);
}
