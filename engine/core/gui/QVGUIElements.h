// The simple GUI element kinds: a textured rectangle, a rectangle outline, a
// line and a text with an optional drop shadow, drawn with the 2D module
// (texts in its built-in 8x8 font).
#pragma once

#include "engine/core/QVTexture.h"
#include "engine/core/gui/QVGUIElement.h"

namespace Quorvane {

class QVGUIBitmap : public QVGUIElement {
public:
    QVGUIBitmap(const std::string& elementName, const std::string& textureName, long atX, long atY,
                long w, long h, long method, long stretchX, long stretchY);
    void Paint(long parentX, long parentY) override;
    // Kept for the host; painting shows the first texture only.
    void SetSelectedTexture(const std::string& textureName);

    int32_t renderMethod = 0;
    // Shared by name with other users: left to the engine's resource list.
    QVTexture* texture = nullptr;
    std::string selectedTextureName;
    QVTexture* selectedTexture = nullptr;
};

class QVGUIBox : public QVGUIElement {
public:
    QVGUIBox(const std::string& elementName, long atX, long atY, long w, long h, long, long);
    void Paint(long parentX, long parentY) override;
};

class QVGUILine : public QVGUIElement {
public:
    QVGUILine(const std::string& elementName, long atX, long atY, long w, long h, long, long);
    void Paint(long parentX, long parentY) override;
};

class QVGUIText : public QVGUIElement {
public:
    QVGUIText(const std::string& elementName, const std::string& shown, const std::string& fontName,
              long atX, long atY, float textScale);
    void Paint(long parentX, long parentY) override;
    void Change(const std::string& shown) { text = shown; }
    void SetDropShadowColor(long red, long green, long blue);
    void SetDropShadowDistance(long distance) { shadowDistance = static_cast<int32_t>(distance); }
    long GetStringWidth() const;
    long GetStringHeight() const;

    std::string text;
    float scale = 1.0f;
    int32_t shadowOn = 0;
    int32_t shadowDistance = -2;
    float shadowColor[3] = {0.0f, 0.0f, 0.0f};
};

// Makes the start folder and then the GUI folder current, and loads the
// texture; a picture that cannot be read is reported in a message box.
QVTexture* LoadGuiTexture(const std::string& textureName);

} // namespace Quorvane
