// Stencil shadow volumes of the level's entities: made for every entity whose
// object casts them while the world's switch is on, built from the sun when
// the entity is placed, and rebuilt when a casting entity is drawn.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVShadowVolume.h"
#include "engine/world/entities/QVGameEntity.h"
#include "engine/world/gameengine/QVGameEngine.h"

namespace Quorvane {
namespace {

constexpr uint8_t kStencilShadow = 0x04;
constexpr uint8_t kNoSilhouette = 0x08;

// Static entities keep their volume in a vertex buffer; the others in memory.
// All keep a culling box and a far cap; without silhouette every edge of a
// marked triangle gets sides.
long VolumeOptions(const QVGameEntity* entity) {
    const long edges = (entity->visibility & kNoSilhouette) ? QV_VOLUME_ALL_EDGES : 0;
    const long storage = (entity->flags & QV_GE_SHADOW_STATIC) ? QV_VOLUME_STATIC : QV_VOLUME_MORPH;
    return edges | storage | QV_VOLUME_BOXED | QV_VOLUME_FAR_CAP;
}

} // namespace

void QVGameEngine::MakeShadowVolume(QVGameEntity* entity) {
    if (!shadowVolumes || !(entity->visibility & kStencilShadow)) {
        return;
    }
    auto made = std::make_unique<QVShadowVolume>();
    if (entity->characterEntity) {
        made->InitializeCharacterVolume(entity->characterEntity, VolumeOptions(entity),
                                        shadowVolumeLength);
    } else if (entity->sceneEntity) {
        // The first build reads the placed segment matrices.
        entity->sceneEntity->Transform();
        made->InitializeEntityVolume(entity->sceneEntity, VolumeOptions(entity),
                                     shadowVolumeLength);
    } else {
        return;
    }
    made->BuildVolume(sunDirection);
    entity->shadowVolume = std::move(made);
}

void QVGameEngine::RebuildShadowVolume(QVGameEntity* entity, const QVEntity* drawn, bool wrapped) {
    QVShadowVolume* volume = entity->shadowVolume.get();
    if (!volume || (volume->entity && volume->entity != drawn)) {
        return;
    }
    const bool casts = (entity->visibility & kStencilShadow) && shadowVolumes &&
                       (entity->flags & QV_GE_SHADOW_DYNAMIC);
    if (casts || (entity->flags & QV_GE_SELECTED) || wrapped) {
        volume->BuildVolume(sunDirection);
    }
}

} // namespace Quorvane
