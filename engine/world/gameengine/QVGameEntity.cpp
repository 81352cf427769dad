/*
 * Keeps a placed game object on the terrain and judges whether it is near enough to the camera.
 * Both work on the position held here: the ground fix rewrites it and passes it on to the scene
 * entity, while the range check only reads it and records its answer as a bit in the flags.
 */
#include "engine/world/gameengine/QVGameEntity.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/terrain/QVTerrain.h"

#include <cmath>

namespace Quorvane {
namespace {

// Logged once per process: the game objects' levels of detail and water
// segments come with the object scripts.
void Unavailable(const char* operation, bool& logged) {
    if (!logged) {
        QV.LogMessage(QV_LOG_WARNING, "%s: game objects carry no levels of detail or water yet",
                      operation);
        logged = true;
    }
}

} // namespace

bool QVGameEntity::CoordinateFix() {
    const QVTerrain* terrain = QV.gameEngine.GetTerrain();
    if (!terrain || !entity) {
        return false;
    }
    const float ground = terrain->GetHeight(position.x, position.z);
    // The exact comparison works because the height is stored unaltered below, so a second call
    // over unchanged ground returns false and leaves the scene entity alone.
    if (ground == position.y) {
        return false;
    }
    position.y = ground;
    entity->SetPosition(position);
    return true;
}

void QVGameEntity::CheckRange(QVEntity*, float range) {
    const QVCamera* camera = QV.activeCamera;
    bool inRange = true;
    if (QV.gameEngine.GetTerrain() && camera) {
        const D3DXVECTOR3 d = position - camera->position;
        // Squared lengths avoid a square root: an offset of (3, 0, 4) gives 25, which is in range
        // for 5 because the limit itself counts. A missing camera also leaves the entity in range.
        inRange = d.x * d.x + d.y * d.y + d.z * d.z <= range * range;
    }
    flags = inRange ? (flags | QV_GAMEENTITY_IN_RANGE)
                    : static_cast<uint16_t>(flags & ~QV_GAMEENTITY_IN_RANGE);
}

void QVGameEntity::SwitchLOD(float) {
    static bool logged = false;
    Unavailable("SwitchLOD", logged);
}

void QVGameEntity::GetWaterIntersection() {
    static bool logged = false;
    Unavailable("GetWaterIntersection", logged);
}

bool QVGameEntity::NodeWasVisible() const {
    return entity && entity->visible != 0;
}

} // namespace Quorvane
