// Sprite objects and entities are not built yet, so no page has a sprite or an
// entity to reach: each entry given one says so in the log and does nothing.
#include "engine/render/QVFontOverlay.h"

#include "engine/core/QVEngine.h"

namespace Quorvane {

QV_FACE* PageSpriteFaces(QVObject* sprite) {
    if (sprite) {
        QV.LogMessage(QV_LOG_ERROR, "Font pages: sprite objects are not available");
    }
    return nullptr;
}

void ShowPageOverlay(QVEntity* entity, long, long, long, long, float) {
    if (entity) {
        QV.LogMessage(QV_LOG_ERROR, "Font pages: entity overlays are not available");
    }
}

void DeletePageOverlay(QVEntity* entity, QVObject* sprite) {
    if (entity || sprite) {
        QV.LogMessage(QV_LOG_ERROR, "Font pages: entities and sprites cannot be deleted yet");
    }
}

} // namespace Quorvane
