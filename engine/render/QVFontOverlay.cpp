// A font page's sprite and overlay entity: the glyph's coordinates go into the
// sprite's two faces, the entity is shown over the glyph's screen rectangle.
#include "engine/render/QVFontOverlay.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"

namespace Quorvane {

QV_FACE* PageSpriteFaces(QVObject* sprite) {
    const QVSegment* segment = sprite ? sprite->GetSegment(0) : nullptr;
    if (!segment || !segment->faces || segment->faceCount < kSpriteFaces) {
        return nullptr;
    }
    return segment->faces;
}

void ShowPageOverlay(QVEntity* entity, long left, long top, long right, long bottom, float depth) {
    if (entity) {
        entity->ShowOverlay(left, top, right, bottom, depth);
    }
}

void DeletePageOverlay(QVEntity* entity, QVObject* sprite) {
    QV.DeleteResource(entity);
    QV.DeleteResource(sprite);
}

} // namespace Quorvane
