// Setting the console up from its font and two strip pictures, and releasing
// what it made.
#include "engine/core/QVEngine.h"
#include "engine/core/gui/QVConsole.h"
#include "engine/core/gui/QVGUIResources.h"
#include "engine/render/QVFont.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"

#include <algorithm>

namespace Quorvane {
namespace {

// The glyph whose width gives the characters per line.
constexpr uint8_t kWidthGlyph = 'G';
// The strips' translucent textured render method.
constexpr long kStripMethod = 38;

} // namespace

void QVConsole::Initialize(long height, float scale, const std::string& fontName,
                           const std::string& backImage, const std::string& lineImage) {
    // Returning to the start folder first makes a relative path resolve from the same place on
    // each call.
    QV.fileSystem.GoStartPath();
    if (!path.empty()) {
        QV.fileSystem.ChangeDir(path);
    }
    font = QV.LoadFont(fontName);
    isOpen = 0;
    // At least 1, because RenderLog divides by it and Render refuses to draw with less.
    lineHeight = std::max<int32_t>(1, static_cast<int32_t>(height));
    fontScale = scale;
    QV.fontEngine.SetFont(font);
    QV.fontEngine.SetSpacing(1);
    float depth = 0.0f;
    if (GuiOverlayDepth(&depth)) {
        QV.fontEngine.SetDepth(depth);
    }
    // Needs font and fontScale, so both must be set before this point. The result is not refreshed
    // if the viewport width changes later.
    lineChars = LineCharsOfFont();
    QV.SetTextureFormat(0);
    backTexture = QV.LoadTexture(backImage);
    if (!backTexture) {
        QV.FatalError("Cannot open background console image", "Console::Initialize");
    }
    lineTexture = QV.LoadTexture(lineImage);
    if (!lineTexture) {
        QV.FatalError("Cannot open command line background console image", "Console::Initialize");
    }
    // The strips are built from the textures, so both must have been loaded.
    InitializeMaterials();
    // Starts the panel just above the view; the first opening then slides down from there.
    top = HiddenTop();
}

// A font without the glyph G gives no character width: no line can be typed.
int32_t QVConsole::LineCharsOfFont() const {
    const QV_GLYPH* glyph =
        font && font->InRange(kWidthGlyph) ? &font->glyphs[kWidthGlyph] : nullptr;
    const int32_t glyphWidth =
        glyph ? TruncatePixels(static_cast<float>(kFontPagePixels) * (glyph->right - glyph->left))
              : 0;
    const int32_t charWidth = TruncatePixels(static_cast<float>(glyphWidth) * fontScale);
    // Guards the division below. With the 0 returned here, HandleEditCode accepts no character.
    if (charWidth <= 0) {
        QV.LogMessage(QV_LOG_ERROR, "Console font %s has no width for G: no line can be typed",
                      font ? font->name.c_str() : "");
        return 0;
    }
    const int32_t width = QV.activeViewport ? static_cast<int32_t>(QV.activeViewport->width) : 0;
    return width / charWidth;
}

void QVConsole::InitializeMaterials() {
    QV.SetTextureFormat(0);
    // Both strips use the same method and differ only in name and texture; Render later positions
    // each through its entity.
    const QVGUIOverlayParts back = CreateGuiOverlay("CBack", backTexture, kStripMethod, false);
    backMaterial = back.material;
    backSprite = back.sprite;
    backEntity = back.entity;
    const QVGUIOverlayParts line =
        CreateGuiOverlay("CCommandLine", lineTexture, kStripMethod, false);
    lineMaterial = line.material;
    lineSprite = line.sprite;
    lineEntity = line.entity;
}

// Hands the font and each strip's entity, sprite and texture to the engine for deletion, in that
// order, then clears the pointers so that none is left to a deleted resource. The commands
// registered by the constructor go as well, so no command name matches until some are registered
// again.
void QVConsole::CloseConsole() {
    QVEngineResource* owned[] = {font,       backEntity, backSprite, backTexture,
                                 lineEntity, lineSprite, lineTexture};
    for (QVEngineResource* resource : owned) {
        QV.DeleteResource(resource);
    }
    font = nullptr;
    backEntity = lineEntity = nullptr;
    backSprite = lineSprite = nullptr;
    backTexture = lineTexture = nullptr;
    commands.clear();
}

} // namespace Quorvane
