// The simple GUI element kinds: a textured rectangle shown as a screen
// overlay, a rectangle outline and a line drawn as screen-space line strips,
// and a text printed with a bitmap font and an optional drop shadow.
#pragma once

#include "engine/core/QVLineList.h"
#include "engine/core/gui/QVGUIElement.h"

namespace Quorvane {

class QVEntity;
class QVFont;
class QVMaterial;
class QVObject;
class QVTexture;

class QVGUIBitmap : public QVGUIElement {
public:
    QVGUIBitmap(const std::string& elementName, const std::string& textureName, long atX, long atY,
                long w, long h, long method, long stretchX, long stretchY);
    // Shows the texture over the rectangle; a positive glow pulses its alpha.
    void Paint(long parentX, long parentY) override;
    // Kept for the host; painting shows the first texture only.
    void SetSelectedTexture(const std::string& textureName);
    // Only kept: the GUI plays no movie.
    void SetMovie(const std::string& movieName);

    // The material, sprite and entity stay registered with the engine.
    QVObject* sprite = nullptr;
    QVEntity* entity = nullptr;
    QVMaterial* material = nullptr;
    int32_t renderMethod = 0;
    // Shared by name with other users: left to the engine's resource list.
    QVTexture* texture = nullptr;
    std::string selectedTextureName;
    QVTexture* selectedTexture = nullptr;
    std::string moviePath;
};

class QVGUIBox : public QVGUIElement {
public:
    QVGUIBox(const std::string& elementName, long atX, long atY, long w, long h, long, long);
    void Paint(long parentX, long parentY) override;

    QVLineList lineList{5, false};
};

class QVGUILine : public QVGUIElement {
public:
    QVGUILine(const std::string& elementName, long atX, long atY, long w, long h, long, long);
    void Paint(long parentX, long parentY) override;

    QVLineList lineList{2, false};
};

class QVGUIText : public QVGUIElement {
public:
    // Finds the font among the engine's fonts or loads it from the GUI folder.
    QVGUIText(const std::string& elementName, const std::string& shown, const std::string& fontName,
              long atX, long atY, float textScale);
    void Paint(long parentX, long parentY) override;
    void Change(const std::string& shown) { text = shown; }
    void SetDropShadowColor(long red, long green, long blue);
    void SetDropShadowDistance(long distance) { shadowDistance = static_cast<int32_t>(distance); }
    // Measured with the text's font and the letter spacing it prints with.
    long GetStringWidth() const;
    // The height of the glyph G at the text's scale.
    long GetStringHeight() const;

    std::string text;
    QVFont* font = nullptr;
    float scale = 1.0f;
    int32_t shadowOn = 0;
    int32_t shadowDistance = -2;
    float shadowColor[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace Quorvane
