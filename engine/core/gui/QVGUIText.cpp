/*
 * Measures and prints a text through QV.fontEngine, the printer shared with other users. Because
 * those may leave their own settings in it, Paint sets font, spacing, depth, scale and colour
 * again before it prints. The constructor needs the font before it can measure, and joins the
 * current window last, once the size is known.
 */
#include "engine/core/QVEngine.h"
#include "engine/core/gui/QVGUIElements.h"
#include "engine/core/gui/QVGUIResources.h"
#include "engine/render/QVFont.h"

namespace Quorvane {
namespace {

// GUI texts print with one pixel between letters.
constexpr long kTextSpacing = 1;
constexpr uint8_t kHeightGlyph = 'G';

void SetPrinterColor(const float (&rgb)[3]) {
    QV.fontEngine.SetColor(GuiColorByte(rgb[0]), GuiColorByte(rgb[1]), GuiColorByte(rgb[2]));
}

} // namespace

QVGUIText::QVGUIText(const std::string& elementName, const std::string& shown,
                     const std::string& fontName, long atX, long atY, float textScale)
    : text(shown), scale(textScale) {
    QV.gui.lastText = this;
    SetName(elementName);
    SetPosition(atX, atY);
    width = height = 1;
    scaleX = 1;
    scaleY = 1;
    resourceName = fontName;
    GoGuiFolder();
    font = FindOrLoadFont(fontName);
    QV.fontEngine.SetFont(font);
    QV.fontEngine.SetSpacing(kTextSpacing);
    width = static_cast<int32_t>(GetStringWidth());
    height = static_cast<int32_t>(GetStringHeight());
    QV.gui.JoinCurrentWindow(this);
}

void QVGUIText::SetDropShadowColor(long red, long green, long blue) {
    shadowColor[0] = static_cast<float>(red);
    shadowColor[1] = static_cast<float>(green);
    shadowColor[2] = static_cast<float>(blue);
    shadowOn = 1;
}

long QVGUIText::GetStringWidth() const {
    long sum = 0;
    for (const char c : text) {
        // A plain char may be signed, so codes above 127 would otherwise turn negative.
        const auto code = static_cast<uint8_t>(c);
        if (font && font->InRange(code)) {
            // Each letter is scaled and cut to pixels on its own, spacing included: widths 9 and
            // 11 at scale 0.5 give 5 + 6 = 11.
            sum +=
                TruncatePixels(static_cast<float>(font->GlyphWidth(code) + kTextSpacing) * scale);
        }
    }
    return sum;
}

long QVGUIText::GetStringHeight() const {
    if (!font || !font->InRange(kHeightGlyph)) {
        return 0;
    }
    return TruncatePixels(scale * static_cast<float>(font->GlyphHeight(kHeightGlyph)));
}

void QVGUIText::Paint(long parentX, long parentY) {
    if (!font) {
        return;
    }
    QV.fontEngine.SetFont(font);
    QV.fontEngine.SetSpacing(kTextSpacing);
    ComputeRectangle(parentX, parentY);
    float depth = 0.0f;
    if (!GuiOverlayDepth(&depth)) {
        return;
    }
    QV.fontEngine.SetDepth(depth);
    const float screenW = QV.activeViewport ? QV.activeViewport->width : 0.0f;
    // Scaled text grows with the screen: at twice the design width, a scale of 0.4 prints at 0.8.
    // The width alone decides, so letters keep their proportions.
    QV.fontEngine.SetScale(scaleX ? screenW * scale / static_cast<float>(kGuiDesignWidth) : scale);
    if (shadowOn) {
        SetPrinterColor(shadowColor);
        // Printed first, so that the text covers it. The default distance of -2 puts the shadow up
        // and to the left.
        QV.fontEngine.Print(left + shadowDistance, top + shadowDistance, text);
    }
    SetPrinterColor(selected ? selectedColor : unselectedColor);
    QV.fontEngine.Print(left, top, text);
}

} // namespace Quorvane
