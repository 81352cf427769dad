/*
 * Wraps the engine's resource calls so that GUI code gets a texture, a font or a whole overlay in
 * one step. Loading depends on the engine's current folder, which GoGuiFolder changes and does not
 * restore, so callers of the plain loaders must choose the folder first. An overlay is created
 * once and can then be shown repeatedly, each time at a depth taken from the camera active at that
 * moment.
 */
#include "engine/core/gui/QVGUIResources.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVFont.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "platform/win32/MessageBox.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

// Slightly see-through: 220 of 255 is about 86 percent.
constexpr uint8_t kGuiAlpha = 220;

} // namespace

void GoGuiFolder() {
    // Starting from the start folder makes a relative GUI path lead to the same place whatever
    // folder was current.
    QV.fileSystem.GoStartPath();
    if (!QV.gui.path.empty()) {
        QV.fileSystem.ChangeDir(QV.gui.path);
    }
}

QVTexture* LoadGuiTexture(const std::string& textureName) {
    GoGuiFolder();
    return LoadReportedTexture(textureName);
}

QVTexture* LoadReportedTexture(const std::string& textureName) {
    QVTexture* texture = QV.LoadTexture(textureName);
    if (!texture) {
        QV.MessageBoxA(nullptr, "Cannot open texture", textureName.c_str(), MB_OK);
    }
    return texture;
}

QVGUIOverlayParts CreateGuiOverlay(const std::string& name, QVTexture* texture, long renderMethod,
                                   bool exact) {
    QVGUIOverlayParts parts;
    parts.material = static_cast<QVMaterial*>(QV.CreateResource(name, QV_RESOURCE_MATERIAL));
    if (!parts.material) {
        return parts;
    }
    parts.material->SetRenderMethod(renderMethod);
    parts.material->SetColor(255.0f, 255.0f, 255.0f);
    parts.material->SetAlpha(kGuiAlpha);
    parts.material->SetTexture(0, texture);
    parts.material->SetEnvironmentMap(0);
    parts.sprite = exact ? QV.AllocSpriteExact(parts.material) : QV.AllocSprite(parts.material);
    // An entity needs a sprite, so without one the caller gets the material alone.
    if (parts.sprite) {
        parts.entity = QV.CreateEntity(parts.sprite, name);
    }
    return parts;
}

bool GuiOverlayDepth(float* depth) {
    // On failure depth is left unwritten, so callers must test the result before using it.
    if (!QV.activeCamera) {
        QV.LogMessage(QV_LOG_ERROR, "GUI: no active camera, overlays and text are not drawn");
        return false;
    }
    *depth = QV.activeCamera->nearClip + 1.0f;
    return true;
}

void ShowGuiOverlay(QVEntity* entity, long left, long top, long right, long bottom) {
    float depth = 0.0f;
    if (entity && GuiOverlayDepth(&depth)) {
        entity->ShowOverlay(left, top, right, bottom, depth);
    }
}

QVFont* FindOrLoadFont(const std::string& fontName) {
    if (QVEngineResource* found = QV.FindResource(fontName, QV_RESOURCE_FONT)) {
        return static_cast<QVFont*>(found);
    }
    return QV.LoadFont(fontName);
}

uint8_t GuiColorByte(float value) {
    // NaN is caught first because clamp would let it through and its conversion to a byte is
    // undefined. Otherwise 300 gives 255, -5 gives 0 and 127.9 gives 127.
    return std::isnan(value) ? 0 : static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

} // namespace Quorvane
