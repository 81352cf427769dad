#include "engine/core/gui/QVGUIElements.h"

#include "engine/core/QVEngine.h"
#include "platform/win32/MessageBox.h"

namespace Quorvane {
namespace {

// The built-in font's glyph cell.
constexpr double kGlyphSize = 8.0;

uint32_t ColorOf(const float (&rgb)[3]) {
    return QVGraphics::MakeColor(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                                 static_cast<uint8_t>(rgb[2]));
}

void DrawText(int32_t atX, int32_t atY, const std::string& text, uint32_t colour) {
    QV.graphics.SetTextForeground(colour);
    QV.graphics.SetTextTransparent(0);
    QV.graphics.printf(atX, atY, "%s", text.c_str());
}

} // namespace

QVTexture* LoadGuiTexture(const std::string& textureName) {
    QV.fileSystem.GoStartPath();
    if (!QV.gui.path.empty()) {
        QV.fileSystem.ChangeDir(QV.gui.path);
    }
    QVTexture* texture = QV.LoadTexture(textureName);
    if (!texture) {
        QV.MessageBoxA(nullptr, "Cannot open texture", textureName.c_str(), MB_OK);
    }
    return texture;
}

QVGUIBitmap::QVGUIBitmap(const std::string& elementName, const std::string& textureName, long atX,
                         long atY, long w, long h, long method, long stretchX, long stretchY) {
    SetName(elementName);
    SetPosition(atX, atY);
    SetWidth(w);
    SetHeight(h);
    renderMethod = static_cast<int32_t>(method);
    resourceName = textureName;
    scaleX = static_cast<int32_t>(stretchX);
    scaleY = static_cast<int32_t>(stretchY);
    texture = LoadGuiTexture(textureName);
    QV.SetTextureFormat(16);
}

void QVGUIBitmap::SetSelectedTexture(const std::string& textureName) {
    selectedTextureName = textureName;
    QV.SetTextureFormat(16);
    selectedTexture = QV.LoadTexture(textureName);
    if (!selectedTexture) {
        QV.MessageBoxA(nullptr, "Cannot open texture", textureName.c_str(), MB_OK);
    }
}

void QVGUIBitmap::Paint(long parentX, long parentY) {
    if (!texture) {
        return;
    }
    ComputeRectangle(parentX, parentY);
    QV.graphics.ResizeTexture(left, top, right, bottom, texture);
}

QVGUIBox::QVGUIBox(const std::string& elementName, long atX, long atY, long w, long h, long, long) {
    SetName(elementName);
    SetPosition(atX, atY);
    SetWidth(w);
    SetHeight(h);
}

void QVGUIBox::Paint(long parentX, long parentY) {
    ComputeRectangle(parentX, parentY);
    QV.graphics.SetColor(ColorOf(selected ? selectedColor : unselectedColor));
    QV.graphics.Rectangle(left, top, right, bottom);
}

QVGUILine::QVGUILine(const std::string& elementName, long atX, long atY, long w, long h, long,
                     long) {
    SetName(elementName);
    SetPosition(atX, atY);
    SetWidth(w);
    SetHeight(h);
}

void QVGUILine::Paint(long parentX, long parentY) {
    ComputeRectangle(parentX, parentY);
    QV.graphics.SetColor(ColorOf(unselectedColor));
    QV.graphics.Line(left, top, right, bottom);
}

QVGUIText::QVGUIText(const std::string& elementName, const std::string& shown,
                     const std::string& fontName, long atX, long atY, float textScale)
    : text(shown), scale(textScale) {
    SetName(elementName);
    SetPosition(atX, atY);
    scaleX = 1;
    scaleY = 1;
    resourceName = fontName;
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
    return static_cast<long>(text.size()) * static_cast<long>(kGlyphSize * scale);
}

long QVGUIText::GetStringHeight() const {
    return text.empty() ? 0 : static_cast<long>(kGlyphSize * scale);
}

void QVGUIText::Paint(long parentX, long parentY) {
    ComputeRectangle(parentX, parentY);
    if (shadowOn) {
        DrawText(left + shadowDistance, top + shadowDistance, text, ColorOf(shadowColor));
    }
    DrawText(left, top, text, ColorOf(selected ? selectedColor : unselectedColor));
}

} // namespace Quorvane
