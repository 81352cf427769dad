// Run-time instances of game objects: creation with a unique name, the
// per-frame update, and the wrap of positions around the camera.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/gameengine/QVLevelReader.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

using level::ClampedRound;

// The instance takes copies, so later changes to the object's settings do not reach instances that
// already exist.
void CopyObjectSettings(QVGameEntity* entity, const QVGameObject* object) {
    entity->objectName = object->name;
    entity->flags = object->flags;
    entity->visibility = object->visibility;
    entity->animationSpeed = object->animationSpeed;
    entity->rotation = object->rotation;
    entity->scale = object->scale;
    entity->deltaRotation = object->deltaRotation;
    entity->lodMode = object->lodMode;
    entity->lodBias = object->lodBias;
    entity->physicsMode = object->physicsMode;
    entity->hoverHeight = object->hoverHeight;
    entity->cylinder.radius = object->collisionRadius;
    entity->cylinder.top = object->collisionTop;
    entity->cylinder.bottom = object->collisionBottom;
    entity->position = object->defaultPosition;
    // Storage of the size AddToken summed up, all zero; a negative size counts as no variables.
    entity->variableStorage.assign(static_cast<size_t>(std::max(object->variableSize, 0)), 0);
}

} // namespace

// Builds the instance as a character, a BSP, or a drawn mesh or icon, in that order of preference.
// An object with none of these still yields an entity, just without a scene entity. Null comes
// back for a null argument or when the resource cannot be created.
QVGameEntity* QVGameEngine::AddInstance(QVGameObject* object, D3DXVECTOR3* where) {
    if (!object || !where) {
        return nullptr;
    }
    auto* entity =
        static_cast<QVGameEntity*>(QV.CreateResource(object->name, QV_RESOURCE_GAMEENTITY));
    if (!entity) {
        return nullptr;
    }
    CopyObjectSettings(entity, object);
    entity->object = object;
    entity->uniqueNumber =
        static_cast<int32_t>(FindUniqueNumber(object->name, object->instanceBase));
    // Object "Crate" with number 3 becomes "Crate3". The resource was created under the bare
    // object name, so this replaces it.
    entity->name = object->name + std::to_string(entity->uniqueNumber);
    // With a terrain and a physics mode other than PHYSICS_NONE, the ground height replaces the
    // given y. For y = 50 over ground at 12, PHYSICS_GROUND places the instance at 12 and
    // PHYSICS_NONE at 50.
    const bool grounded = terrain && entity->physicsMode != 0;
    const float h = grounded ? terrain->GetHeight(where->x, where->z) : where->y;
    if (object->flags & kObjectCharacter) {
        AddCharacterInstance(entity, object, D3DXVECTOR3(where->x, h, where->z), *where);
    } else if (object->flags & kObjectBsp) {
        AddBspInstance(entity, object, D3DXVECTOR3(where->x, h, where->z));
    } else if (QVObject* shown =
                   object->lodObjects[0] ? object->lodObjects[0] : object->iconSprite) {
        if (!object->lodObjects[0]) {
            // An icon stands in for the mesh, so SHADOW_DYNAMIC (0x40) and SHADOW_STATIC (0x80)
            // are taken off: flags 0x82 become 0x02 plus QV_GE_ICON. Just the instance's copy
            // changes, not the object.
            entity->flags = static_cast<uint16_t>((entity->flags & ~0xC0) | QV_GE_ICON);
        }
        QVEntity* drawn = QV.CreateEntity(shown, object->name);
        if (drawn) {
            drawn->SetPosition(D3DXVECTOR3(where->x, h, where->z));
            drawn->SetRotation(entity->rotation);
            drawn->SetScale(entity->scale);
            drawn->flags |= kOwnedByGameEntity;
            drawn->gameEntity = entity;
            entity->sceneEntity = drawn;
            // Read back from the scene entity, so both hold the same transform.
            entity->position = drawn->transform.position;
            entity->rotation = drawn->transform.rotation;
            if (object->lodObjects[0]) {
                MakeShadowVolume(entity);
            }
        }
    }
    // Comes on top of the branches above. The position is set again because an object with nothing
    // to draw still has the object's default position at this point.
    if (object->collisionBsp) {
        entity->position = D3DXVECTOR3(where->x, h, where->z);
        AttachCollisionBsp(entity, object, "level");
    }
    entity->GetQuadTreeNode(false);
    // Spawn comes last, so it finds the instance named, placed and linked to what is drawn.
    object->Spawn(entity);
    return entity;
}

QVGameEntity* QVGameEngine::AddInstanceByName(const std::string& objectName, D3DXVECTOR3* where) {
    QVGameObject* object = FindGameObject(objectName);
    return object ? AddInstance(object, where) : nullptr;
}

// Gives the lowest free number from start upwards; a start below 1 counts as 1. With 1, 2 and 4
// taken and start 1 it returns 3 and stores 4 as the next base, so the following call tries 4 and
// returns 5.
long QVGameEngine::FindUniqueNumber(const std::string& objectName, long start) {
    long n = start < 1 ? 1 : start;
    const std::vector<QVGameEntity*> entities = GameEntities();
    bool taken = true;
    while (taken) {
        taken = false;
        for (const QVGameEntity* entity : entities) {
            if (entity->uniqueNumber == n && entity->objectName == objectName) {
                // After a clash the scan starts over, because the raised number may belong to an
                // entity already passed.
                taken = true;
                ++n;
                break;
            }
        }
    }
    // AddInstance passes this base as the start, so numbers below it that become free are not
    // handed out again by it.
    if (QVGameObject* object = FindGameObject(objectName)) {
        object->instanceBase = static_cast<int32_t>(n + 1);
    }
    return n;
}

// Tick runs first, so what it changes in the instance already counts for this frame's motion and
// animation.
void QVGameEngine::UpdateEntities(float elapsed) {
    for (QVGameEntity* entity : GameEntities()) {
        if (entity->object) {
            entity->object->Tick(entity, elapsed);
        }
        // 4 is the value of PHYSICS_FLOAT_WAVE in the script's mode table.
        if (entity->physicsMode == 4) {
            entity->Physics_FloatWave();
        }
        if (QVCharacterEntity* character = entity->characterEntity) {
            AnimateCharacter(character, elapsed);
        }
        QVEntity* drawn = entity->sceneEntity;
        if (drawn && entity->deltaRotation != D3DXVECTOR3(0.0f, 0.0f, 0.0f)) {
            // The delta is a rate per unit of elapsed: 90 with elapsed 0.02 turns the entity by
            // 1.8. The result is copied back so that the instance's rotation follows the drawn
            // one.
            drawn->Rotate(entity->deltaRotation * elapsed);
            entity->rotation = drawn->transform.rotation;
        }
        if (drawn && (entity->flags & QV_GE_ANIMATE) && drawn->object &&
            drawn->object->animationLength > 0) {
            const auto frames = static_cast<float>(drawn->object->animationLength);
            // Time is counted in frames. With 30 frames, time 29.5, speed 40 and elapsed 0.02 it
            // reaches 30.3; fmod keeps the remainder 0.3, so the loop runs on smoothly, and floor
            // shows frame 0.
            entity->animationTime += entity->animationSpeed * elapsed;
            if (entity->animationTime >= frames) {
                entity->animationTime = std::fmod(entity->animationTime, frames);
            }
            drawn->Animate(std::floor(entity->animationTime));
        }
        entity->flags = static_cast<uint16_t>(entity->flags & ~QV_GE_DRAWN);
        // Deletion is the last step because the lines above still use the entity; nothing may
        // touch it afterwards in this pass.
        if (entity->flags & QV_GE_DESTROYED) {
            QV.gameEntities.Delete(entity);
        }
    }
}

// Moves the point by worldExtent towards the camera on each axis where it lies worldExtentInt or
// more away. There is at most one shift per axis and call, and y is left alone. Nothing moves
// without a terrain or a camera, or when the level sets noWrap.
bool QVGameEngine::WrapNearCamera(D3DXVECTOR3& at) const {
    const QVCamera* camera = QV.activeCamera;
    if (!terrain || projectSettings.settings.noWrap || !camera) {
        return false;
    }
    const float w = worldExtent;
    const int32_t h = worldExtentInt;
    const int32_t dx = ClampedRound(at.x - camera->position.x);
    const int32_t dz = ClampedRound(at.z - camera->position.z);
    bool moved = false;
    if (dx >= h || dx <= -h) {
        at.x += dx >= h ? -w : w;
        moved = true;
    }
    if (dz >= h || dz <= -h) {
        at.z += dz >= h ? -w : w;
        moved = true;
    }
    return moved;
}

void QVGameEngine::EntityCoordinateFix(QVEntity* entity) {
    if (!entity) {
        return;
    }
    // Works on a copy and writes it back only after a wrap, so entities that stay put are not
    // marked as changed.
    D3DXVECTOR3 at = entity->transform.position;
    if (WrapNearCamera(at)) {
        entity->SetPosition(at);
        entity->flags |= kElementChanged;
    }
}

// Lowers one height point by amount * 256 and its four direct neighbours by half of that; the
// diagonal ones stay. An amount of 2 takes off 512 and 256, and a negative amount raises the land.
void QVGameEngine::AlterLand(float x, float z, long amount) {
    if (!terrain || terrain->cellSize <= 0) {
        return;
    }
    const auto s = static_cast<float>(terrain->cellSize);
    // Rows run along x, as in the ground height.
    const long row = ClampedRound(std::floor(x / s));
    // Floor rather than truncation keeps negative positions in their own cell: with cell size 64,
    // z = -10 gives column -1, not 0.
    const long column = ClampedRound(std::floor(z / s));
    // The height map's accessors wrap the coordinates.
    const auto lower = [this](long r, long c, long by) {
        // Heights are stored in 16 bits. Without the clamp, 100 - 512 would come out as 65124, a
        // peak instead of a pit.
        const long value =
            std::clamp(static_cast<long>(terrain->GetHeightmap(r, c)) - by, 0L, 65535L);
        terrain->PutHeightmap(r, c, static_cast<unsigned short>(value));
    };
    lower(row, column, amount * 256);
    const long half = amount * 256 / 2;
    lower(row - 1, column, half);
    lower(row + 1, column, half);
    lower(row, column - 1, half);
    lower(row, column + 1, half);
    terrain->Modify(1);
}

} // namespace Quorvane
