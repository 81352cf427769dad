/*
 * Shows a text that may embed one variable reference. Parsing splits the row's text into a
 * template and the name bound to it, and Expand rebuilds the display text from that template on
 * load, on update and when a watched variable changes. Drawing prints the whole text in the plain
 * style, then prints the substituted part over it in the variable style.
 */
#include "game/screens/widgets/CScrText.h"

#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/Rect.h"
#include "game/foundation/text/FormatString.h"
#include "game/screens/fonts/TextDrawing.h"
#include "game/screens/widgets/ScrButtons.h"
#include "game/screens/widgets/ScrScreen.h"
#include "game/units/UnitList.h"

#include <cctype>

namespace {

constexpr size_t kShortestReference = 4;

// The reference that starts at `at`: the marker and the letters and digits
// after it.
std::string ReferenceAt(const std::string& text, size_t at) {
    // Stops at the first character that is not alphanumeric, an underscore included: "$gold_x"
    // gives "$gold".
    size_t end = at + 1;
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
        ++end;
    return text.substr(at, end - at);
}

} // namespace

void CScrText::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    Localize();
    command = KeepValidCommand(MakeWidgetCommand(PopField(row)));
    for (std::string& name : linkedNames)
        name = PopField(row);
}

void CScrText::Localize() {
    if (styleText.empty())
        return;
    std::string text;
    // The swap leaves graphicName empty, so the column's content lives on as text alone.
    text.swap(graphicName);
    if (text.find("IDS_") != std::string::npos)
        LocalizeText(text, true, true);
    displayText = text;
    // A '$' wins over a '#' even when the '#' comes first. A reference shorter than four
    // characters stays literal: "$50" is shown as written, while "$500" is taken as a name.
    size_t at = text.find('$');
    if (at == std::string::npos)
        at = text.find('#');
    if (at == std::string::npos)
        return;
    const std::string reference = ReferenceAt(text, at);
    if (reference.size() < kShortestReference)
        return;
    boundVariable = reference;
    templateText = text;
}

void CScrText::Expand() {
    if (boundVariable.empty())
        return;
    // Starts from the template because an earlier expansion has already overwritten the reference
    // in displayText.
    displayText = templateText;
    const std::string value = ScreenVariables().GetTextOrComputed(boundVariable);
    StrReplaceAll(displayText, boundVariable.c_str(), value.c_str());
}

bool CScrText::Update() {
    if (!CScrObj::Update())
        return false;
    // Runs before Expand so that the text shows variables the command has just changed.
    if (command)
        TheUnitList.HandleUserCommand(*command, false);
    Expand();
    if (command)
        TheUnitList.UpdateUnitVars(owner->subjectUnit, false);
    return true;
}

std::string CScrText::TextForName(const std::string& name) {
    if (visible && !name.empty()) {
        for (const std::string& watched : linkedNames) {
            if (watched == name) {
                Expand();
                break;
            }
        }
    }
    return {};
}

int32_t CScrText::MouseMove(int32_t x, int32_t y) {
    if (textStyle && hoverMode != kHoverNone) {
        textStyle->x = rect.left;
        textStyle->y = rect.top;
        const RECT measured = MeasureTextRect(*textStyle, displayText, true);
        hot = RectContainsPoint(POINT{x, y}, measured);
    }
    return 0;
}

bool CScrText::ValueSpan(size_t& at, size_t& length) const {
    if (boundVariable.empty() || templateText == boundVariable)
        return false;
    at = templateText.find(boundVariable);
    // Gets the value's length from the sizes: "Gold: $gold left" (16) shown as "Gold: 120 left"
    // (14) gives 5 + 14 - 16 = 3, at offset 6. An empty value gives 0 and no span.
    const auto span = static_cast<int64_t>(boundVariable.size() + displayText.size()) -
                      static_cast<int64_t>(templateText.size());
    if (at == std::string::npos || at >= displayText.size() || span < 1)
        return false;
    length = std::min(static_cast<size_t>(span), displayText.size() - at);
    return true;
}

void CScrText::DrawContents(float depth, int32_t, TextStyle* style, TextStyle* varStyle) {
    if (!style || !style->font)
        return;
    POINT position{};
    PrintWidgetText(*this, *style, rect.left, rect.top, displayText, depth, position);
    size_t at = 0;
    size_t length = 0;
    if (!varStyle || !ValueSpan(at, length))
        return;
    TextStyle valueStyle = *varStyle;
    // The value must share the plain text's font, or the measured offset would not match the text
    // underneath.
    valueStyle.font = style->font;
    valueStyle.alignment = 'L';
    valueStyle.x = position.x;
    valueStyle.y = position.y;
    if (at > 0) {
        const RECT before = MeasureTextRect(valueStyle, templateText.substr(0, at), true);
        valueStyle.x += before.right - before.left;
    }
    POINT valuePosition{};
    PrintText(valueStyle, displayText.substr(at, length), valuePosition, depth, nullptr, nullptr,
              true);
}
