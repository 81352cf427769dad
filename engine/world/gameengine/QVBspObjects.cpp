// BSP objects: the level a package brings placed for each entity of its
// object, the collision level an object borrows from another, and the wrap
// of a placed level around the camera.
#include "engine/core/QVEngine.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/entities/QVGameEntity.h"

namespace Quorvane {

QVBspEntity* QVGameEngine::MakeBspEntity(QVGameEntity* entity, QVEngineResource* level,
                                         const char* name) {
    QVBspEntity* placed =
        level ? BspEngine().CreateEntity(name, static_cast<QVBsp*>(level)) : nullptr;
    if (!placed) {
        QV.LogMessage(QV_LOG_ERROR, "Entity %s: its object has no BSP level to place",
                      entity->name.c_str());
        return nullptr;
    }
    placed->SetPosition(entity->position);
    placed->SetRotation(entity->rotation);
    placed->SetScale(entity->scale.x);
    return placed;
}

void QVGameEngine::PlaceBspEntity(QVGameEntity* entity, QVGameObject* object) {
    QVBspEntity* placed = MakeBspEntity(entity, object->levelResource, "level");
    if (!placed) {
        return;
    }
    entity->bspEntity = placed;
    entity->object = object;
    entity->flags |= QV_GE_BSP; // others collide with it as with a level
}

// A new instance's level stands on the ground point without a turn; the
// entity takes its place.
void QVGameEngine::AddBspInstance(QVGameEntity* entity, QVGameObject* object, D3DXVECTOR3 ground) {
    entity->position = ground;
    entity->rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    QVBspEntity* placed = MakeBspEntity(entity, object->levelResource, "level");
    if (!placed) {
        return;
    }
    entity->bspEntity = placed;
    entity->flags |= QV_GE_BSP;
}

void QVGameEngine::AttachCollisionBsp(QVGameEntity* entity, const QVGameObject* object,
                                      const char* name) {
    if (!object->collisionBsp) {
        return;
    }
    QV.DeleteResource(entity->collisionBspEntity);
    entity->collisionBspEntity = MakeBspEntity(entity, object->collisionBsp, name);
}

void QVGameEngine::BSPEntityCoordinateFix(QVBspEntity* level) {
    if (!level) {
        return;
    }
    D3DXVECTOR3 at = level->position;
    if (WrapNearCamera(at)) {
        level->SetPosition(at);
    }
}

} // namespace Quorvane
