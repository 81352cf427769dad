/*
 * Turns a source text into display lines and draws them from a top line held in `value`. Update
 * and watched variables rebuild the lines from displayText and go back to the top, while AddItem
 * appends to them directly, so appended lines last until the next rebuild. Measuring and drawing
 * share DrawLine, which lets font tags alter the style passed in. Callers therefore hand it a
 * copy, and the change carries over to the lines that follow.
 */
#include "game/screens/widgets/ScrFormat.h"

#include "game/app/shared/Highlights.h"
#include "game/app/shared/MpMirroredVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/map/GfxSprite.h"
#include "game/screens/fonts/TextDrawing.h"
#include "game/screens/text/FormattedLines.h"
#include "game/screens/text/ScreenText.h"
#include "game/screens/widgets/ScrScreen.h"

#include <algorithm>
#include <deque>
#include <list>

namespace {

const std::string kFontTag = "<FONT=";
const std::string kSpriteTag = "<SPRITE=";

// Splits at the first ':'; the rest stays in `text`.
HighlightFont HighlightFontOf(const TextStyle& style) {
    HighlightFont font;
    font.name = style.font ? style.font->name : std::string();
    font.style = style.alignment;
    font.values[0] = style.red;
    font.values[1] = style.green;
    font.values[2] = style.blue;
    return font;
}

// Prints (depth 0 only measures) and gives the text's size.
POINT PrintAt(const TextStyle& style, const std::string& text, int32_t x, int32_t y, float depth) {
    if (!style.font || text.empty())
        return {0, 0};
    // Works on a copy so that the caller's style keeps its position.
    TextStyle placed = style;
    placed.x = x;
    placed.y = y;
    POINT at{x, y};
    int32_t width = 0;
    int32_t height = 0;
    PrintText(placed, text, at, depth, &width, &height, false);
    return {width, height};
}

} // namespace

void CScrFormat::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    std::string source = PopField(row);
    // The part before the ':' names the box for scrolling, and the rest is the source:
    // "log:$report" gives linkName "log" and the variable "$report".
    linkName = PopPart(source);
    if (source.starts_with('$'))
        boundVariable = source;
    else
        displayText = source;
    for (std::string& watched : linkedNames)
        watched = PopField(row);
}

bool CScrFormat::Update() {
    if (!CScrObj::Update())
        return false;
    value = 0;
    if (!boundVariable.empty())
        ScreenVariables().GetText(boundVariable, displayText);
    Rebuild();
    return true;
}

TextStyle CScrFormat::StartStyle() const {
    // Returned by value, so font tags met while breaking or drawing lines cannot change the
    // widget's or the screen's own style.
    if (textStyle)
        return *textStyle;
    return owner ? owner->baseStyle : TextStyle{};
}

void CScrFormat::FetchSource(std::vector<std::string>& out) const {
    // These two prefixes ask for a generated battle report instead of stored text. "hightxt"
    // builds it without fonts, "highunit" with the screen's base and high styles and for its
    // subject unit.
    if (displayText.starts_with("highunit") || displayText.starts_with("hightxt")) {
        std::list<std::string> report;
        if (displayText.starts_with("hightxt")) {
            BuildHighlights(nullptr, report, -100, nullptr);
        } else {
            const HighlightFont base = HighlightFontOf(owner ? owner->baseStyle : TextStyle{});
            const HighlightFont high = HighlightFontOf(owner ? owner->highStyle : TextStyle{});
            BuildHighlights(&base, report, owner ? owner->subjectUnit : -1, &high);
        }
        out.assign(report.begin(), report.end());
        return;
    }
    ResolveScreenText(displayText, out, ScreenVariables());
}

void CScrFormat::Rebuild() {
    MpClearMirroredVariables();
    std::vector<std::string> source;
    FetchSource(source);
    lines.clear();
    TextStyle style = StartStyle();
    for (const std::string& line : source)
        BreakFormattedText(line, style, Width(), ScreenVariables(), lines);
    // Blank lines at the end are dropped so that the last index, which limits scrolling, points at
    // a line with content. Blank lines in between stay.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
}

std::string CScrFormat::TextForName(const std::string& name) {
    // Done first because it can change `visible`, which is tested next.
    RecheckShown(name);
    if (!visible || name.empty() ||
        std::find(linkedNames.begin(), linkedNames.end(), name) == linkedNames.end())
        return {};
    value = 0;
    // Works from the current displayText; unlike Update, it does not read the bound variable
    // again.
    Rebuild();
    return {};
}

void CScrFormat::SelectByKey(std::string& name, const std::string& key) {
    // The second ':' part of displayText names the variable that receives the key: "a:b:c" writes
    // to "b". The parts are taken from a copy, so displayText stays whole.
    std::string source = displayText;
    PopPart(source);
    name = PopPart(source);
    ScreenVariables().SetText(name, key);
}

void CScrFormat::AddItem(const std::string&, const std::string& text) {
    TextStyle style = StartStyle();
    BreakFormattedText(text, style, Width(), ScreenVariables(), lines);
    ScrollToFit();
}

int32_t CScrFormat::RemoveItem(const std::string&, const std::string&) {
    lines.clear();
    value = 0;
    // Both arguments are ignored and the box is emptied; -1 equals LastItemIndex of an empty box.
    return -1;
}

bool CScrFormat::OnScroll(CScrObj* source) {
    if (!visible || !source || source->linkName != linkName)
        return false;
    const int32_t last = static_cast<int32_t>(lines.size()) - 1;
    // The source's value is a signed step. With 10 lines and the top at 8, a step of 5 gives
    // min(13, 9) = 9. For an empty box `last` is -1, and the outer max still gives 0.
    value = std::max(0, std::min(value + source->value, last));
    return true;
}

// Measures on a copy of the starting style, so the widget's own style stays
// as it was.
void CScrFormat::ScrollToFit() {
    TextStyle style = StartStyle();
    std::deque<int32_t> shown;
    int32_t filled = 0;
    // Slides a window over the lines from the current top. With a height of 30 and four lines of
    // 12, the third makes 36 and pushes out the first, the fourth pushes out the second, and
    // `value` ends at 2. One line stays even if it is taller than the box.
    for (size_t i = std::max(value, 0); i < lines.size(); ++i) {
        const int32_t height = DrawLine(lines[i], 0, false, style, 0.0f);
        shown.push_back(height);
        filled += height;
        while (filled >= Height() && shown.size() > 1) {
            filled -= shown.front();
            shown.pop_front();
            ++value;
        }
    }
}

int32_t CScrFormat::DrawLine(const std::string& line, int32_t y, bool shown, TextStyle& style,
                             float depth) {
    std::string text = line;
    // A leading '$' word is a marker, not text: it is removed up to the first space, and a line
    // holding nothing else becomes empty.
    if (text.starts_with('$'))
        text =
            text.find(' ') == std::string::npos ? std::string() : text.substr(text.find(' ') + 1);
    int32_t x = rect.left;
    int32_t height = 0;
    for (size_t at = text.find(kSpriteTag); at != std::string::npos; at = text.find(kSpriteTag)) {
        // Sprites belong at the start of a line, as whatever precedes the tag is discarded.
        // Cutting the tag before parsing also lets the loop go on when no sprite is found.
        text = text.substr(at + kSpriteTag.size());
        GfxSprite* sprite = nullptr;
        int32_t frame = 0;
        if (!TakeInlineSprite(text, sprite, frame))
            continue;
        // A sprite that would reach the bottom edge is left out, but its width still moves the
        // text.
        if (shown && depth != 0.0f && y + sprite->frameHeight < rect.bottom)
            GfxSprite::DrawOverlay(sprite, {x, y, x + sprite->frameWidth, y + sprite->frameHeight},
                                   frame, depth);
        x += sprite->frameWidth;
        height = sprite->frameHeight;
    }
    for (size_t at = text.find(kFontTag); at != std::string::npos; at = text.find(kFontTag)) {
        // Pieces before a font tag are joined by adding up their widths, which needs left
        // alignment. Each is printed before the tag is applied, so it keeps the old font.
        TextStyle left = style;
        left.alignment = 'L';
        const POINT size = PrintAt(left, text.substr(0, at), x, y, shown ? depth : 0.0f);
        x += size.x;
        height = std::max(height, size.y);
        text = text.substr(at);
        ApplyFontTag(TakeMarkupReference(text, 0, kFontTag.size()), style);
    }
    // The text after the last tag follows the style's alignment. Between 100 and 300, centred text
    // is anchored at 200, while left-aligned text continues at x behind the sprites and earlier
    // pieces.
    const int32_t anchor = style.alignment == 'R'   ? rect.right
                           : style.alignment == 'C' ? (rect.left + rect.right) / 2
                                                    : x;
    height = std::max(height, PrintAt(style, text, anchor, y, shown ? depth : 0.0f).y);
    // An empty line takes the font's line height, so blank lines keep their space.
    return height > 0 ? height : (style.font ? LineHeight(style) : 0);
}

void CScrFormat::DrawContents(float depth, int32_t, TextStyle* style, TextStyle*) {
    TextStyle drawn = style ? *style : StartStyle();
    int32_t y = rect.top;
    int32_t last = 0;
    // Stops when another line as high as the last would reach the bottom: in a box of 30 with
    // lines of 12, two are drawn, because 24 + 12 exceeds 30. ScrollToFit counts lines the same
    // way.
    for (size_t i = 0; i < lines.size() && y + last < rect.bottom; ++i) {
        const bool shown = static_cast<int32_t>(i) >= value;
        // Lines above the top are run through without drawing, because their font tags set the
        // style for the visible ones.
        const int32_t height = DrawLine(lines[i], y, shown, drawn, depth);
        if (shown) {
            last = height;
            y += height;
        }
    }
}
