// A font page's sprite and overlay entity, reached through the scene library.
#include "engine/render/QVFontOverlay.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"

namespace Quorvane {

QV_FACE* PageSpriteFaces(QVObject* sprite) {
    if (!sprite || sprite->segments.empty()) {
        return nullptr;
    }
    QVSegment* segment = sprite->segments.front().get();
    return segment && segment->faceCount >= 2 ? segment->faces : nullptr;
}

void ShowPageOverlay(QVEntity* entity, long left, long top, long right, long bottom, float depth) {
    if (entity) {
        entity->ShowOverlay(left, top, right, bottom, depth);
    }
}

void DeletePageOverlay(QVEntity* entity, QVObject* sprite) {
    if (entity) {
        QV.DeleteResource(entity);
    }
    if (sprite) {
        QV.DeleteResource(sprite);
    }
}

} // namespace Quorvane
